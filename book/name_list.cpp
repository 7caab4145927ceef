#include "book/name_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "book/entry_commands.h"
#include "book/entry_form.h"
#include "book/name_find.h"
#include "book/sorting.h"
#include "book/startup_steps.h"
#include "console/typed_line.h"
#include "output/destinations.h"
#include "output/export.h"
#include "output/print_menu.h"

namespace {

// How the command keys of one page end.
enum class page_end {
    same_page,    // the keys go on with the same page and highlight
    next_page,    // PgDn in the middle of the list
    other_page,   // the page that holds highlighted_entry, with it highlighted
    new_drawing,  // the list is to be drawn again from its first page
};

// The drawing that finds the counter at this value saves the work and ends the program.
constexpr int safety_save_drawing = 30;
// The column the cursor is parked at, below the last row, out of sight.
constexpr int park_column = 133;
constexpr int frame_attribute = 15;
constexpr uint8_t separator_char = 205;
constexpr uint8_t mark_char = 16;
constexpr const char* find_prompt = " Find: ";
// A last name holds 19 typed letters and its blank.
constexpr size_t longest_find_text = 20;

constexpr std::array<const char*, 16> help_lines = {
    "p     - quick print-out of highlighted name",
    "f     - send form feed to printer",
    "F2    - print all names in list to file or labels",
    "F3    - mark names for printing",
    "F4    - print marked names to file or labels",
    "F5    - sort list alphabetically",
    "F6    - sort list by post code",
    "F7    - make ASCII file of data",
    "F8    - make dBase text file delimited with ~",
    "Ins   - add a name and address to file",
    "Del   - delete highlighted name from file",
    "Tab   - edit highlighted entry",
    "Enter - display full entry for highlighted name",
    "Home  - go back to beginning of list of names",
    "PgDn  - go to next screen",
    "Esc   - end programme",
};

void park(session& s) { s.con.park_cursor(s.con.screen_rows + 1, park_column); }

int right_column(const session& s) { return 1 + s.con.screen_columns / 2; }

// Where the name of a slot stands on its page: the left column from row 1 down, then the right.
std::pair<int, int> position_of(const session& s, int slot) {
    const int on_page = slot % s.names_per_page;
    if (on_page < s.names_per_column) return {1 + on_page, 1};
    return {1 + on_page - s.names_per_column, right_column(s)};
}

// A name as the list shows it: the last name followed directly by the first name.
std::string list_name(const address_entry& e) {
    std::string name(e.last_name.view());
    name += e.first_name.view();
    return name;
}

void write_name(session& s, int slot, int row, int column, int attribute) {
    s.con.put_text_at(row, column, attribute, list_name(s.entry_table[size_t(slot)]));
}

// Blanks the list window (rows 1 to R - 3, every column) in an attribute.
void blank_window(session& s, int attribute) {
    console& con = s.con;
    con.scroll_window(1, 0, con.screen_rows - 3, con.screen_columns - 1, 0, 6, attribute);
}

// Moves the highlight to another name of the page on screen.
void move_highlight(session& s, int row, int column, int slot) {
    write_name(s, s.highlighted_entry, s.highlight_row, s.highlight_column, s.list_colour);
    s.highlight_row = int16_t(row);
    s.highlight_column = int16_t(column);
    s.highlighted_entry = int16_t(slot);
    write_name(s, s.highlighted_entry, s.highlight_row, s.highlight_column, s.highlight_colour);
    park(s);
}

void key_down(session& s) {
    const bool more = s.highlighted_entry + 1 < s.entry_count;
    if (more && s.highlight_row < s.names_per_column)
        move_highlight(s, s.highlight_row + 1, s.highlight_column, s.highlighted_entry + 1);
    else if (more && s.highlight_column == 1)
        move_highlight(s, 1, right_column(s), s.highlighted_entry + 1);
}

void key_up(session& s) {
    if (s.highlight_row != 1) move_highlight(s, s.highlight_row - 1, s.highlight_column, s.highlighted_entry - 1);
}

void key_right(session& s) {
    if (s.highlight_column < 2 && s.highlighted_entry + s.names_per_column < s.entry_count)
        move_highlight(s, s.highlight_row, right_column(s), s.highlighted_entry + s.names_per_column);
}

void key_left(session& s) {
    if (s.highlight_column > 2) move_highlight(s, s.highlight_row, 1, s.highlighted_entry - s.names_per_column);
}

// The double line between the list window and the footer.
void draw_separator(session& s) {
    console& con = s.con;
    con.set_cursor(con.screen_rows - 2, 1);
    con.put_char_repeat(separator_char, con.screen_columns - 3, frame_attribute);
}

// A command's notice (such as why the printer cannot be reached) on the separator row.
void show_separator_notice(session& s) {
    console& con = s.con;
    const size_t room = size_t(std::max(0, con.screen_columns - 3));
    std::string text = " " + s.separator_notice + " ";
    if (text.size() > room) text.resize(room);
    con.put_text_at(con.screen_rows - 2, 1, s.message_colour, text);
    park(s);
    s.separator_notice.clear();
    s.separator_notice_shown = true;
}

// The prompt of "/" on the separator row, and the typed text: Enter ends it, Esc gives
// nothing, Backspace takes back a character; letters beyond the room sound the bell.
std::optional<std::string> read_find_text(session& s) {
    console& con = s.con;
    const int row = con.screen_rows - 2;
    con.set_cursor(row, 1);
    con.put_char_repeat(' ', con.screen_columns - 3, frame_attribute);
    con.put_text_at(row, 1, s.menu_colour, find_prompt);
    const int start = 1 + int(std::string_view(find_prompt).size());
    const size_t room = size_t(std::clamp(con.screen_columns - 3 - start, 0, int(longest_find_text)));
    // Most often a last name is looked for: a family name's spelling (김 as Kim).
    latin_rule rule;
    rule.what = latin_rule::part::family_name;
    typed_line text(room, {}, rule);
    for (;;) {
        con.set_cursor(row, start + int(text.text().size()));
        const key_event k = con.read_typing_key();
        if (k.text.empty() && k.scan == scan::esc) return std::nullopt;
        if (k.text.empty() && k.scan == scan::enter) {
            text.end_word();
            return text.text();
        }
        const size_t before = text.text().size();
        typed_line::change c;
        if (k.text.empty() && k.scan == scan::backspace) c = text.rub_out();
        else if (!k.text.empty() || k.ch >= 32) c = text.type(k);
        else continue;
        // What changed is drawn anew, and what the text lost is blanked.
        std::string shown = text.text().substr(c.from);
        if (before > text.text().size()) shown += std::string(before - text.text().size(), ' ');
        con.put_text_at(row, start + int(c.from), frame_attribute, shown);
        if (c.bell) con.console_char('\a');
    }
}

// F3: the triangle left of the name, the mark, then on as Down. A full mark list takes
// no more: the bell, and the highlight stays.
void mark_highlighted(session& s) {
    console& con = s.con;
    if (s.mark_count >= MAX_MARKS) {
        con.console_char('\a');
        return;
    }
    con.set_cursor(s.highlight_row, s.highlight_column - 1);
    con.put_char_repeat(mark_char, 1, frame_attribute);
    s.add_mark(s.highlighted_entry);
    key_down(s);
    s.full_redraw_pending = true;
}

// The header, the separator line and the two footer lines.
void draw_list_frame(session& s) {
    console& con = s.con;
    const int rows = con.screen_rows, columns = con.screen_columns;
    char header[MAX_FILE_NAME + 40];
    std::snprintf(header, sizeof header, "%s has %d entries ", s.data_file_name.shown.c_str(), int(s.entry_count));
    con.put_text_at(0, 0, frame_attribute, header);
    draw_separator(s);
    // Narrower screens than the footer's 78 columns start it at the left edge.
    const int footer = std::max(0, (columns - 78) / 2);
    con.put_text_at(rows - 1, footer, s.menu_colour, "KOV 5.0        Use cursor arrows to move around screen list");
    con.put_text(con.use_bios_output, s.menu_colour, ".                 ");
    con.put_text_at(rows, footer, s.menu_colour, " Press Enter to display highlighted name in full.          ");
    con.put_text(con.use_bios_output, s.menu_colour, "Press F1 for help.");
}

// The help box of F1 (the caller saves and restores the screen around it).
void show_help(session& s) {
    console& con = s.con;
    con.draw_box(3, 10, 21, 65, s.menu_colour, frame_attribute);
    for (size_t i = 0; i < help_lines.size(); ++i)
        con.put_text_stay_at(4 + int(i), 13, s.menu_colour, help_lines[i]);
    con.put_text_at(20, 21, s.highlight_colour, "*** Press any key to continue ***");
    con.set_cursor(con.screen_rows + 5, 0);
    con.read_key();
}

// What the key loop does around a command, stated once per key in the table below.
enum need : unsigned {
    on_highlight = 1 << 0,     // current_entry is the highlighted entry
    redraw_first = 1 << 1,     // the next drawing is a full one (set before the command)
    saved_screen = 1 << 2,     // the screen is saved before the command
    restored_after = 1 << 3,   // and restored when the command comes back to the page
    parked_after = 1 << 4,     // the cursor is parked when it comes back to the page
    redraw_after = 1 << 5,     // the next drawing is a full one (set when it comes back)
};

// One key of the list screen: its scan code, what it needs, and what it does.
struct list_key {
    int key;
    unsigned needs;
    page_end (*run)(session&);
};

// A command of another screen: it either comes back to the page or has the list drawn again.
template <next_step (*command)(session&)>
page_end command_step(session& s) {
    return command(s) == next_step::new_drawing ? page_end::new_drawing : page_end::same_page;
}
// A command that works on the page on screen and comes back to it.
template <void (*command)(session&)>
page_end on_page(session& s) {
    command(s);
    return page_end::same_page;
}
// A sort: the list is drawn again from its first page.
template <void (*sort)(session&)>
page_end sorted(session& s) {
    sort(s);
    return page_end::new_drawing;
}

page_end end_program(session& s) {
    s.con.clear_screen(s.con.screen_rows, s.con.screen_columns);
    save_and_exit(s);
}

page_end first_page(session&) { return page_end::new_drawing; }

// PgDn: the next page, or on the last one the bell and the first page again.
page_end next_page(session& s) {
    if (!s.end_of_list_shown) return page_end::next_page;
    s.con.console_char('\a');
    return page_end::new_drawing;
}

// PgUp: the page before, its first name highlighted; nothing on the first page.
page_end previous_page(session& s) {
    if (s.page_number == 0) return page_end::same_page;
    s.highlighted_entry = int16_t((s.page_number - 1) * s.names_per_page);
    return page_end::other_page;
}

// "/": a text asked for on the separator row, then the next name holding it.
page_end find_name(session& s) {
    console& con = s.con;
    const std::optional<std::string> typed = read_find_text(s);
    draw_separator(s);
    park(s);
    if (!typed) return page_end::same_page;
    if (!typed->empty()) s.find_text = *typed;
    else if (s.find_text.empty()) return page_end::same_page;
    const std::optional<int> found = find_entry(s, s.find_text, s.highlighted_entry);
    if (!found) {
        con.console_char('\a');
        return page_end::same_page;
    }
    if (*found / s.names_per_page != s.page_number) {
        s.highlighted_entry = int16_t(*found);
        return page_end::other_page;
    }
    const auto [row, column] = position_of(s, *found);
    move_highlight(s, row, column, *found);
    return page_end::same_page;
}

// Every key the list screen knows; every other key is ignored.
constexpr list_key list_keys[] = {
    {scan::esc, 0, end_program},
    {scan::tab, on_highlight | saved_screen | parked_after, command_step<edit_entry>},
    {scan::letter_p, on_highlight, command_step<quick_print>},
    {scan::enter, on_highlight | parked_after, command_step<show_entry>},
    {scan::letter_f, 0, command_step<send_form_feed>},
    {scan::f1, saved_screen | restored_after, on_page<show_help>},
    {scan::f2, saved_screen | restored_after | parked_after | redraw_after, command_step<print_routine_menu>},
    {scan::f3, 0, on_page<mark_highlighted>},
    {scan::f4, 0, command_step<print_marked_names>},
    {scan::f5, redraw_first, sorted<sort_by_name>},
    {scan::f6, redraw_first, sorted<sort_by_postal_code>},
    {scan::f7, redraw_first, command_step<export_ascii>},
    {scan::f8, redraw_first, command_step<export_dbase>},
    {scan::home, 0, first_page},
    {scan::up, 0, on_page<key_up>},
    {scan::left, 0, on_page<key_left>},
    {scan::right, 0, on_page<key_right>},
    {scan::down, 0, on_page<key_down>},
    {scan::pgdn, 0, next_page},
    {scan::pgup, 0, previous_page},
    {scan::slash, 0, find_name},
    {scan::ins, 0, command_step<add_entries>},
    {scan::del, on_highlight, command_step<delete_entry>},
};

const list_key* find_list_key(int key) {
    for (const list_key& k : list_keys)
        if (k.key == key) return &k;
    return nullptr;
}

// Runs one key's command with what its row says it needs around it.
page_end run_list_key(session& s, const list_key& k) {
    if (k.needs & on_highlight) s.current_entry = s.highlighted_entry;
    if (k.needs & redraw_first) s.full_redraw_pending = true;
    if (k.needs & saved_screen) s.con.save_screen();
    const page_end step = k.run(s);
    if (step == page_end::same_page) {
        if (k.needs & restored_after) s.con.restore_screen();
        if (k.needs & parked_after) park(s);
        if (k.needs & redraw_after) s.full_redraw_pending = true;
    }
    return step;
}

// The highlight on a name of the page on screen, then the command keys.
page_end list_command_loop(session& s, int highlight) {
    const auto [row, column] = position_of(s, highlight);
    s.highlight_row = int16_t(row);
    s.highlight_column = int16_t(column);
    s.highlighted_entry = int16_t(highlight);
    write_name(s, s.highlighted_entry, row, column, s.highlight_colour);
    park(s);
    if (!s.separator_notice.empty()) show_separator_notice(s);  // left by a run that redrew the list
    for (;;) {
        // Esc saves and ends even while the terminal is too small to show the list.
        const int key = s.con.read_key(scan::esc);
        if (s.separator_notice_shown) {  // a notice stays until the next key, which acts as usual
            draw_separator(s);
            park(s);
            s.separator_notice_shown = false;
        }
        const list_key* k = find_list_key(key);
        if (!k) continue;
        const page_end step = run_list_key(s, *k);
        if (step != page_end::same_page) return step;
        if (!s.separator_notice.empty()) show_separator_notice(s);
    }
}

// The names of the page on screen (page_number) and, on the last page, the end line.
void draw_page(session& s) {
    console& con = s.con;
    blank_window(s, s.list_colour);
    const int first = s.page_number * s.names_per_page;
    const int last = std::min<int>(s.entry_count, first + s.names_per_page);
    for (int slot = first; slot < last; ++slot) {
        const auto [row, column] = position_of(s, slot);
        write_name(s, slot, row, column, s.list_colour);
    }
    s.end_of_list_shown = last == s.entry_count;
    if (s.end_of_list_shown)
        con.put_text_at(con.screen_rows - 3, (con.screen_columns - 19) / 2, s.message_colour, "*** End of list ***");
}

// One drawing of the list from its first page, with the command keys of each page.
// Returns when a command asks for a new drawing; the program may also end inside.
void draw_name_list(session& s) {
    console& con = s.con;
    const int rows = con.screen_rows, columns = con.screen_columns;
    s.names_per_column = int16_t(std::max(1, rows - 4));
    s.names_per_page = int16_t(2 * s.names_per_column);

    ++s.redisplay_count;
    s.end_of_list_shown = false;
    const bool full = s.full_redraw_pending;
    s.full_redraw_pending = false;

    if (s.redisplay_count >= safety_save_drawing) {
        s.safety_save_requested = true;
        save_and_exit(s);
    }

    if (full) con.clear_screen(rows, columns);
    else blank_window(s, 7);

    if (s.entry_count == 0) {
        con.put_text_at(10, 12, s.message_colour, "       All entries have been deleted      ");
        con.put_text_at(11, 12, s.message_colour, " -  press Ins to add name, Esc to end job ");
        con.console_char(' ');
        if (con.read_key(scan::esc) != scan::ins) save_and_exit(s);
        add_entries(s);
        return;
    }

    s.page_number = 0;
    if (full) draw_list_frame(s);
    // Page turns, forwards and back, and the page of a found name are not new drawings.
    int highlight = 0;
    for (;;) {
        draw_page(s);
        switch (list_command_loop(s, highlight)) {
        case page_end::next_page:
            ++s.page_number;
            highlight = s.page_number * s.names_per_page;
            break;
        case page_end::other_page:
            highlight = s.highlighted_entry;
            s.page_number = int16_t(highlight / s.names_per_page);
            break;
        default:
            return;
        }
    }
}

}  // namespace

void run_name_list(session& s) {
    // Each pass is one drawing; a command that asks for a new drawing ends the pass, so
    // the stack stays flat however long the session.
    for (;;) draw_name_list(s);
}
