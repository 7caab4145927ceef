/*
 * Works on single bytes without the locale, so the multi-byte characters of UTF-8 text come
 * through the case changes intact.
 */
#include "os/ascii_text.h"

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

std::string_view blanks_trimmed(std::string_view text) {
    // A loop of its own: find_first_not_of searches the four blanks anew for each character.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0, end = text.size();
    while (first < end && blank(text[first])) ++first;
    while (end > first && blank(text[end - 1])) --end;
    // For "  a b " first stops at 2 and end at 5, which gives "a b"; text of blanks alone gives an
    // empty view.
    return text.substr(first, end - first);
}

std::string trimmed(std::string_view text) { return std::string(blanks_trimmed(text)); }

bool is_ascii(std::string_view text) {
    // Empty text counts as ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
