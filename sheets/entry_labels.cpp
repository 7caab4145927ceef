/*
 * Turns one entry into label lines. All five positions are returned even when a field is blank,
 * and the UTF-8 form converts them one by one, so both forms keep the same order and count.
 */
#include "sheets/entry_labels.h"

#include "os/cp437.h"

std::string county_and_postal(const address_entry& e, std::string_view gap) {
    std::string text;
    if (has_address_4(e)) {
        text += e.address_4.view();
        text += gap;
    }
    text += e.postal_code.view();
    return text;
}

std::vector<std::string> label_text(const address_entry& e) {
    return {e.first_name.str() + e.last_name.str(), e.address_1.str(), e.address_2.str(), e.address_3.str(),
            county_and_postal(e, "  ")};
}

std::vector<std::string> label_text_utf8(const address_entry& e) {
    std::vector<std::string> lines = label_text(e);
    for (std::string& l : lines) l = cp437_to_utf8(l);
    return lines;
}
