// What each field of an entry is, for the spelling of another script's words in Latin letters.
#pragma once
#include "os/latin_rule.h"
#include "store/address_entry.h"

// The last name is a family name, the first name and the greeting's name a given name, an
// address line a line of an address; the rest is text.
inline latin_rule::part latin_part_of(field_id id) {
    switch (id) {
    case field_id::last_name: return latin_rule::part::family_name;
    case field_id::first_name:
    case field_id::greeting: return latin_rule::part::given_name;
    case field_id::address_1:
    case field_id::address_2:
    case field_id::address_3:
    case field_id::address_4: return latin_rule::part::address_line;
    default: return latin_rule::part::text;
    }
}
