// A contact made an entry as the entry form stores typed text, and what that changed.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "interchange/contact.h"
#include "store/address_entry.h"

struct converted_entry {
    address_entry entry;
    std::vector<std::string> changes;  // e.g. "last name shortened to 19 characters"
    // Names and values of another script written in Latin letters, e.g. "last name in
    // Latin letters (Παπαδοπούλου as Papadopoulou)"
    std::vector<std::string> transliterations;
    bool without_icu = false;  // a word of another script kept only its code page 437 letters
    bool without_japanese_reader = false;  // Japanese kanji read by Chinese readings: MeCab is missing
    bool empty = false;  // no name (nor organisation) or address left, and none of kov's own values
};

// Each value converted to code page 437 a word at a time (spell_in_cp437: a word of
// another script in Latin letters, for a name the card's phonetic name first; the nearest
// spelling of a Latin letter the code page lacks; a letter without any dropped), "@"
// dropped, line ends and other control characters made blanks, cut to the field's longest typed length and followed by its one blank. kov's
// own values are taken as they are, trailing blanks included, when they fit the field
// (an empty one becomes a single blank). Four address lines at most: the rest are joined
// to the fourth. Without a greeting of kov's, the greeting is "Dear " and the first name.
converted_entry entry_from_contact(const contact& c);
// The same, the one the contact's reader made when it made one (`c.converted`), else one
// made into `room`.
const converted_entry& converted(const contact& c, std::optional<converted_entry>& room);
// The nine values (by field_id) as entry_from_contact spells them, each whole: not cut to
// its field's length, for a label, which has room of its own. Each ends in its one blank.
std::array<std::string, 9> whole_values(const contact& c);
// The entry's last name as entry_from_contact spells it, when that is certain without the
// whole conversion: the name (or for a person without one the organisation) is printable
// ASCII and no value of kov's own; nothing otherwise.
std::optional<std::string> plain_last_name(const contact& c);
