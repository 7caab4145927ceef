/*
 * Rewrites control characters as visible escapes: UTF-8 is decoded and judged by code point, code
 * page 437 byte by byte.
 */
#include "os/visible_text.h"

#include <cstdio>

#include "os/cp437.h"

namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string escape(char32_t c) {
    // Six characters and the end zero fit, as is_control accepts nothing above U+2069, four
    // digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
    return buffer;
}

}  // namespace

void append_visible_text(std::string& out, std::string_view utf8) {
    // Printable ASCII alone is copied without decoding; one other byte sends the whole text
    // through the loop below.
    bool plain = true;
    for (char ch : utf8)
        if (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x7F) plain = false;
    if (plain) {
        out += utf8;
        return;
    }
    out.reserve(out.size() + utf8.size());
    for (char32_t c : utf8_code_points(utf8)) out += is_control(c) ? escape(c) : utf8_encode(c);
}

std::string visible_text(std::string_view utf8) {
    std::string out;
    append_visible_text(out, utf8);
    return out;
}

std::string visible_cp437(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        const auto c = uint8_t(ch);
        if (c == '\a' || c == '\b' || c == '\n' || c == '\r' || c == 0x7F) out += escape(c);
        else out += ch;
    }
    return out;
}
