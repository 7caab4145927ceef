// The PC text screen and keyboard: video buffer, cursor, BIOS-style text output, keys,
// boxes, the one-level screen save, and the console's plain line output and input.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/terminal.h"
#include "os/environment.h"
#include "os/latin_rule.h"

// NO_COLOR asks for a screen without colours when it is set and not empty.
inline bool colour_refused(const environment& env) {
    auto it = env.find("NO_COLOR");
    return it != env.end() && !it->second.empty();
}

// The prompt of every screen that waits for Enter, two blanks at its end.
inline constexpr std::string_view press_enter_prompt = " *** Press ENTER to continue ***  ";

class console {
public:
    console(terminal& term, environment env);

    // ---- Values the program keeps from start-up (read once, never re-read) ----
    int16_t video_mode = 3;
    int16_t screen_rows = 24;     // index of the last row, not a count
    int16_t screen_columns = 80;
    bool use_bios_output = false;
    int16_t display_adapter = 0;

    // ---- Console services ----
    void get_display_geometry(int16_t& mode, int16_t& rows, int16_t& columns) const;
    void set_cursor(int row, int column);
    void get_cursor(int& row, int& column) const;
    void clear_screen(int last_row, int columns);
    void scroll_window(int top, int left, int bottom, int right, int lines, int direction, int attribute);
    void put_char_repeat(int character, int count, int attribute);
    void clear_line();
    void put_text(bool use_bios, int attribute, std::string_view text);
    void put_text_stay(bool use_bios, int attribute, std::string_view text);
    uint16_t hide_cursor();
    void set_cursor_shape(uint16_t shape);
    // A question that takes one key, and the list screen, read with these: a key of text
    // (letters code page 437 lacks, which no PC key types) is no key there and passed over.
    int read_key();                 // waits for a key; its scan code
    key_event read_key_event();     // waits for a key; scan code and character code
    // Waits for a key where text is typed: keys of text too (see typed_line).
    key_event read_typing_key();
    // Waits for a key on a screen with a way out: while the terminal is too small to show
    // the screen, every key but `way_out` is dropped (read_key drops them all).
    int read_key(int way_out);
    // Shows the screen as it is now: the program is about to do something that may take
    // time (open, write or close an output, run a command, save, sort), so that the user
    // sees what it is doing. Nothing is sent when nothing changed since the screen was last
    // shown. `more_follows`: a step of a run that shows itself again before its next slow
    // step (the per-row dots), shown at most every 20 ms.
    void show_progress(bool more_follows = false);
    int detect_adapter() const;
    void set_blink(int mode);
    void setup_screen_save(int mode, int rows, int columns);
    bool file_colours_requested() const;
    bool use_bios_requested() const;

    // ---- Boxes and screen save/restore ----
    void draw_box(int top, int left, int bottom, int right, int fill_attribute, int frame_attribute);
    // The box of 14 rows and 45 columns in the middle of the screen, in which an entry is
    // shown and the exports ask their questions; its texts begin at text_column.
    struct middle_box {
        int middle_row;
        int text_column;
    };
    middle_box draw_middle_box(int fill_attribute);
    void save_screen();
    void restore_screen();

    // ---- Shorthands used throughout the programs ----
    // set_cursor, then put_text with use_bios_output.
    void put_text_at(int row, int column, int attribute, std::string_view text);
    void put_text_stay_at(int row, int column, int attribute, std::string_view text);
    // Parks the cursor (any position outside the visible rows keeps it out of sight).
    void park_cursor(int row, int column) { set_cursor(row, column); }

