#include "interchange/card_categories.h"

#include "interchange/text.h"
#include "interchange/vcard_property.h"
#include "interchange/vcard_scan.h"

std::vector<std::string> card_categories(std::string_view card) {
    std::vector<std::string> out;
    if (card.empty()) return out;
    scan_vcards(
        card,
        [&](scanned_card&& c) {
            if (c.depth != 0) return;
            for (content_line& line : c.lines) {
                const std::optional<vcard_property> p = parse_property(line.number, std::move(line.text));
                if (!p || p->name != "CATEGORIES") continue;
                // A list of texts separated by commas; "\," is a comma inside one.
                const std::string text = value_bytes(*p);
                std::string value;
                auto end_one = [&] {
                    if (std::string t = trimmed(value); !t.empty()) out.push_back(std::move(t));
                    value.clear();
                };
                for (size_t i = 0; i < text.size(); ++i) {
                    if (text[i] == '\\' && i + 1 < text.size()) {
                        const char next = text[++i];
                        value += next == 'n' || next == 'N' ? ' ' : next;
                    } else if (text[i] == ',') {
                        end_one();
                    } else {
                        value += text[i];
                    }
                }
                end_one();
            }
        },
        [](std::string&&) {});
    return out;
}
