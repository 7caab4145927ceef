/*
 * Turns the bytes of a file into UTF-8 text and handles the small questions of blanks, line ends
 * and letter case around it. The readers look for a byte order mark first, then for the zero bytes
 * of UTF-16, and only the UTF-8 variants go on to single-byte character sets. The view functions
 * return either a part of the input or a view of the caller's `converted`, so both must outlive
 * the result.
 */
#include "interchange/text.h"

#include <algorithm>
#include <optional>

#include "os/charset.h"
#include "os/cp437.h"

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Only A to Z are folded; the bytes of other UTF-8 letters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

namespace {

template <class Parts>
std::string joined_present(const Parts& parts, std::string_view separator) {
    // An upper bound, as blanks and skipped parts are counted too, so the text is allocated once.
    size_t length = 0;
    for (std::string_view p : parts) length += p.size() + separator.size();
    std::string out;
    out.reserve(length);
    for (std::string_view p : parts) {
        const std::string_view t = blanks_trimmed(p);
        if (t.empty()) continue;
        // Tests the output and not the position, so "a", " ", "b" with ", " give "a, b" without a
        // stray separator.
        if (!out.empty()) out += separator;
        out += t;
    }
    return out;
}

}  // namespace

std::string join_present(const std::vector<std::string>& parts, std::string_view separator) {
    return joined_present(parts, separator);
}

std::string join_present(std::initializer_list<std::string_view> parts, std::string_view separator) {
    return joined_present(parts, separator);
}

std::string typed_form(std::string_view stored) {
    // One blank only: a second one was typed and stays.
    if (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    return cp437_to_utf8(stored);
}

bool needs_exact_form(std::string_view stored) {
    // An empty value counts too, since its typed form would come back as a single blank.
    if (stored.empty() || stored.back() != ' ') return true;
    const std::string_view typed = stored.substr(0, stored.size() - 1);
    if (typed.find_first_of("\r\n") != std::string_view::npos) return true;
    return trimmed(typed).size() != typed.size();
}

namespace {

// The order of UTF-16 bytes: 'L' (little end first), 'B', or 0 when the bytes are no UTF-16.
char utf16_order(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") return 'L';
    if (bytes.substr(0, 2) == "\xFE\xFF") return 'B';
    // Without a mark: text of Latin letters has a zero in every other byte.
    const size_t n = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
    // Fewer than two pairs of bytes are too little to judge by.
    if (n < 4) return 0;
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < n; i += 2) {
        even += bytes[i] == 0;
        odd += bytes[i + 1] == 0;
    }
    const size_t pairs = n / 2;
    // At least half the pairs need a zero on one side, and fewer than an eighth on the other.
    // "Ann;" with the little end first has 4 pairs, 4 odd zeros and no even one: 8 >= 4 and 0 < 4
    // give 'L'.
    if (odd * 2 >= pairs && even * 8 < pairs) return 'L';
    if (even * 2 >= pairs && odd * 8 < pairs) return 'B';
    return 0;
}

// UTF-16 text, with or without a byte order mark (its zero bytes show it without one),
// made UTF-8; nothing when the bytes are not UTF-16.
std::optional<std::string> utf16_as_utf8(std::string_view bytes) {
    const char order = utf16_order(bytes);
    if (!order) return std::nullopt;
    const bool marked = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    if (marked) bytes.remove_prefix(2);
    if (bytes.size() % 2) bytes.remove_suffix(1);  // a last byte alone is no character
    return charset_to_utf8(bytes, order == 'L' ? "UTF-16LE" : "UTF-16BE");
}

}  // namespace

bool is_utf16(std::string_view bytes) { return utf16_order(bytes) != 0; }

std::string_view file_text_view(std::string_view bytes, std::string& converted) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
    if (auto text = utf16_as_utf8(bytes)) {
        converted = std::move(*text);
        std::string_view view = converted;
        // A mark left at the start of the converted text is now in its UTF-8 form.
        if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
        return view;
    }
    return bytes;
}

std::string file_text(std::string_view bytes) {
    std::string converted;
    return std::string(file_text_view(bytes, converted));
}

std::string_view utf8_text_view(std::string_view bytes, std::string& converted) {
    const std::string_view text = file_text_view(bytes, converted);
    if (is_utf8(text)) return text;
    for (const char* charset : {"WINDOWS-1252", "ISO-8859-1"})
        if (auto other = charset_to_utf8(text, charset)) {
            // `text` may be a view of `converted`, so the result is built apart and moved in only
            // once the conversion is done. If both character sets fail, `converted` is untouched
            // and `text` still holds.
            converted = std::move(*other);
            return converted;
        }
    return text;
}

std::string file_text_as_utf8(std::string_view bytes) {
    std::string converted;
    return std::string(utf8_text_view(bytes, converted));
}

// `i` must be less than the text's size.
size_t line_end_at(std::string_view text, size_t i) {
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    if (i + 1 < text.size() && text[i + 1] == '\n') return 2;
    // Three CRs before an LF make two line ends: the first CR alone, then CR CR LF.
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') return 3;
    return 1;  // a CR alone, or the first of three or more before an LF
}

std::string editor_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t end = line_end_at(text, i)) {
            out += '\n';
            // The loop's own step passes the last character of the line end.
            i += end - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool is_email_address(std::string_view text) {
    const std::string_view t = blanks_trimmed(text);
    const size_t at = t.find('@');
    if (at == std::string_view::npos || at == 0 || t.find('@', at + 1) != std::string_view::npos) return false;
    if (t.find_first_of(" \t,;<>()") != std::string_view::npos) return false;
    const size_t dot = t.find('.', at);
    return dot != std::string_view::npos && dot > at + 1 && dot + 1 < t.size();
}
