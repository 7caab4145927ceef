// The terminal layer's pure rules, kept apart from ncurses so they can be tested alone:
// how an attribute byte looks on a terminal, and how what the terminal sends becomes keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

// ---- Attributes ----

// PC colour number (0-15) to ANSI colour number: red and blue trade places, bit 3 stays bright.
constexpr int pc_to_ansi(int pc) { return (pc & 8) | (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2; }

// How one attribute is shown.
struct cell_look {
    int fg = 7;  // ANSI colour numbers; -1 means the terminal's own colours (monochrome)
    int bg = 0;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    bool invisible = false;  // the character is drawn as a blank
    bool operator==(const cell_look&) const = default;
};

// colours: 16 (bright colours of their own), 8 (bright foreground as bold, bright background
// dark) or 0 / monochrome: rendered as a monochrome display shows the attribute.
// blink: attribute bit 7 blinks (set_blink 1) instead of brightening the background.
cell_look look_for_attribute(uint8_t attribute, bool monochrome, bool blink, int colours);

// ---- Keys ----

// One thing the terminal library reported. Function keys by their terminfo number (kf<n>),
// other special keys by their terminfo capability name ("kich1", "kcuu1", "kUP5", ...).
struct raw_input {
    // invalid: a byte that is no part of a valid UTF-8 character.
    enum kind_t { character, function, capability, resize, invalid } kind = character;
    char32_t ch = 0;          // character: Unicode code point typed
    int number = 0;           // function: n of kf<n>
    std::string name;         // capability: its terminfo name

    static raw_input chr(char32_t c) { return {character, c, 0, {}}; }
    static raw_input fkey(int n) { return {function, 0, n, {}}; }
    static raw_input cap(std::string_view n) { return {capability, 0, 0, std::string(n)}; }
    static raw_input bad() { return {invalid, 0, 0, {}}; }
};

// Turns the bytes a terminal sends into characters, UTF-8 as it is defined (no overlong
// forms, no surrogates, nothing beyond U+10FFFF). A byte that cannot start or continue a
// character is one invalid input, and decoding goes on with the next byte; a character
// begun at the end of one read is finished by the bytes of the next.
class utf8_reader {
public:
    void feed(uint8_t byte, std::vector<raw_input>& out);

private:
    char32_t value_ = 0;
    int needed_ = 0;      // continuation bytes still to come
    uint8_t low_ = 0x80;  // the range the next continuation byte must be in
    uint8_t high_ = 0xBF;
};

// The key of function key kf<n>. With the xterm layout (terminals defining kf49 and up),
// kf13-24 are Shift+F1-F12, kf25-36 Ctrl+F1-F12 and kf49-60 Alt+F1-F12; otherwise only
// kf1-kf12 are known. Nothing for keys the PC keyboard lacks.
std::optional<key_event> key_for_function_number(int n, bool xterm_layout);
// The key of a terminfo key capability (cursor keys, Ins/Del/Home/End/PgUp/PgDn, their
// Shift/Ctrl/Alt forms as extended names such as kLFT5, Backspace, keypad Enter, back tab).
std::optional<key_event> key_for_capability(std::string_view name);
// A typed character: ASCII with its PC key, anything else as scan code 0 with its code
// page 437 code; nothing when the code page lacks it.
std::optional<key_event> key_for_character(char32_t c);
// The keys that stand in for others when pressed with Alt (the terminal sends Esc first):
// Alt+1..Alt+9 and Alt+0 are F1..F10, Alt+I is Ins. Nothing for any other key.
std::optional<key_event> alt_key(const key_event& plain);

// Turns what arrived together into keys. An Esc followed at once by 1..9, 0 or I is Alt
// with that key (alt_key); followed by anything else it is Esc and then that key, as the
// bytes say (a slow link delivers an Esc and the next key together). Esc [ or Esc O
// starting a sequence the terminal library did not know is dropped up to its final
// character, so it never types stray letters. Resizes are not keys and are skipped (the
// caller redraws). A word that arrives together (a paste; a key alone is a word of one
// letter) holding a letter code page 437 lacks is one key_event of text (its UTF-8), which
// only a line being typed takes. Characters with no spelling in code page 437 at all
// (spell_in_cp437) and invalid bytes type nothing; `refused`, when given, is raised by one
// for each (for each word holding some) (the caller sounds the bell).
std::vector<key_event> decode_inputs(const std::vector<raw_input>& batch, bool xterm_layout, int* refused = nullptr);

// ---- Settings and notices ----

// The escape delay in milliseconds: ESCDELAY when it holds a whole number (0-10000), else 25.
int escape_delay_ms(const char* escdelay);

// The notice shown while the terminal is smaller than the screen, fitted to `width` columns.
std::string size_notice(int need_rows, int need_columns, int width);
