// Text from a file or the book made safe for a message on a terminal: its controls shown.
#pragma once
#include <string>
#include <string_view>

// The UTF-8 text with every control character written as \u followed by four hexadecimal
// digits (ESC as \u001B): the C0 controls (line ends and tabs included), DEL, the C1 controls
// U+0080 to U+009F and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069). Letters of every script stay as they are; bytes that are not UTF-8
// show as U+FFFD.
std::string visible_text(std::string_view utf8);
// The same, added to the end of `out`.
void append_visible_text(std::string& out, std::string_view utf8);

// The same for code page 437 text bound for the console's plain lines, where the bytes below
// 32 but the line end, the carriage return, the backspace and the bell already show as glyphs:
// those four and DEL are written as above.
std::string visible_cp437(std::string_view cp437);
