/*
 * Turns address entries into printable bytes, appended to a string the caller owns, so earlier
 * contents stay and several calls can build one job. Two-column output goes row by row, pairing
 * neighbouring entries. Single labels go out one at a time, with label_sheet carrying the count
 * that decides between a gap and a form feed. That count must live as long as the run, and each
 * label's text must be written before end_label is called.
 */
#include "output/layouts.h"

#include "sheets/entry_labels.h"

namespace {

void line(std::string& out, std::string_view text) {
    out += text;
    out += line_end;
}

void line_ends(std::string& out, int count) {
    for (int i = 0; i < count; ++i) out += line_end;
}

// The test comes before the cast because a negative count turned into size_t would ask for an
// enormous string.
void indent(std::string& out, long blanks) {
    if (blanks > 0) out.append(size_t(blanks), ' ');
}

int top_margin(column_layout layout) {
    switch (layout) {
    case column_layout::list: return 2;
    case column_layout::labels_8: return 4;
    case column_layout::labels_14: return 1;
    }
    return 2;
}

// The gap after a row that does not end a page: three line ends and the layout's extra ones.
int row_gap(column_layout layout) {
    switch (layout) {
    case column_layout::list: return 3;
    case column_layout::labels_8: return 3 + 8;
    case column_layout::labels_14: return 3 + 2;
    }
    return 3;
}

// One part (left or right) of line `n` (1-based) of a two-column row.
std::string column_part(const address_entry& e, int n) {
    switch (n) {
    case 1: return e.first_name.str() + e.last_name.str();
    case 2: return e.address_1.str();
    case 3: return e.address_2.str();
    case 4: return e.address_3.str();
    case 5: return county_and_postal(e, "   ");
    default: return e.telephone.str();
    }
}

}  // namespace

// Three lines are written even when their fields are empty, the other four only when filled, so
// the result runs from 5 to 9.
int write_quick_print(std::string& out, const address_entry& e) {
    const std::string_view margin = "      ";
    int lines = 0;
    auto put = [&](std::string_view a, std::string_view b = {}) {
        out += margin;
        out += a;
        out += b;
        out += line_end;
        ++lines;
    };
    put(e.first_name.view(), e.last_name.view());
    put(e.address_1.view());
    put(e.address_2.view());
    if (!e.address_3.empty()) put(e.address_3.view());
    if (!e.address_4.empty()) put(e.address_4.view());
    if (!e.postal_code.empty()) put(e.postal_code.view());
    if (!e.telephone.empty()) put(e.telephone.view());
    line_ends(out, 2);
    return lines + 2;
}

void write_label(std::string& out, const address_entry& e, long leading_spaces) {
    for (const std::string& text : label_text(e)) {
        indent(out, leading_spaces);
        line(out, text);
    }
}

// Five label lines and four line ends make nine, the same step as blank_label, which keeps later
// labels in position. Six labels and a blank give a count of 7; the next label makes it 8 and ends
// the sheet.
void label_sheet::end_label(std::string& out) {
    ++labels_on_sheet;
    // Blank labels beyond a sheet's seven can leave the count past 7: the next label then
    // ends that sheet, so the sheets never run on without their form feed.
    if (sheet_mode == 1 && labels_on_sheet >= 7) {
        out += form_feed;
        labels_on_sheet = 0;
    } else {
        line_ends(out, 4);
    }
}

void label_sheet::blank_label(std::string& out) {
    line_ends(out, 9);
    ++labels_on_sheet;
}

void label_sheet::finish_partly_used(std::string& out) const {
    // A sheet just ended by end_label has its count back at 0, so it gets no second form feed
    // here.
    if (sheet_mode == 1 && labels_on_sheet > 0) out += form_feed;
}

void write_label_run(std::string& out, std::span<const address_entry> entries, long leading_spaces,
                     int sheet_mode, const std::function<bool(const address_entry&)>& passes) {
    label_sheet sheet;
    sheet.sheet_mode = sheet_mode;
    for (const address_entry& e : entries) {
        // An empty `passes` lets all entries through; calling it unchecked would throw.
        if (passes && !passes(e)) continue;
        write_label(out, e, leading_spaces);
        sheet.end_label(out);
    }
    if (sheet_mode == 1) out += form_feed;
}

void write_two_column(std::string& out, const two_column_settings& settings, std::span<const address_entry> entries,
                      const std::function<void(std::string_view)>& screen) {
    auto show = [&](std::string_view text) {
        if (screen) screen(text);
    };
    const column_layout layout = settings.two_column_layout;
    const bool is_list = layout == column_layout::list;
    const bool tabs = is_list && settings.tab_separated == 1;
    const std::string_view prefix = !is_list ? "  " : tabs ? "\t" : "";
    // The extra one keeps a blank between the columns: at width 40 a 30-character part gets 11
    // blanks. A part of 41 or more gets none, and the right part follows directly.
    const size_t width = size_t(settings.column_width < 0 ? 0 : settings.column_width) + 1;
    const int lines_per_row = is_list ? 6 : 5;

    show("Printing ");
    line_ends(out, top_margin(layout));
    int rows_on_page = 0;
    for (size_t k = 0; 2 * k < entries.size(); ++k) {
        const address_entry& left = entries[2 * k];
        // With an odd number of entries the last row has no right half: 5 entries make 3 rows.
        const address_entry* right = 2 * k + 1 < entries.size() ? &entries[2 * k + 1] : nullptr;
        show(".");
        for (int n = 1; n <= lines_per_row; ++n) {
            out += prefix;
            std::string part = column_part(left, n);
            out += part;
            if (tabs) out += '\t';
            else if (part.size() < width) out.append(width - part.size(), ' ');
            if (right) out += column_part(*right, n);
            if (n < lines_per_row) out += line_end;
        }
        ++rows_on_page;
        if (settings.sheet_mode == 1 && rows_on_page == settings.rows_per_page) {
            out += form_feed;
            line_ends(out, top_margin(layout));
            show("\n         ");
            rows_on_page = 0;
        } else {
            line_ends(out, row_gap(layout));
        }
    }
    // In sheet mode a full page has already reset the count, so only a partly filled one is ended
    // here. Otherwise the count never resets, and any entries at all bring one form feed.
    if (!is_list && rows_on_page != 0) out += form_feed;
}

void write_directory(std::string& out, std::span<const address_entry> entries, bool to_printer) {
    int lines = 0;
    for (const address_entry& e : entries) {
        out += e.last_name.view();
        out += ' ';
        out += e.first_name.view();
        // The blank between the names is not counted, so numbers start after 41 characters: names
        // of 5 and 4 get 31 dots. Names totalling 40 or more get none.
        long dots = 40 - long(e.first_name.size() + e.last_name.size());
        if (dots > 0) out.append(size_t(dots), '.');
        line(out, e.telephone.view());
        if (++lines > 55 && to_printer) {
            out += form_feed;
            lines = 0;
        }
    }
}
