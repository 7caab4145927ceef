#include "output/print_menu.h"

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "output/cups_text.h"
#include "output/destinations.h"
#include "output/layouts.h"
#include "output/menu_text.h"
#include "output/print_filter.h"
#include "output/sheet_destination.h"

namespace {

// The longest filter that can be typed.
constexpr size_t MAX_FILTER = 31;
// The most leading spaces a label line may have.
constexpr long MAX_LEADING_SPACES = 200;
// The most copies of each marked label, and blank labels before them: a mistyped reply of
// millions would otherwise hold the program for hours and fill the disk or the spool.
constexpr long MAX_COPIES = 999;
constexpr long MAX_BLANK_LABELS = 99;

constexpr menu_text routine_menu[] = {
    {6, 1, true, " F1 "},
    {6, 7, false, "  -  make labels on dot matrix printer (1 column) - may be filtered"},
    {8, 1, true, " F2 "},
    {8, 7, false, "  -  make labels on laser printer (1 column) - may be filtered"},
    {10, 1, true, " F3 "},
    {10, 7, false, "  -  print entries to dot matrix printer or file (2 cols., 14 per page) "},
    {12, 1, true, " F4 "},
    {12, 7, false, "  -  make labels on laser printer (2 columns, 8 per page)"},
    {14, 1, true, " F5 "},
    {14, 7, false, "  -  make labels on laser printer (2 columns, 14 per page)"},
    {16, 1, true, " F6 "},
    {16, 7, false, "  -  make telephone directory "},
};

constexpr menu_text separation_menu[] = {
    {16, 10, true, " F1 "},
    {18, 10, true, " F2 "},
    {16, 16, false, "  -  by ASCII spaces "},
    {18, 16, false, "  -  by single tab   "},
};

constexpr menu_text pitch_menu[] = {
    {6, 10, true, " F1 "},
    {8, 10, true, " F2 "},
    {10, 10, true, " F3 "},
    {6, 16, false, "  -  10 (e.g. 12 point Courier)"},
    {8, 16, false, "  -  12 (e.g. 10 point Prestige Elite or 12 point Letter Gothic)"},
    {10, 16, false, "  -  17 (e.g. 8.5 point Line Printer)   "},
};

two_column_settings two_column_of(const output_state& o) {
    return {o.two_column_layout, o.column_width, o.tab_separated, o.sheet_mode, o.rows_per_page};
}

std::span<const address_entry> all_entries(const session& s) {
    return {s.entry_table.data(), size_t(s.entry_count < 0 ? 0 : s.entry_count)};
}

// Reads a whole number typed after a question, the cursor standing where the reply goes.
// Empty lines are passed over as the formatted input does. A reply that is not a whole
// number, or one above `most`, sounds the bell and is wiped, and the question waits again.
long read_whole_number(session& s, long most) {
    console& con = s.con;
    int row, column;
    con.get_cursor(row, column);
    for (;;) {
        std::optional<long> n = con.read_number();
        if (n && *n <= most) return *n;
        con.console_char('\a');
        // The echo of Enter left the cursor at the start of the row after the reply.
        int end_row = con.cursor_row();
        for (int r = row; r < end_row; ++r) {
            int from = r == row ? column : 0;
            con.set_cursor(r, from);
            if (con.screen_columns > from) con.console_write(std::string(size_t(con.screen_columns - from), ' '));
        }
        con.set_cursor(row, column);
    }
}

// Step 4 of the routine menu: the address filter, for the two single-column label routines.
void ask_filter(session& s) {
    console& con = s.con;
    con.put_text_at(4, 10, s.list_colour, "You can filter the printed list by specifying");
    con.put_text_at(5, 10, s.list_colour, "a search string for the last three lines of the");
    con.put_text_at(6, 10, s.list_colour, "address (e.g. a city).  Only matching entries");
    con.put_text_at(7, 10, s.list_colour, "will be printed.  To bypass, just press Enter");
    con.put_text_at(10, 10, s.highlight_colour, "Enter string (or press Enter)  ");
    con.console_char(' ');
    s.print.filter_text = con.read_line(MAX_FILTER);
    s.print.filter_length = int(s.print.filter_text.size());
}

// Routine F3 to a named output: blanks or a tab between the columns.
void ask_separation(session& s) {
    s.con.put_text_at(14, 10, s.highlight_colour, "Select how you want columns separated");
    draw(s, separation_menu);
    s.print.tab_separated = s.con.read_key() == scan::f2 ? 1 : 0;
}

// Routines F4 and F5: the pitch of the printer's font gives the column width.
void ask_pitch(session& s) {
    blank_work_area(s);
    s.con.put_text_at(4, 10, s.highlight_colour, "Select desired pitch for laser printer font");
    draw(s, pitch_menu);
    switch (s.con.read_key()) {
    case scan::f2: s.print.column_width = 48; break;
    case scan::f3: s.print.column_width = 68; break;
    default: s.print.column_width = 40; break;
    }
}

// Routines F1 and F2: the single-column labels of the entries the filter passes.
void write_labels(session& s, std::string& bytes) {
    std::span<const address_entry> entries = all_entries(s);
    std::string filter = s.print.filter_text.substr(0, size_t(s.print.filter_length));
    auto passes = [&](const address_entry& e) { return s.print.filter_length == 0 || entry_matches_filter(e, filter); };
    write_label_run(bytes, entries, s.print.leading_spaces, s.print.sheet_mode, passes);
    for (const address_entry& e : entries)
        if (passes(e)) add_run_label(s, &e);
    s.print.filter_length = 0;
}

// Routines F3, F4 and F5: two columns, with the progress on the screen.
void write_columns(session& s, std::string& bytes) {
    std::span<const address_entry> entries = all_entries(s);
    // lp lays the job out at the pitch the column width is for.
    if (s.print.output_stream)
        s.print.output_stream->details().characters_per_inch = s.print.column_width == 68 ? 17 : s.print.column_width == 48 ? 12 : 10;
    console& con = s.con;
    con.clear_screen(con.screen_rows, con.screen_columns);
    write_two_column(bytes, two_column_of(s.print), entries, [&](std::string_view text) {
        con.console_write(text);
        con.show_progress(true);
    });
    // On a label sheet the labels stand in the table's order, the sheet's number a page.
    for (const address_entry& e : entries) add_run_label(s, &e);
}

// Routine F6: the telephone directory.
void write_phone_directory(session& s, std::string& bytes) { write_directory(bytes, all_entries(s), s.print.to_printer); }

// Each routine of the menu as a row: its key, its run settings, the questions it asks and
// its writer.
struct routine {
    int key;
    int sheet_mode;
    int rows_per_page;
    column_layout layout;
    bool labels;               // laser labels: a printer with a label sheet places them on it
    bool asks_filter;          // the address filter, before the destination
    bool asks_leading_spaces;  // after the filter
    bool asks_separation;      // blanks or a tab between the columns, to a named output
    bool pages_on_printer;     // a form feed after each page when the output is a printer
    bool asks_pitch;           // the printer font's pitch, once the printer is ready
    void (*write)(session&, std::string&);
};
constexpr routine routines[] = {
    {scan::f1, 0, 7, column_layout::list, false, true, false, false, false, false, write_labels},
    {scan::f2, 1, 7, column_layout::list, true, true, true, false, false, false, write_labels},
    {scan::f3, 0, 7, column_layout::list, false, false, false, true, true, false, write_columns},
    {scan::f4, 1, 4, column_layout::labels_8, true, false, false, false, false, true, write_columns},
    {scan::f5, 1, 7, column_layout::labels_14, true, false, false, false, false, true, write_columns},
    {scan::f6, 0, 7, column_layout::list, false, false, false, false, false, false, write_phone_directory},
};

const routine* routine_of_key(int key) {
    for (const routine& r : routines)
        if (r.key == key) return &r;
    return nullptr;
}

void print_routine(session& s, const routine& r) {
    if (r.asks_pitch) ask_pitch(s);
    std::string bytes;
    r.write(s, bytes);
    write_output(s, bytes);
}

// Lines of labels on two columns were cut at the paper's edge: which higher pitches of the
// pitch question would print every line whole on the same paper.
std::string pitch_advice(session& s, double paper_width, int characters_per_inch) {
    const routine* chosen = routine_of_key(scan::f1 + s.print.routine - 1);
    if (!chosen || !chosen->asks_pitch) return "";
    std::string fits;
    for (auto [width, pitch] : {std::pair{48, 12}, std::pair{68, 17}}) {
        if (pitch <= characters_per_inch) continue;
        two_column_settings settings = two_column_of(s.print);
        settings.column_width = width;
        std::string bytes;
        write_two_column(bytes, settings, all_entries(s), [](std::string_view) {});
        if (cut_lines(bytes, paper_width, pitch) == 0) fits += (fits.empty() ? "pitch " : " or ") + std::to_string(pitch);
    }
    return fits.empty() ? "" : fits + " fits them";
}

// Ends a marked-names run, whichever way: the marks are gone and the list is drawn afresh.
next_step end_marked_run(session& s, bool abandoned) {
    s.clear_marks();
    if (abandoned) return abandon_run(s);
    close_output(s);
    s.full_redraw_pending = true;
    return next_step::new_drawing;
}

}  // namespace