    // ---- Plain console output and input (the standard output and input) ----
    // Writes at the cursor keeping each cell's attribute; '\n' goes to column 0 of the
    // next row, '\r' to column 0, '\a' sounds the bell; past the last row the screen scrolls.
    void console_write(std::string_view text);
    void console_char(char c);
    // Reads one typed line with echo (typed_line: a word with letters code page 437 lacks
    // is spelt whole when it ends). At most `capacity` characters; further characters
    // and those `refuse` rejects sound the bell. Enter ends the line (echoed as a line break).
    // When the terminal goes away first, the terminal_hangup carries what had been typed.
    // `rule`: what the line is, for the spelling of its words in Latin letters.
    std::string read_line(size_t capacity, const std::function<bool(uint8_t)>& refuse = {},
                          const latin_rule& rule = {});
    // Reads a whole number as "%d" does: blanks and empty lines are skipped until something
    // is typed, then an optional sign and digits; the rest of the line is discarded.
    // Nothing when the typed text does not start with a number.
    std::optional<long> read_number();
    // Reads a whole number from the typed input as "%d" reads it: what a line holds after
    // the number stays typed and answers the next call without waiting, so several numbers
    // on one line answer several questions in turn. A reply that does not start with a
    // number gives nothing, and the rest of its line is dropped.
    std::optional<long> read_number_in_turn();
    // Drops what is left of the typed line.
    void drop_typed_rest() { typed_rest_.clear(); }

    // ---- Inspection (tests, the terminal) ----
    uint16_t cell(int row, int column) const;
    uint8_t char_at(int row, int column) const { return cell_char(cell(row, column)); }
    uint8_t attr_at(int row, int column) const { return cell_attr(cell(row, column)); }
    std::string text_at(int row, int column, int length) const;  // CP437 bytes
    int cursor_row() const { return cur_row_; }
    int cursor_column() const { return cur_col_; }
    uint16_t cursor_shape() const { return cursor_shape_; }
    int blink_mode() const { return blink_; }
    int cell_rows() const { return rows_; }
    int cell_columns() const { return columns_; }
    screen_image image() const;
    void show_final();  // shows the last screen on the terminal (the program is ending)
    const environment& env() const { return env_; }
    terminal& term() { return term_; }
    // The terminal has gone and the next wait for a key will end the program's input.
    bool hangup_pending() const { return term_.hangup_pending(); }

    // ---- Screen-save settings ----
    uint16_t video_segment = 0xB800;
    uint8_t cga_mode_blank = 0x21;
    uint8_t cga_mode_show = 0x29;
    uint16_t screen_save_size = 0;
    static constexpr int blink_setting = 0;
    static constexpr size_t screen_save_buffer_size = 18000;

private:
    void put_cell(int row, int column, uint8_t ch, uint8_t attr);
    void write_text(bool use_bios, int attribute, std::string_view text, bool move_after);
    void scroll_up_one();
    void new_line();
    void echo_char(uint8_t ch);
    void rub_out_char();  // the character before the cursor, as Backspace takes it back
    key_event wait_for_key(uint8_t way_out, bool text_too = false);

    terminal& term_;
    environment env_;
    // The "BIOS data area": what the terminal reported at start.
    int bios_mode_;
    int bios_rows_byte_;
    int bios_columns_;
    int rows_;      // rows of cells
    int columns_;
    std::vector<uint16_t> cells_;
    int cur_row_ = 0;
    int cur_col_ = 0;
    uint16_t cursor_shape_;
    int blink_ = 1;
    // Until the program first uses the full screen, its console output is plain lines
    // below what the shell shows; `plain_pending_` holds what the terminal has not shown yet.
    bool full_screen_ = false;
    std::string plain_pending_;
    // The screen as the terminal was last given it, and when.
    std::vector<uint16_t> shown_cells_;
    int shown_row_ = -1, shown_column_ = -1;
    uint16_t shown_shape_ = 0;
    std::chrono::steady_clock::time_point shown_at_{};
    std::string shown_plain_;  // the plain output handed over with the last image
    screen_image image_to_show();
    std::array<uint8_t, screen_save_buffer_size> screen_save_buffer_{};
    std::string typed_rest_;  // typed but not yet read by read_number_in_turn
};
