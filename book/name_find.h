// Finding a name in the list: a typed text looked for in the last and the first names.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "store/entry_table.h"

// A code page 437 text as the find compares it: letters in small letters and without
// accents (a letter with two, such as the German sharp s, becomes both), the rest as it is.
std::string fold_for_find(std::string_view text);

// The first slot after `after`, going on from slot 0 after the last one and ending with
// `after` itself, whose last name or title and first name (each on its own) contains the
// text as fold_for_find compares them; nothing when none does or the text is empty.
std::optional<int> find_entry(const address_store& store, std::string_view text, int after);
