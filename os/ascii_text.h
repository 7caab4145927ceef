// Small helpers for plain ASCII text (settings, names): letters made small or capital, blanks cut.
#pragma once
#include <string>
#include <string_view>

// The text with its ASCII capitals made small; other bytes as they are.
std::string lower_ascii(std::string_view text);
// The text with its ASCII small letters made capitals; other bytes as they are.
std::string upper_ascii(std::string_view text);
// The text without blanks, tabs and line ends at either end.
std::string trimmed(std::string_view text);
// The same, as a view into the text.
std::string_view blanks_trimmed(std::string_view text);
// True when every byte is ASCII (below 0x80).
bool is_ascii(std::string_view text);
