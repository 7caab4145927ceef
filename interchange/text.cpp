#include "interchange/text.h"

#include "os/charset.h"
#include "os/cp437.h"

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) { return lower_ascii(a) == lower_ascii(b); }

std::string trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string join_present(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& p : parts) {
        const std::string t = trimmed(p);
        if (t.empty()) continue;
        if (!out.empty()) out += separator;
        out += t;
    }
    return out;
}

std::string typed_form(std::string_view stored) {
    if (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    return cp437_to_utf8(stored);
}

bool needs_exact_form(std::string_view stored) {
    if (stored.empty() || stored.back() != ' ') return true;
    const std::string_view typed = stored.substr(0, stored.size() - 1);
    if (typed.find_first_of("\r\n") != std::string_view::npos) return true;
    return trimmed(typed).size() != typed.size();
}

std::string file_text_as_utf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        if (auto text = charset_to_utf8(bytes, "UTF-16")) return *text;
    }
    if (is_utf8(bytes)) return std::string(bytes);
    if (auto text = charset_to_utf8(bytes, "WINDOWS-1252")) return *text;
    if (auto text = charset_to_utf8(bytes, "ISO-8859-1")) return *text;
    return std::string(bytes);
}
