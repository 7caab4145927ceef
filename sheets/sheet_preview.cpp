/*
 * Scales a page of labels from millimetres to character cells, draws it, and turns pages until the
 * user accepts or leaves. preview_sheets reads the screen's size into the console once, then
 * redraws the current page before each key. draw_sheet_preview works from those console fields, so
 * a caller using it alone must have them set first. It holds no state between calls: the page
 * index lives in preview_sheets' loop.
 */
#include "sheets/sheet_preview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "os/cp437.h"
#include "os/transliterate.h"

namespace {

constexpr int paper_colour = 0x70;     // black on white
constexpr int box_colours[2] = {0x70, 0x30};  // black on white and on cyan, by turns
constexpr int start_colour = 0x1F;     // the start label: white on blue
constexpr int empty_colour = 0x78;     // boxes left empty: grey on white
constexpr int screen_colour = 0x07;
constexpr int footer_colour = 0x0F;

// A text in code page 437 for the screen: letters it lacks by their nearest spelling.
std::string shown(const std::string& utf8) {
    // One character may become several bytes here, so texts are measured and cut after this
    // conversion, when one byte is one screen cell.
    std::string out;
    for (char32_t c : utf8_decode(utf8)) {
        if (auto code = unicode_to_cp437(c)) out += char(*code);
        else if (std::string near = cp437_nearest(c); !near.empty()) out += near;
        else out += '?';
    }
    return out;
}

}  // namespace

void draw_sheet_preview(console& con, const sheet_type& sheet, const std::vector<sheet_page>& pages, size_t index,
                        const sheet_run_report& report) {
    // screen_rows is the number of the last row, hence the + 1, while screen_columns is a count.
    // On 25 rows the paper takes rows 0 to 23 and the footer row 24.
    const int rows = con.screen_rows + 1, columns = con.screen_columns;
    con.scroll_window(0, 0, rows - 1, columns - 1, 0, 6, screen_colour);
    // The paper fills the screen above the footer; its outline takes the cells around it.
    const int top = 0, left = 0, bottom = rows - 2, right = columns - 1;
    con.draw_box(top, left, bottom, right, paper_colour, paper_colour);
    const double inner_rows = bottom - top - 1, inner_columns = right - left - 1;
    // On 80 by 25 an A4 sheet has 22 by 78 inner cells, about 0.074 rows and 0.371 columns a
    // millimetre. A label 63.99 by 38.10 mm then covers 23 columns and 2 rows.
    const double per_row = inner_rows / sheet.paper_height, per_column = inner_columns / sheet.paper_width;
    // The 1e-6 keeps a product that rounding left a hair under a whole number from falling to the
    // cell before.
    auto row_of = [&](double mm) { return top + 1 + int(std::floor(mm * per_row + 1e-6)); };
    auto column_of = [&](double mm) { return left + 1 + int(std::floor(mm * per_column + 1e-6)); };
    // An index past the end, as with no pages at all, still draws the paper and the footer.
    const sheet_page* page = index < pages.size() ? &pages[index] : nullptr;
    if (page) {
        // The first label not skipped is the start label. It is told apart by its address in
        // page->labels, and coloured on the first page only.
        const placed_label* start_label = nullptr;
        for (const placed_label& label : page->labels)
            if (!label.skipped && !start_label) start_label = &label;
        for (const placed_label& label : page->labels) {
            const bool start = index == 0 && &label == start_label && !page->outline_only;
            // Every box of the sheet the same size: the rows and columns its label covers whole.
            const int high = std::max(1, int(std::floor(label.height * per_row + 1e-6)));
            const int wide = std::max(1, int(std::floor(label.width * per_column + 1e-6)));
            // Positions are held inside the paper's outline, so a label past the edge shows at the
            // border. std::clamp needs its lower bound no higher than its upper, which takes a
            // screen of at least 4 rows and 3 columns.
            int r0 = std::clamp(row_of(label.y), top + 1, bottom - 1);
            int r1 = std::clamp(r0 + high - 1, r0, bottom - 1);
            int c0 = std::clamp(column_of(label.x), left + 1, right - 1);
            int c1 = std::clamp(c0 + wide - 1, c0, right - 1);
            const int slot = label.number - 1;
            // Row plus column, odd or even, gives a chequerboard, so neighbours differ both ways.
            // With 3 columns, label 5 is slot 4, row 1, column 1: turn 0; label 4 is row 1, column
            // 0: turn 1.
            const int turn = (slot / std::max(1, sheet.columns) + slot % std::max(1, sheet.columns)) % 2;
            const int colour = start ? start_colour : label.empty ? empty_colour : box_colours[turn];
            int text_row = r0, text_column = c0, room = c1 - c0 + 1;
            // An outline needs 3 rows and 4 columns to leave a text row of two cells; smaller
            // boxes are only filled with colour.
            if (r1 - r0 >= 2 && c1 - c0 >= 3) {
                con.draw_box(r0, c0, r1, c1, colour, colour);
                text_row = r0 + 1;
                text_column = c0 + 1;
                room = c1 - c0 - 1;
            } else {
                con.scroll_window(r0, c0, r1, c1, 0, 6, colour);
                room = std::max(1, room - 1);  // a blank column between labels side by side
            }
            std::string text;
            if (label.empty) text = std::string(size_t(room), char(0xFA));
            else text = shown(label.first_line);
            std::string mark = label.cut || label.left_out ? "!" : label.shrunk ? "~" : "";
            if (room <= 0) continue;
            // The text gives way to the mark: with room for 22 cells and a mark, 21 letters stay
            // and the mark takes the last cell.
            if (text.size() + mark.size() > size_t(room)) text.resize(size_t(room) > mark.size() ? size_t(room) - mark.size() : 0);
            text += mark;
            if (text.size() > size_t(room)) text.resize(size_t(room));
            con.put_text_at(text_row, text_column, colour, text);
        }
    }
    std::string footer = " " + sheet.code + (report.envelopes ? "  envelope " : "  sheet ") + std::to_string(index + 1) + " of " +
                         std::to_string(std::max<size_t>(1, pages.size()));
    footer += "  PgUp PgDn  Enter prints  Esc leaves  ";
    if (page && page->outline_only) footer += "the outline alone";
    else footer += report.summary();
    if (footer.size() > size_t(columns)) footer.resize(size_t(columns));
    con.put_text_at(rows - 1, 0, footer_colour, footer);
    con.park_cursor(rows, 0);
}

bool preview_sheets(console& con, const sheet_type& sheet, const std::vector<sheet_page>& pages,
                    const sheet_run_report& report) {
    int16_t mode = 0;
    con.get_display_geometry(mode, con.screen_rows, con.screen_columns);
    con.hide_cursor();
    size_t index = 0;
    for (;;) {
        draw_sheet_preview(con, sheet, pages, index, report);
        switch (con.read_key(scan::esc)) {
        case scan::esc: con.show_final(); return false;
        case scan::enter: con.show_final(); return true;
        case scan::pgdn:
        case scan::down:
            // Written as index + 1 so that an empty list stays at 0; size() - 1 would wrap round.
            if (index + 1 < pages.size()) ++index;
            break;
        case scan::pgup:
        case scan::up:
            if (index > 0) --index;
            break;
        default: break;
        }
    }
}
