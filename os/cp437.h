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
std::string cp437_to_utf8(std::string_view text);
// Characters the code page lacks are dropped (or replaced by `replacement` when it is not 0)
// and *all_mapped set to false.
std::string utf8_to_cp437(std::string_view text, bool* all_mapped = nullptr, char replacement = 0);