bool entry_matches_filter(const address_entry& e, std::string_view filter) {
    for (std::string_view field : {e.address_2.view(), e.address_3.view(), e.address_4.view(), e.postal_code.view()})
        if (field.find(filter) != std::string_view::npos) return true;
    return false;
}

namespace {

// The leading-spaces question (rows 12 to 17) into leading_spaces.
void ask_leading_spaces(session& s) {
    console& con = s.con;
    con.put_text_stay_at(12, 10, s.highlight_colour, "Select how many leading spaces appear before name/address");
    con.put_text_stay_at(13, 10, s.list_colour, "For a laser printer with the label sheets in the centre ");
    con.put_text_stay_at(14, 10, s.list_colour, "of the paper tray, use 21 spaces for 10 character per   ");
    con.put_text_stay_at(15, 10, s.list_colour, "inch fonts,  30 spaces for 12 c.p.i. fonts, and 50      ");
    con.put_text_stay_at(16, 10, s.list_colour, "spaces for 17 c.p.i. fonts.                             ");
    con.put_text_at(17, 10, s.highlight_colour, "How many spaces?");
    con.console_char(' ');
    s.print.leading_spaces = read_whole_number(s, MAX_LEADING_SPACES);
}

}  // namespace

next_step print_routine_menu(session& s) {
    console& con = s.con;
    s.print.filter_length = 0;
    s.print.filter_text.clear();
    blank_work_area(s);
    con.put_text_at(1, 10, s.highlight_colour, "Select desired routine");
    draw(s, routine_menu);

    int key = con.read_key();
    const routine* chosen = routine_of_key(key);
    if (!chosen) return abandon_run(s);
    s.print.routine = key - scan::f1 + 1;
    s.print.sheet_mode = chosen->sheet_mode;
    s.print.leading_spaces = 0;
    s.print.rows_per_page = chosen->rows_per_page;
    s.print.two_column_layout = chosen->layout;
    s.print.column_width = 40;
    s.print.tab_separated = 0;
    s.print.label_run = chosen->labels;

    blank_work_area(s);
    if (chosen->asks_filter) {
        ask_filter(s);
        if (chosen->asks_leading_spaces) ask_leading_spaces(s);
        blank_work_area(s);
    }

    show_destination_menu(s);
    std::optional<int> destination = choose_destination(s, 12);
    if (!destination) return abandon_run(s);
    if (*destination == scan::f3) {
        s.print.sheet_mode = 0;
        if (chosen->asks_separation) ask_separation(s);
    }

    if (!open_output(s, 1, 2)) return next_step::new_drawing;
    if (chosen->pages_on_printer && s.print.to_printer) s.print.sheet_mode = 1;

    if (s.print.to_printer) {
        blank_work_area(s);
        if (!printer_ready_prompt(s, 10, 14)) return abandon_run(s);
    }

    print_routine(s, *chosen);
    close_output(s, [&s](double paper_width, int cpi) { return pitch_advice(s, paper_width, cpi); });
    return next_step::same_page;
}

