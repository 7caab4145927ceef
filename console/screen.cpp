/*
 * Keeps the PC screen in memory as one row-by-row vector of 16-bit cells, attribute in the high
 * byte and character in the low one, and hands it to the terminal as an image. Drawing changes
 * just the cells, the cursor and its shape; they reach the terminal when a key is awaited,
 * progress is shown or the program ends, and those paths go through image_to_show, which also
 * remembers what was shown. Plain output is kept twice, in the cells and in plain_pending_, until
 * a full-screen call sets full_screen_, which nothing here clears again. Bells and port writes go
 * to the terminal at once.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/typed_line.h"

namespace {
constexpr uint16_t blank_cell(uint8_t attr) { return make_cell(attr, ' '); }
}  // namespace

console::console(terminal& term, environment env) : term_(term), env_(std::move(env)) {
    bool colour = term_.has_colour() && !colour_refused(env_);
    bios_mode_ = colour ? 3 : 7;
    // The screen is never smaller than the PC's 80 x 25: until a smaller terminal is
    // enlarged it shows a notice instead.
    bios_columns_ = std::max(80, term_.columns());
    // The index of the last row, not a count: 50 terminal rows give 49 here and 50 in rows_. A
    // terminal of 20 rows gives 19, yet rows_ is still 25. The cells are sized once from rows_ and
    // columns_, so the index row * columns_ + column used below stays valid.
    bios_rows_byte_ = std::max(0, term_.rows() - 1);
    rows_ = std::max(bios_rows_byte_, 24) + 1;
    columns_ = bios_columns_;
    cells_.assign(size_t(rows_) * columns_, blank_cell(7));
    cursor_shape_ = colour ? 0x0607 : 0x0B0C;
}

void console::get_display_geometry(int16_t& mode, int16_t& rows, int16_t& columns) const {
    mode = int16_t(bios_mode_);
    columns = int16_t(bios_columns_);
    rows = int16_t(bios_rows_byte_ < 24 ? 24 : bios_rows_byte_);
}

void console::set_cursor(int row, int column) {
    full_screen_ = true;
    // Keeping the low byte turns -1 into 255, which is how a position can lie outside the cells
    // and hide the cursor. Column 300 becomes 44 on 80 columns but is put back to 300 by the check
    // below on a terminal 320 wide.
    cur_row_ = row & 0xFF;
    cur_col_ = column & 0xFF;
    // Rows and columns reach the BIOS as bytes; terminals wider than 255 columns keep theirs.
    if (column > 255 && column < columns_) cur_col_ = column;
    if (row > 255 && row < rows_) cur_row_ = row;
}

void console::get_cursor(int& row, int& column) const {
    row = cur_row_;
    column = cur_col_;
}

void console::put_cell(int row, int column, uint8_t ch, uint8_t attr) {
    // Positions off the screen are dropped here, so callers may write at a parked cursor without
    // testing it first.
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
    cells_[size_t(row) * columns_ + column] = make_cell(attr, ch);
}

uint16_t console::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return 0;
    return cells_[size_t(row) * columns_ + column];
}

std::string console::text_at(int row, int column, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += char(char_at(row, column + i));
    return out;
}

void console::clear_screen(int last_row, int columns) {
    // last_row is an index but columns is a count, hence the - 1. With 0 lines the window is
    // blanked whole and the direction 6 plays no part.
    scroll_window(0, 0, last_row, columns - 1, 0, 6, 7);
    set_cursor(0, 0);
}

void console::scroll_window(int top, int left, int bottom, int right, int lines, int direction, int attribute) {
    full_screen_ = true;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, columns_ - 1);
    if (top > bottom || left > right) return;
    uint8_t attr = uint8_t(attribute);
    int height = bottom - top + 1;
    // Zero lines, or as many as the window is high, blank it whole; draw_box and clear_screen rely
    // on this to fill an area.
    if (lines <= 0 || lines >= height) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) cells_[size_t(r) * columns_ + c] = blank_cell(attr);
        return;
    }
    auto row_ptr = [&](int r) { return &cells_[size_t(r) * columns_ + left]; };
    size_t width = size_t(right - left + 1);
    if (direction == 7) {
        // Direction 7 moves text down, other values move it up. Going down, rows are copied from
        // the bottom so that each is read before it is overwritten: for rows 2 to 5 and one line,
        // 4 goes to 5, 3 to 4, 2 to 3, then row 2 is blanked. The branch for moving up runs the
        // other way for the same reason.
        for (int r = bottom; r >= top + lines; --r) std::copy_n(row_ptr(r - lines), width, row_ptr(r));
        for (int r = top; r < top + lines; ++r) std::fill_n(row_ptr(r), width, blank_cell(attr));
    } else {
        for (int r = top; r + lines <= bottom; ++r) std::copy_n(row_ptr(r + lines), width, row_ptr(r));
        for (int r = bottom - lines + 1; r <= bottom; ++r) std::fill_n(row_ptr(r), width, blank_cell(attr));
    }
}

void console::put_char_repeat(int character, int count, int attribute) {
    // Consecutive cells from the cursor, as the BIOS writes them; the cursor stays.
    full_screen_ = true;
    // Without this test a cursor parked at row 0, column 255 of an 80-column screen would give
    // index 255 and write into row 3, column 15.
    if (cur_row_ >= rows_ || cur_col_ >= columns_) return;
    long p = long(cur_row_) * columns_ + cur_col_;
    for (int i = 0; i < count && p < long(cells_.size()); ++i, ++p)
        cells_[size_t(p)] = make_cell(uint8_t(attribute), uint8_t(character));
}

void console::clear_line() {
    int row = cur_row_;
    set_cursor(row, 0);
    // The attribute is 0, not that of the old cells, and the count is one full row, so the run
    // stops at the right edge. The cursor is left in column 0.
    put_char_repeat(' ', bios_columns_, 0);
}

void console::write_text(bool use_bios, int attribute, std::string_view text, bool move_after) {
    int row = cur_row_, start = cur_col_;
    uint8_t attr = uint8_t(attribute);
    int length = int(text.size());
    full_screen_ = true;
    // Empty text leaves the cursor alone, but the screen already counts as full-screen by now.
    if (length == 0) return;
    // The two ways differ at the right edge. "ABCD" from column 78 of 80 shows AB and loses CD
    // with BIOS output, since put_cell drops columns 80 and 81; written directly, CD runs on into
    // columns 0 and 1 of the next row.
    if (use_bios) {
        for (int i = 0; i < length; ++i) {
            set_cursor(row, start + i);
            put_cell(cur_row_, cur_col_, uint8_t(text[i]), attr);
        }
    } else {
        long p = long(row) * columns_ + start;
        for (int i = 0; i < length; ++i, ++p)
            if (p >= 0 && p < long(cells_.size())) cells_[size_t(p)] = make_cell(attr, uint8_t(text[i]));
    }
    // When the cursor is not to move, direct output leaves it at the start of the text, while BIOS
    // output leaves it on the last character written.
    if (move_after) set_cursor(row, start + length);
    else if (!use_bios) set_cursor(row, start);
}

void console::put_text(bool use_bios, int attribute, std::string_view text) {
    write_text(use_bios, attribute, text, true);
}

void console::put_text_stay(bool use_bios, int attribute, std::string_view text) {
    write_text(use_bios, attribute, text, false);
}

void console::put_text_at(int row, int column, int attribute, std::string_view text) {
    set_cursor(row, column);
    put_text(use_bios_output, attribute, text);
}

void console::put_text_stay_at(int row, int column, int attribute, std::string_view text) {
    set_cursor(row, column);
    put_text_stay(use_bios_output, attribute, text);
}

uint16_t console::hide_cursor() {
    uint16_t old = cursor_shape_;
    // Bit 0x2000 is what image() tests to call the cursor invisible. The old shape is returned so
    // that the caller can give it back to set_cursor_shape.
    cursor_shape_ = 0x2000;
    return old;
}

void console::set_cursor_shape(uint16_t shape) { cursor_shape_ = shape; }

// The image for the terminal, with the plain output it has not shown yet (handed over once:
// the caller passes it on before the next change), remembered as the screen last shown.
screen_image console::image_to_show() {
    screen_image img = image();
    // Cleared before the swap, or the text of the previous image would land in plain_pending_ and
    // be shown twice. Holding the text in a member keeps it alive after this function returns.
    shown_plain_.clear();
    shown_plain_.swap(plain_pending_);
    img.plain_output = shown_plain_;
    shown_cells_ = cells_;
    shown_row_ = cur_row_;
    shown_column_ = cur_col_;
    shown_shape_ = cursor_shape_;
    shown_at_ = std::chrono::steady_clock::now();
    return img;
}

key_event console::wait_for_key(uint8_t way_out, bool text_too) {
    for (;;) {
        // A key of text passed over here brings a new image for the next wait; its plain output is
        // then empty, as the first image took it.
        screen_image img = image_to_show();
        img.way_out = way_out;
        key_event k = term_.next_key(img);
        if (text_too || k.text.empty()) return k;
    }
}

key_event console::read_key_event() { return wait_for_key(0); }

key_event console::read_typing_key() { return wait_for_key(0, true); }

int console::read_key() { return wait_for_key(0).scan; }

int console::read_key(int way_out) { return wait_for_key(uint8_t(way_out)).scan; }

void console::show_progress(bool more_follows) {
    // A step skipped for coming too soon loses nothing: its changes stay in the cells and go out
    // with the next image.
    if (more_follows && std::chrono::steady_clock::now() - shown_at_ < std::chrono::milliseconds(20)) return;
    // Before the first image shown_cells_ is empty and so differs from the cells, which makes the
    // first call send the screen.
    if (plain_pending_.empty() && cells_ == shown_cells_ && cur_row_ == shown_row_ && cur_col_ == shown_column_ &&
        cursor_shape_ == shown_shape_)
        return;  // the terminal shows it already
    term_.refresh(image_to_show());
}

int console::detect_adapter() const { return bios_mode_ == 7 ? 3 : 4; }

void console::set_blink(int mode) { blink_ = mode; }

void console::setup_screen_save(int mode, int rows, int columns) {
    if (mode == 7) {
        video_segment = 0xB000;
    } else if (mode == 2) {
        cga_mode_blank = 0x25;
        cga_mode_show = 0x2D;
    }
    // rows is the index of the last row and each cell takes two bytes: 24 and 80 give 25 * 80 * 2
    // = 4000.
    screen_save_size = uint16_t((rows + 1) * columns * 2);
}

// Being set is enough, even to an empty value, unlike NO_COLOR.
bool console::file_colours_requested() const { return env_.count("QELPRG") != 0; }
bool console::use_bios_requested() const { return env_.count("QELSNO") != 0; }

console::middle_box console::draw_middle_box(int fill_attribute) {
    // With screen_rows 24 and screen_columns 80 the middle row is 12 and the text column 17, so
    // the box covers rows 6 to 19 and columns 14 to 58.
    middle_box box{screen_rows / 2, (screen_columns - 46) / 2};
    draw_box(box.middle_row - 6, box.text_column - 3, box.middle_row + 7, box.text_column + 41, fill_attribute, 15);
    return box;
}

void console::draw_box(int top, int left, int bottom, int right, int fill_attribute, int frame_attribute) {
    // The fill comes first because it wipes the whole window, frame included. It is clipped to the
    // screen, but the horizontal edges are not: a box wider than the screen would run its edges on
    // into the next row. The cursor ends on the frame, so callers must place it before writing.
    scroll_window(top, left, bottom, right, 0, 6, fill_attribute);
    set_cursor(top, left + 1);
    put_char_repeat(196, right - left - 1, frame_attribute);
    set_cursor(bottom, left + 1);
    put_char_repeat(196, right - left - 1, frame_attribute);
    auto corner = [&](int r, int c, int ch) {
        set_cursor(r, c);
        put_char_repeat(ch, 1, frame_attribute);
    };
    corner(top, left, 218);
    corner(top, right, 191);
    corner(bottom, left, 192);
    corner(bottom, right, 217);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        corner(r, left, 179);
        corner(r, right, 179);
    }
}

void console::save_screen() {
    if (video_mode != 7 && use_bios_output) term_.port_write(0x3D8, cga_mode_blank);
    // The smallest of three sizes bounds the copy. Nothing is saved until setup_screen_save has
    // set a size, and 18000 bytes hold 9000 cells; cells beyond that are neither saved nor
    // restored. A second save overwrites the first.
    size_t bytes = std::min({size_t(screen_save_size), screen_save_buffer_.size(), cells_.size() * 2});
    for (size_t i = 0; i < bytes; ++i) {
        uint16_t c = cells_[i / 2];
        // Even bytes hold characters and odd ones attributes: on 80 columns, byte 161 is the
        // attribute of cell 80, the first of row 1.
        screen_save_buffer_[i] = uint8_t(i % 2 ? c >> 8 : c & 0xFF);
    }
    if (video_mode != 7 && use_bios_output) term_.port_write(0x3D8, cga_mode_show);
    if (display_adapter >= 1 && display_adapter <= 6) set_blink(blink_setting);
}

void console::restore_screen() {
    full_screen_ = true;
    if (video_mode != 7 && use_bios_output) term_.port_write(0x3D8, cga_mode_blank);
    size_t bytes = std::min({size_t(screen_save_size), screen_save_buffer_.size(), cells_.size() * 2});
    for (size_t i = 0; i < bytes; ++i) {
        uint16_t& c = cells_[i / 2];
        // Each byte replaces one half of its cell and keeps the other, so a cell is whole again
        // after its second byte. The cursor is not part of what is restored.
        if (i % 2) c = make_cell(screen_save_buffer_[i], cell_char(c));
        else c = make_cell(cell_attr(c), screen_save_buffer_[i]);
    }
    if (video_mode != 7 && use_bios_output) term_.port_write(0x3D8, cga_mode_show);
    if (display_adapter >= 1 && display_adapter <= 6) set_blink(blink_setting);
}

void console::scroll_up_one() {
    std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
    // The copy above leaves the last row as it was, so the new blank row takes the attribute of
    // the old bottom right cell.
    uint8_t attr = uint8_t(cells_.back() >> 8);
    std::fill(cells_.end() - columns_, cells_.end(), blank_cell(attr));
}

void console::new_line() {
    cur_col_ = 0;
    if (cur_row_ >= rows_ - 1) {
        scroll_up_one();
        cur_row_ = rows_ - 1;
    } else {
        ++cur_row_;
    }
}

void console::console_char(char c) {
    // Added before the switch so that line breaks reach the plain output too. The bell is left out
    // because it sounds at once.
    if (!full_screen_ && c != '\a') plain_pending_ += c;
    switch (c) {
    case '\a': term_.bell(); return;
    case '\r': cur_col_ = 0; return;
    case '\n': new_line(); return;
    default: break;
    }
    uint8_t attr = uint8_t(cell(cur_row_, cur_col_) >> 8);
    put_cell(cur_row_, cur_col_, uint8_t(c), attr);
    // The line runs on at the next row (a terminal showing plain lines wraps them itself).
    if (++cur_col_ >= columns_ && cur_row_ < rows_) new_line();
}

void console::console_write(std::string_view text) {
    for (char c : text) console_char(c);
}

void console::echo_char(uint8_t ch) { console_char(char(ch)); }

void console::rub_out_char() {
    if (cur_col_ > 0) --cur_col_;
    uint8_t attr = uint8_t(cell(cur_row_, cur_col_) >> 8);
    put_cell(cur_row_, cur_col_, ' ', attr);
    // Back, blank, back: the terminal's own cursor ends on the rubbed-out place, as cur_col_ does.
    if (!full_screen_) plain_pending_ += "\b \b";
}

std::string console::read_line(size_t capacity, const std::function<bool(uint8_t)>& refuse,
                               const latin_rule& rule) {
    typed_line line(capacity, refuse, rule);
    // The screen follows the text: what changed is rubbed out and echoed anew.
    auto show = [&](size_t before, typed_line::change c) {
        // `from` is where the text begins to differ. If 5 characters were shown and `from` is 3,
        // two are rubbed out and everything from position 3 is echoed, so a respelt word replaces
        // its old form.
        for (size_t n = before; n > c.from; --n) rub_out_char();
        for (size_t i = c.from; i < line.text().size(); ++i) echo_char(uint8_t(line.text()[i]));
        if (c.bell) term_.bell();
    };
    for (;;) {
        key_event k;
        try {
            k = read_typing_key();
        } catch (terminal_hangup& gone) {
            // The word still being typed must be ended before the text is taken, or it could be
            // missing from it. The exception is caught by reference, so `throw;` passes on the
            // same object with the line in it.
            line.end_word();
            gone.unfinished_line = line.text();
            throw;
        }
        const size_t before = line.text().size();
        if (k.text.empty() && k.scan == scan::enter && (k.ch == 13 || k.ch == 10 || k.ch == 0)) {
            // Ending the last word can change the text, so this comes before both the line break
            // and the return.
            show(before, line.end_word());
            console_write("\r\n");
            return line.text();
        }
        if (k.text.empty() && k.scan == scan::backspace && (k.ch == 8 || k.ch == 0)) {
            show(before, line.rub_out());
            continue;
        }
        // Keys of text also carry character 0; without the test for empty text they would be
        // dropped here with the function keys.
        if (k.text.empty() && k.ch < 32) continue;  // function, cursor and control keys have no place in a line
        show(before, line.type(k));
    }
}

namespace {
// The number at `i` in `line` ("%d": an optional sign, then digits); `i` ends after it.
std::optional<long> number_at(const std::string& line, size_t& i) {
    // When only blanks are left, `i` becomes npos and must not be used as a position; the callers
    // use it after a number alone.
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    // The sign must touch the digits and stand alone: "- 5" and "+-5" give nothing.
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    long value = 0;
    // Large values stop at 999999999, but their remaining digits are still consumed, so
    // "12345678901" leaves `i` after the last digit.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = std::min(value * 10 + (line[i] - '0'), 999999999L);
    return negative ? -value : value;
}
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

std::optional<long> console::read_number() {
    for (;;) {
        std::string line = read_line(126);
        if (blank(line)) continue;  // nothing typed yet: keep reading
        size_t i = 0;
        // Other text such as "abc" gives nothing at once; blank lines alone are asked for again.
        // Text kept in typed_rest_ is not looked at here.
        return number_at(line, i);
    }
}

std::optional<long> console::read_number_in_turn() {
    while (blank(typed_rest_)) typed_rest_ = read_line(126);
    size_t i = 0;
    std::optional<long> n = number_at(typed_rest_, i);
    // From "10 20" the first call returns 10 and keeps " 20", and the second returns 20 without
    // waiting. Text that is no number is dropped below, or later calls would stop at it again.
    if (n) typed_rest_.erase(0, i);
    else typed_rest_.clear();
    return n;
}

screen_image console::image() const {
    screen_image img;
    img.rows = rows_;
    img.columns = columns_;
    // A pointer into cells_, not a copy: later drawing shows through it, so a receiver that keeps
    // the screen must copy it.
    img.cells = cells_.data();
    img.cursor_row = cur_row_;
    img.cursor_column = cur_col_;
    img.cursor_visible = (cursor_shape_ & 0x2000) == 0;
    img.blink = blink_ == 1;
    img.monochrome = bios_mode_ == 7;
    img.full_screen = full_screen_;
    return img;
}

void console::show_final() { term_.show(image_to_show()); }
