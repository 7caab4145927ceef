#include "interchange/card_categories.h"

#include "interchange/text.h"
#include "interchange/vcard_scan.h"

std::vector<std::string> card_categories(std::string_view card) {
    std::vector<std::string> out;
    if (card.empty()) return out;
    scan_vcards(
        card,
        [&](scanned_card&& c) {
            if (c.depth != 0) return;
            for (const content_line& line : c.lines) {
                const size_t colon = value_start(line.text);
                if (colon == std::string::npos) continue;
                std::string_view name = std::string_view(line.text).substr(0, colon);
                name = name.substr(0, name.find(';'));
                if (const size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
                if (!equal_ignoring_case(name, "CATEGORIES")) continue;
                // A list of texts separated by commas; "\," is a comma inside one.
                std::string value;
                const std::string_view text = std::string_view(line.text).substr(colon + 1);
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
