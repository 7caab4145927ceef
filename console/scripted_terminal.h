// A terminal for tests: keys come from a script, and the screen at every wait is kept.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal.h"

// The screen as it was while the program waited for a key.
struct screen_snapshot {
    int rows = 0;
    int columns = 0;
    std::vector<uint16_t> cells;
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
    bool blink = false;
    bool monochrome = false;
    int bells = 0;  // bells sounded since the previous wait

    uint16_t cell(int row, int column) const;
    uint8_t char_at(int row, int column) const { return cell_char(cell(row, column)); }
    uint8_t attr(int row, int column) const { return cell_attr(cell(row, column)); }
    std::string text(int row, int column, int length) const;  // CP437 bytes
    std::string row_text(int row) const;                      // the whole row, trailing blanks cut
    std::string dump() const;                                 // every row, for failure messages
};

// One step of a script: a key, the terminal hanging up, or a typed character that has no
// code page 437 spelling (the terminal sounds the bell and reads on).
struct script_step {
    key_event key;
    bool hangup = false;
    bool refused = false;
};

// Parses the key notation: plain characters type themselves, each a key of its own (UTF-8
// outside ASCII gives scan code 0 with the CP437 code, or a key of text for a letter the
// code page lacks, as the real terminal does; a character without any spelling, and
// bytes that are not UTF-8, the bell); {Name} names a key: Esc Enter Tab BS Space Ins Del
// Home End PgUp PgDn Up Down Left Right F1..F10 S-F1..S-F10 C-a..C-z, {HUP} for a hang-up
// and {{} for a literal brace. Throws std::invalid_argument on a name it does not know.
std::vector<script_step> parse_keys(std::string_view notation);

class scripted_terminal : public terminal {
public:
    scripted_terminal(int rows = 25, int columns = 80, bool colour = true)
        : rows_(rows), columns_(columns), colour_(colour) {}

    void add_keys(std::string_view notation);
    void add_key(key_event key) { script_.push_back({key, false}); }
    // Steps parsed before (parse_keys), for a caller that adds the same keys many times.
    void add_steps(const std::vector<script_step>& steps) { script_.insert(script_.end(), steps.begin(), steps.end()); }
    // Text that arrives in one read, as a paste does (each word as the terminal decodes it);
    // characters it refuses ring the bell after it.
    void add_pasted(std::string_view text);

    int rows() const override { return rows_; }
    int columns() const override { return columns_; }
    bool has_colour() const override { return colour_; }
    key_event next_key(const screen_image& screen) override;
    void show(const screen_image& screen) override;
    void refresh(const screen_image& screen) override;
    void bell() override { ++bells_total; ++bells_since_wait_; }
    // A {HUP} is pending once every key before it has been read.
    bool hangup_pending() const override { return next_ < script_.size() && script_[next_].hangup; }
    void port_write(int port, int value) override { port_writes.emplace_back(port, value); }

    // Every wait for a key, in order, then the final screen (shown when the program ended).
    std::vector<screen_snapshot> waits;
    // The screens shown while the program worked on between keys, in order.
    std::vector<screen_snapshot> progress;
    screen_snapshot final_screen;
    bool ended = false;   // the program showed its final screen
    int bells_total = 0;
    std::vector<std::pair<int, int>> port_writes;
    size_t keys_left() const { return script_.size() - next_; }
    // Keep only the last `n` waits (long sessions); 0 keeps all.
    size_t keep_waits = 0;

    const screen_snapshot& last() const { return waits.back(); }

private:
    screen_snapshot snap(const screen_image& screen);
    int rows_, columns_;
    bool colour_;
    std::vector<script_step> script_;
    size_t next_ = 0;
    int bells_since_wait_ = 0;
};