next_step print_marked_names(session& s) {
    console& con = s.con;
    s.print.to_printer = false;
    s.print.leading_spaces = 0;
    s.print.sheet_mode = 0;
    s.print.label_run = true;
    label_sheet sheet;
    if (s.mark_count == 0) return next_step::new_drawing;

    blank_work_area(s);
    show_destination_menu(s);
    if (!choose_destination(s, 16)) return end_marked_run(s, true);
    if (!open_output(s, 20, 21, true)) {
        s.clear_marks();
        return next_step::new_drawing;
    }

    con.put_text_at(18, 10, s.list_colour, "How many copies of each label?  ");
    s.print.copies = read_whole_number(s, MAX_COPIES);
    s.print.blank_labels = 0;
    if (s.print.copies == 1 && s.print.to_printer) {
        con.put_text_at(20, 10, s.list_colour, "How many leading blank labels (no more than 6)?  ");
        s.print.blank_labels = read_whole_number(s, MAX_BLANK_LABELS);
        std::string bytes;
        for (long i = 0; i < s.print.blank_labels; ++i) {
            sheet.blank_label(bytes);
            add_run_label(s, nullptr);  // on a label sheet: a box left empty
            write_output(s, bytes);
            bytes.clear();
        }
    }

    if (s.print.to_printer) {
        blank_work_area(s);
        ask_leading_spaces(s);
        if (s.print.leading_spaces > 10) s.print.sheet_mode = 1;
        if (!printer_ready_prompt(s, 19, 20)) return end_marked_run(s, true);
    }

    blank_work_area(s);
    sheet.sheet_mode = s.print.sheet_mode;
    std::string bytes;
    for (int i = 0; i < s.mark_count && i < MAX_MARKS; ++i) {
        int slot = s.mark_list[size_t(i)];
        if (slot < 0 || slot >= s.entry_count) continue;  // marks follow their entries; never past the table
        const address_entry& e = s.entry_table[size_t(slot)];
        for (long copy = 0; copy < s.print.copies; ++copy) {
            write_label(bytes, e, s.print.leading_spaces);
            sheet.end_label(bytes);
            add_run_label(s, &e);
            write_output(s, bytes);
            bytes.clear();
        }
    }
    sheet.finish_partly_used(bytes);
    write_output(s, bytes);
    return end_marked_run(s, false);
}
