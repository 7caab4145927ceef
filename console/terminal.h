// What a terminal must offer the console: its size and colours, showing the screen, the next key.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

// A cell of the text screen: the character in the low byte, the attribute in the high one.
constexpr uint16_t make_cell(uint8_t attr, uint8_t ch) { return uint16_t(attr << 8 | ch); }
constexpr uint8_t cell_char(uint16_t cell) { return uint8_t(cell & 0xFF); }
constexpr uint8_t cell_attr(uint16_t cell) { return uint8_t(cell >> 8); }

// The text screen as the terminal is to show it.
struct screen_image {
    int rows = 0;                  // number of rows (last row index + 1)
    int columns = 0;
    const uint16_t* cells = nullptr;  // rows x columns, character low byte, attribute high byte
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;    // from the cursor shape
    bool blink = false;            // attribute bit 7 blinks instead of brightening the background
    bool monochrome = false;       // render as a monochrome display (video mode 7)
    // False while the program has written nothing but plain console output: the terminal
    // then shows that output as lines at its own cursor, below what the shell shows, and
    // the full screen begins with the first image that has this set.
    bool full_screen = true;
    std::string_view plain_output;  // plain console output written since the last image
    // The one key (its scan code) that still counts while the terminal is too small to
    // show the screen; 0: none, every key is dropped until the screen can be seen.
    uint8_t way_out = 0;
};

// The terminal went away (hang-up, SIGTERM, SIGQUIT, SIGINT) while the program waited for input.
struct terminal_hangup : std::runtime_error {
    terminal_hangup() : std::runtime_error("terminal hang-up") {}
    std::string unfinished_line;  // what had been typed of a line not yet ended by Enter
};

// The terminal could not be set up for the full screen (no file descriptor or memory left,
// say): what() is the reason, one line. The program ends with it on the standard error and
// status 2, leaving the book as it was.
struct terminal_unusable : std::runtime_error {
    explicit terminal_unusable(const std::string& reason) : std::runtime_error(reason) {}
};

// The input ran out (a scripted test has no more keys): the program stops where it is.
struct input_ended : std::runtime_error {
    input_ended() : std::runtime_error("input ended") {}
};

class terminal {
public:
    virtual ~terminal() = default;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual bool has_colour() const = 0;
    // Shows the screen, then waits for and returns the next key.
    // Throws terminal_hangup when the terminal is gone.
    virtual key_event next_key(const screen_image& screen) = 0;
    // Shows the screen; called when the program ends, so it stays visible.
    virtual void show(const screen_image& screen) = 0;
    // Shows the screen while the program works on without waiting for a key (it is about
    // to do something that may take time).
    virtual void refresh(const screen_image& /*screen*/) {}
    virtual void bell() = 0;
    // True when the terminal has gone (hang-up, SIGTERM) and the next wait for a key will
    // say so: work that waits for something else (a printer command) asks it meanwhile.
    virtual bool hangup_pending() const { return false; }
    // The display adapter's I/O ports; a terminal has none and ignores them.
    virtual void port_write(int /*port*/, int /*value*/) {}
};
