// The 256 glyphs of code page 437 and the conversions between them and UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The glyph shown for a code page 437 character (code 0 shows as a blank).
char32_t cp437_to_unicode(uint8_t code);
// The code page 437 character for a Unicode code point; nothing when the code page lacks it.
// Printable ASCII maps to itself; the control-code glyphs (such as the triangle) map to their codes.
std::optional<uint8_t> unicode_to_cp437(char32_t cp);

std::string utf8_encode(char32_t cp);
std::vector<char32_t> utf8_decode(std::string_view text);  // malformed bytes become U+FFFD
// The code point at `at` (U+FFFD for a malformed byte), `at` moved past it.
char32_t utf8_next(std::string_view text, size_t& at);

// The code points of UTF-8 text one at a time, as utf8_decode gives them, without making
// a vector of them: `for (char32_t c : utf8_code_points(text))`. The text must outlive it.
class utf8_code_points {
public:
    explicit utf8_code_points(std::string_view text) : text_(text) {}
    class iterator {
    public:
        iterator(std::string_view text, size_t at) : text_(text), at_(at), next_(at) { read(); }
        char32_t operator*() const { return code_point_; }
        iterator& operator++() {
            at_ = next_;
            read();
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void read() {
            if (at_ < text_.size()) code_point_ = utf8_next(text_, next_);
        }
        std::string_view text_;
        size_t at_, next_;
        char32_t code_point_ = 0;
    };
    iterator begin() const { return iterator(text_, 0); }
    iterator end() const { return iterator(text_, text_.size()); }

private:
    std::string_view text_;
};
std::string cp437_to_utf8(std::string_view text);
// Characters the code page lacks are dropped (or replaced by `replacement` when it is not 0)
// and *all_mapped set to false.
std::string utf8_to_cp437(std::string_view text, bool* all_mapped = nullptr, char replacement = 0);
