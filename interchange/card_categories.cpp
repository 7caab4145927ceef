/*
 * Parses a card and gathers its CATEGORIES values through list_values; repeats across lines stay,
 * so a,b and then a give a, b, a.
 */
#include "interchange/card_categories.h"

#include "interchange/vcard.h"

std::vector<std::string> card_categories(std::string_view card) {
    std::vector<std::string> out;
    if (card.empty()) return out;
    if (const std::optional<vcard> c = parse_card(card, false))
        for (const vcard_property& p : c->properties)
            if (p.name == "CATEGORIES")
                for (std::string& category : list_values(p)) out.push_back(std::move(category));
    return out;
}
