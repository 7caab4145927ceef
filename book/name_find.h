// Finding a name in the list: a typed text looked for in the last and the first names.
#pragma once
#include <optional>
#include <string_view>

#include "store/entry_table.h"

// The first slot after `after`, going on from slot 0 after the last one and ending with
// `after` itself, whose last name or title and first name (each on its own) contains the
// text, capitals and small letters, and letters with and without accents, counting as the
// same (book/name_fold.h); nothing when none does or the text is empty.
std::optional<int> find_entry(const address_store& store, std::string_view text, int after);
