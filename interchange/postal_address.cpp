/*
 * Turns an entry's stored address into UTF-8 text, leaving out blank street lines.
 */
#include "interchange/postal_address.h"

#include <vector>

#include "interchange/text.h"

std::string postal_address::formatted() const {
    if (street.empty()) return postal_code;
    return postal_code.empty() ? street : street + "\n" + postal_code;
}

postal_address address_of(const address_entry& e) {
    postal_address a;
    a.street = join_present({typed_form(e.address_1.view()), typed_form(e.address_2.view()),
                             typed_form(e.address_3.view()), typed_form(e.address_4.view())},
                            "\n");
    // Trimmed here because join_present does so only for the street lines.
    a.postal_code = trimmed(typed_form(e.postal_code.view()));
    return a;
}
