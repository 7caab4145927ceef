// An entry's address in the components of a vCard ADR, as other programs show it.
#pragma once
#include <string>

#include "store/address_entry.h"

struct postal_address {
    std::string street;       // the address lines, one below the other ("\n" between them)
    std::string postal_code;  // a component of its own
    bool empty() const { return street.empty() && postal_code.empty(); }
    // The lines as a label shows them: the street lines, then the postal code.
    std::string formatted() const;
};

// The four address lines that hold text (as typed, without the stored blank) as the street,
// and the postal code: a peer then shows the lines of kov's label in kov's order (khard and
// vobject show a street of several lines one below the other).
postal_address address_of(const address_entry& e);
