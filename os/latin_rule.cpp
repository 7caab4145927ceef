#include "os/latin_rule.h"

#include <cctype>
#include <vector>

#include "os/ascii_text.h"
#include "os/cp437.h"
#include "os/east_asian_letters.h"

namespace {

struct country {
    const char* language;
    std::vector<std::string_view> names;  // the two-letter code, the English name, its own names
    std::vector<std::string_view> calling_codes;
};

// The countries whose languages have a romanization of their own, or a script of their own.
const std::vector<country>& countries() {
    static const std::vector<country> table = {
        {"uk", {"UA", "Ukraine", "Україна"}, {"380"}},
        {"sr", {"RS", "Serbia", "Србија", "Srbija", "ME", "Montenegro", "Црна Гора", "Crna Gora"}, {"381", "382"}},
        {"mk", {"MK", "North Macedonia", "Macedonia", "Северна Македонија", "Македонија"}, {"389"}},
        {"bg", {"BG", "Bulgaria", "България"}, {"359"}},
        {"be", {"BY", "Belarus", "Беларусь", "Беларусь", "Рэспубліка Беларусь"}, {"375"}},
        {"ru", {"RU", "Russia", "Russian Federation", "Россия", "Российская Федерация"}, {"7"}},
        {"kk", {"KZ", "Kazakhstan", "Қазақстан", "Казахстан"}, {"77"}},
        {"ky", {"KG", "Kyrgyzstan", "Кыргызстан"}, {"996"}},
        {"mn", {"MN", "Mongolia", "Монгол Улс", "Монгол"}, {"976"}},
        {"el", {"GR", "Greece", "Ελλάδα", "Ελλάς", "CY", "Cyprus", "Κύπρος"}, {"30", "357"}},
        {"hy", {"AM", "Armenia", "Հայաստան"}, {"374"}},
        {"ka", {"GE", "Georgia", "საქართველო"}, {"995"}},
        {"ja", {"JP", "Japan", "日本", "日本国"}, {"81"}},
        {"ko", {"KR", "South Korea", "Korea", "Republic of Korea", "대한민국", "한국"}, {"82"}},
        {"zh", {"CN", "China", "中国", "中國", "中华人民共和国", "TW", "Taiwan", "台灣", "臺灣", "HK", "Hong Kong", "香港"},
         {"86", "886", "852", "853"}},
    };
    return table;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

std::string_view trimmed_view(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '.')) s.remove_suffix(1);
    return s;
}

// Letters that one language alone writes (Serbian ђ ћ, Macedonian ѓ ѕ ќ, Belarusian ў,
// Ukrainian ї є ґ, Japanese kana), else the languages that share them (Serbian and
// Macedonian ј љ њ џ, Ukrainian and Belarusian і): the first of the two, unless the
// person's other hints name the second.
std::string language_of_letters(std::string_view text, const std::string& hinted) {
    // Every letter looked for is outside ASCII.
    if (is_ascii(text)) return {};
    bool sr_mk = false, uk_be = false;
    for (char32_t c : utf8_code_points(text)) {
        switch (c) {
        case 0x0402: case 0x0452: case 0x040B: case 0x045B: return "sr";
        case 0x0403: case 0x0453: case 0x0405: case 0x0455: case 0x040C: case 0x045C: return "mk";
        case 0x040E: case 0x045E: return "be";
        case 0x0404: case 0x0454: case 0x0407: case 0x0457: case 0x0490: case 0x0491: return "uk";
        case 0x0408: case 0x0458: case 0x0409: case 0x0459: case 0x040A: case 0x045A: case 0x040F: case 0x045F:
            sr_mk = true;
            break;
        case 0x0406: case 0x0456: uk_be = true; break;
        default: break;
        }
        if (is_kana(c) || (c >= 0xFF66 && c <= 0xFF9F)) return "ja";  // the half-width ones too
    }
    if (sr_mk) return hinted == "mk" ? "mk" : "sr";
    if (uk_be) return hinted == "be" ? "be" : "uk";
    return {};
}

// "sr", "sr-Cyrl-RS", "uk_UA", or a language's English name.
std::string language_of_tag(std::string_view named) {
    named = trimmed_view(named);
    static const struct {
        const char* name;
        const char* code;
    } english[] = {{"Ukrainian", "uk"}, {"Serbian", "sr"},   {"Macedonian", "mk"}, {"Bulgarian", "bg"},
                   {"Belarusian", "be"}, {"Russian", "ru"},  {"Greek", "el"},      {"Japanese", "ja"},
                   {"Korean", "ko"},     {"Chinese", "zh"},  {"Armenian", "hy"},   {"Georgian", "ka"},
                   {"Kazakh", "kk"},     {"Kirghiz", "ky"}, {"Kyrgyz", "ky"},     {"Mongolian", "mn"}};
    for (const auto& e : english)
        if (same_ignoring_case(named, e.name)) return e.code;
    const size_t end = named.find_first_of("-_");
    std::string code(named.substr(0, end));
    for (char& ch : code) ch = char(std::tolower(uint8_t(ch)));
    if (code.size() != 2 && code.size() != 3) return {};
    for (char ch : code)
        if (ch < 'a' || ch > 'z') return {};
    return code;
}

std::string language_of_country(std::string_view name) {
    name = trimmed_view(name);
    if (name.empty()) return {};
    for (const country& c : countries())
        for (std::string_view n : c.names)
            if (same_ignoring_case(name, n)) return c.language;
    return {};
}

// A number written with its country code: "+380 44 ...", "00381 11 ...".
std::string language_of_telephone(std::string_view number) {
    std::string digits;
    size_t i = 0;
    while (i < number.size() && number[i] == ' ') ++i;
    if (i < number.size() && number[i] == '+') ++i;
    else if (number.substr(i, 2) == "00") i += 2;
    else return {};
    for (; i < number.size() && digits.size() < 4; ++i) {
        if (number[i] >= '0' && number[i] <= '9') digits += number[i];
        else if (number[i] == ' ' || number[i] == '-' || number[i] == '(' || number[i] == ')' || number[i] == '.') {
            if (!digits.empty()) break;  // the country code ends at its first blank
        } else {
            break;
        }
    }
    // The longest calling code that the number begins with.
    std::string best_language;
    size_t best = 0;
    for (const country& c : countries())
        for (std::string_view code : c.calling_codes)
            if (code.size() > best && digits.compare(0, code.size(), code) == 0) {
                best = code.size();
                best_language = c.language;
            }
    return best_language;
}

}  // namespace

std::string language_of_person(std::string_view text, std::string_view named, std::string_view country,
                               std::string_view telephone) {
    std::string hinted = language_of_tag(named);
    if (hinted.empty()) hinted = language_of_country(country);
    if (hinted.empty()) hinted = language_of_telephone(telephone);
    if (std::string language = language_of_letters(text, hinted); !language.empty()) return language;
    return hinted;
}
