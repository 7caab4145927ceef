// Keys as the PC keyboard BIOS reports them: scan codes by name and the character table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// One key press: the BIOS scan code and the character code (0 for keys without one).
// Letters that code page 437 lacks, which no key of the PC keyboard types, arrive as one
// key_event with scan and ch 0 and the characters in `text` (UTF-8): a key press, or a word
// that arrived together (a paste). A line being typed takes their spelling; a question
// that takes one key, and the list screen, pass over them.
struct key_event {
    key_event() = default;
    key_event(uint8_t scan_code, uint8_t character, std::string typed_text = {})
        : scan(scan_code), ch(character), text(std::move(typed_text)) {}
    uint8_t scan = 0;
    uint8_t ch = 0;
    std::string text;
};

namespace scan {
inline constexpr int esc = 1;
inline constexpr int backspace = 14;
inline constexpr int tab = 15;
inline constexpr int enter = 28;
inline constexpr int space = 57;
inline constexpr int f1 = 59;  // F1..F10 are 59..68
inline constexpr int f2 = 60;
inline constexpr int f3 = 61;
inline constexpr int f4 = 62;
inline constexpr int f5 = 63;
inline constexpr int f6 = 64;
inline constexpr int f7 = 65;
inline constexpr int f8 = 66;
inline constexpr int f9 = 67;
inline constexpr int f10 = 68;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int pgup = 73;
inline constexpr int slash = 53;  // also "?", the same key with Shift
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int pgdn = 81;
inline constexpr int ins = 82;
inline constexpr int del = 83;
inline constexpr int shift_f1 = 84;   // Shift+F1..F10 are 84..93
inline constexpr int ctrl_f1 = 94;    // Ctrl+F1..F10 are 94..103
inline constexpr int alt_f1 = 104;    // Alt+F1..F10 are 104..113
inline constexpr int letter_p = 25;
inline constexpr int letter_f = 33;
}  // namespace scan

// The key that types an ASCII character on a PC keyboard (control characters
// 1..26 are Ctrl with a letter); nothing for characters no key types.
std::optional<key_event> key_for_ascii(uint8_t ch);

// A function key F1..F10 (n = 1..10).
inline key_event function_key(int n) { return key_event{uint8_t(scan::f1 + n - 1), 0}; }
