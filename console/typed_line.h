// A line being typed: its code page 437 text, and its last word as typed, spelt whole when it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "os/latin_rule.h"

// The text of a line being typed, at most `capacity` bytes of code page 437. Letters the code
// page lacks show their spelling as they come (each counts against the length); when the
// word ends (a blank, the end of the line) the word is spelt again whole, as the same word
// pasted is (spell_in_cp437): typed key by key or pasted, a word gets the same letters.
class typed_line {
public:
    explicit typed_line(size_t capacity, std::function<bool(uint8_t)> refuse = {}, latin_rule rule = {});

    // What a step did: the text is the same as before up to `from`; `bell` when something
    // was refused (the line is full, `refuse` rejected it, or it has no spelling).
    struct change {
        size_t from = 0;
        bool bell = false;
    };
    // A key that types text: a character (ch of 32 and up; a blank ends the word before it)
    // or a key of text (letters the code page lacks).
    change type(const key_event& key);
    change rub_out();   // Backspace: the last character goes
    change end_word();  // the word at the end takes the spelling of the whole word

    const std::string& text() const { return text_; }

private:
    struct part {
        std::string utf8;   // as typed
        size_t bytes = 0;   // its bytes at the end of text_
        bool spelt = false; // a key of text: spelt by itself so far
    };
    size_t append(const std::string& cp437, bool& bell);
    latin_rule word_rule() const;

    size_t capacity_;
    std::function<bool(uint8_t)> refuse_;
    latin_rule rule_;  // what the line is, for the spelling of its words in Latin letters
    std::string text_;
    size_t word_start_ = 0;  // where parts_ begin in text_
    std::vector<part> parts_;
};
