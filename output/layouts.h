// What the print runs write: quick print, single-column labels, the two-column layouts and
// the telephone directory. Settings and entries in, bytes out; nothing here touches a screen,
// a file or a printer. Line ends are CR LF; field texts are written as they are.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "session/column_layout.h"
#include "store/address_entry.h"

inline constexpr std::string_view line_end = "\r\n";
inline constexpr char form_feed = '\f';

// The entry as quick print writes it; returns the number of line ends written.
int write_quick_print(std::string& out, const address_entry& e);

// One single-column label of five lines, each indented by leading_spaces blanks (none when
// 0 or less), without the gap after it.
void write_label(std::string& out, const address_entry& e, long leading_spaces);

// The labels on the current sheet, and what follows each label.
struct label_sheet {
    int sheet_mode = 0;
    long labels_on_sheet = 0;
    // After a label: four line ends, or a form feed when it fills its sheet of seven.
    void end_label(std::string& out);
    // A blank label: nine line ends, counted as one label of the sheet.
    void blank_label(std::string& out);
    // The end of a marked-names run: a form feed when the sheet has labels on it.
    void finish_partly_used(std::string& out) const;
};

// Routines F1 and F2: the labels of every entry that passes, in table order, with gaps and
// sheets, then the closing form feed in sheet mode.
void write_label_run(std::string& out, std::span<const address_entry> entries, long leading_spaces,
                     int sheet_mode, const std::function<bool(const address_entry&)>& passes);

// What the two-column layouts read of a run's settings.
struct two_column_settings {
    column_layout two_column_layout = column_layout::list;
    int column_width = 40;
    int tab_separated = 0;
    int sheet_mode = 0;
    int rows_per_page = 7;
};

// Routines F3, F4 and F5: the two-column layout of all entries chosen by
// settings.two_column_layout, with settings.column_width, tab_separated, sheet_mode and
// rows_per_page. `screen` receives the progress texts for the screen: "Printing ", a "." for
// each row and a line end with nine blanks after each page.
void write_two_column(std::string& out, const two_column_settings& settings, std::span<const address_entry> entries,
                      const std::function<void(std::string_view)>& screen);

// Routine F6: one line for each entry, the number after a leader of dots; a form feed after
// every 56 lines when the output is a printer.
void write_directory(std::string& out, std::span<const address_entry> entries, bool to_printer);
