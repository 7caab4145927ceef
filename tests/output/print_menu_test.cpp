/*
 * Drives the print dialogues with scripted keys and checks the screens they show and the text that
 * reaches the printers or the output file. The dialogue tests build a run_rig or marked_rig, queue
 * the keys, call print_routine_menu or print_marked_names, and then look at the recorded waits,
 * the output and the state in t.s. One wait is recorded for a key read, so wait(n) is the screen
 * on which key n + 1 was awaited, and a key added to a script shifts the later numbers. labels()
 * supplies the expected label text through write_label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/layouts.h"
#include "output/print_filter.h"
#include "output/print_menu.h"
#include "support/output_print_rig.h"

namespace {

address_entry numbered_entry(int i) {
    return make_entry("Name" + std::to_string(i), "F", "A1", "A2", "A3", "", "P" + std::to_string(i), "T" + std::to_string(i));
}

struct run_rig : print_rig {
    explicit run_rig(int entries = 0, environment env = {}) : print_rig(std::move(env)) {
        for (int i = 0; i < entries; ++i) r.add(numbered_entry(i));
        // Cleared after the entries are added, so that a test finding it true later knows the
        // dialogue set it.
        s.full_redraw_pending = false;
    }
    std::string out_file() const { return dir.file("out.txt"); }
    std::string out() const { return read_file(out_file()); }
    // Keys, with {OUT} standing for the name of the output file.
    void keys(std::string notation) {
        for (size_t at; (at = notation.find("{OUT}")) != std::string::npos;) notation.replace(at, 5, out_file());
        term.add_keys(notation);
    }
    // Looks at the screens on which a key was awaited, so a false result covers the whole dialogue
    // but not text that was drawn and wiped between two keys.
    bool saw(int row, int column, const std::string& text) const {
        for (const auto& w : term.waits)
            if (w.text(row, column, int(text.size())) == text) return true;
        return false;
    }
    // The first wait that shows the text at (row, column): where the question waited.
    const screen_snapshot* first(int row, int column, const std::string& text) const {
        // The pointer leads into the terminal's own record, so it must not outlive the rig. Null
        // means that no key was awaited on such a screen.
        for (const auto& w : term.waits)
            if (w.text(row, column, int(text.size())) == text) return &w;
        return nullptr;
    }
};

// Labels of the numbered entries `slots`, each followed by the four-line gap.
std::string labels(const std::vector<int>& slots, long indent = 0) {
    // Knows nothing of sheets: a slot may be repeated for copies, and a test for sheet mode writes
    // the seventh label by itself, because a form feed stands there in place of the gap.
    std::string out;
    for (int i : slots) {
        write_label(out, numbered_entry(i), indent);
        out += crlf(4);
    }
    return out;
}

// ---- The routine menu ----

TEST(PrintRoutineMenu, MenuTexts) {
    run_rig t(3);
    t.keys("{Esc}");
    print_routine_menu(t.s);
    EXPECT_EQ(t.term.waits.size(), 1u);
    const screen_snapshot& w = t.wait(0);
    EXPECT_EQ(w.text(1, 10, 22), "Select desired routine");
    EXPECT_EQ(w.attr(1, 10), t.s.highlight_colour);
    struct {
        int row;
        const char* key;
        const char* text;
    } rows[] = {
        {6, " F1 ", "  -  make labels on dot matrix printer (1 column) - may be filtered"},
        {8, " F2 ", "  -  make labels on laser printer (1 column) - may be filtered"},
        {10, " F3 ", "  -  print entries to dot matrix printer or file (2 cols., 14 per page) "},
        {12, " F4 ", "  -  make labels on laser printer (2 columns, 8 per page)"},
        {14, " F5 ", "  -  make labels on laser printer (2 columns, 14 per page)"},
        {16, " F6 ", "  -  make telephone directory "},
    };
    for (const auto& x : rows) {
        EXPECT_EQ(w.text(x.row, 1, 4), x.key);
        EXPECT_EQ(w.attr(x.row, 1), t.s.menu_colour);
        EXPECT_EQ(w.text(x.row, 7, int(std::string(x.text).size())), x.text);
        EXPECT_EQ(w.attr(x.row, 7), t.s.list_colour);
    }
    EXPECT_EQ(w.attr(20, 0), t.s.list_colour);  // the work area is blanked
}

// Every way out of the menu before printing: the list is drawn again in full, nothing is
// printed and no output stays open.
TEST(PrintRoutineMenu, EveryWayOfAbandoningDrawsTheListAgainAndPrintsNothing) {
    struct shown {
        int row, column;
        const char* text;
    };
    struct abandon_case {
        const char* how;
        std::string keys;  // {DIR} stands for the rig's directory
        int wait;          // the screen that shows `lines`: a wait's index, -1 for the last
        std::vector<shown> lines;
        bool printer_opened;  // the run got as far as opening a printer (which stays empty)
    };
    // In the directory case the closing x answers the error message, so the screen with that
    // message is the last one recorded.
    const abandon_case cases[] = {
        {"another key at the menu", "{Esc}", 0, {{1, 10, "Select desired routine"}}, false},
        {"Enter at the destination menu", "{F6}{Enter}", 1, {{4, 10, "Where do you want to send the output?  "}}, false},
        {"a directory as the file name", "{F6}{F3}{DIR}{Enter}x", -1,
         {{1, 15, " File or subdirectory with that name already "}, {2, 15, " exists and cannot be overwritten.           "}},
         false},
        {"Esc at the printer-ready prompt", "{F1}{Enter}{F2}{Esc}", 3,
         {{10, 10, "Ensure printer 2 is on and press ENTER. "}}, true},
    };
    for (const abandon_case& c : cases) {
        SCOPED_TRACE(c.how);
        run_rig t(3);
        std::string keys = c.keys;
        if (size_t at = keys.find("{DIR}"); at != std::string::npos) keys.replace(at, 5, t.dir.path.string());
        t.keys(keys);
        // Abandoning returns new_drawing and asks for a full redraw, whereas a finished run
        // returns same_page and leaves the flag alone.
        EXPECT_EQ(print_routine_menu(t.s), next_step::new_drawing);
        EXPECT_TRUE(t.s.full_redraw_pending);
        // No key left over means the dialogue read the whole script; a question that was skipped
        // would leave one behind.
        EXPECT_EQ(t.term.keys_left(), 0u);
        const screen_snapshot& w = c.wait < 0 ? t.term.last() : t.wait(size_t(c.wait));
        for (const shown& line : c.lines)
            EXPECT_EQ(w.text(line.row, line.column, int(std::string(line.text).size())), line.text) << w.dump();
        // The printer is opened before the printer-ready prompt, so after Esc there its file may
        // exist but must be empty. In the other cases no printer may have been opened, so no file
        // may exist.
        for (const char* printer : {"lpt1", "lpt2", "prn"}) {
            if (c.printer_opened) EXPECT_EQ(t.printed(printer), "") << printer;
            else EXPECT_FALSE(file_exists(t.dir.file(printer))) << printer;
        }
        EXPECT_FALSE(t.s.print.output_stream);
    }
}

TEST(PrintRoutineMenu, DotMatrixLabelsToLpt1) {
    run_rig t(10);
    t.keys("{F1}{Enter}{F1}{Space}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    EXPECT_FALSE(t.s.full_redraw_pending);
    EXPECT_EQ(t.lpt1(), labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(occurrences(t.lpt1(), "\r\n"), 90);
    // The filter question, then the printer-ready prompt on a blanked work area.
    const screen_snapshot& filter = t.wait(1);
    EXPECT_EQ(filter.text(4, 10, 45), "You can filter the printed list by specifying");
    EXPECT_EQ(filter.text(5, 10, 47), "a search string for the last three lines of the");
    EXPECT_EQ(filter.text(6, 10, 45), "address (e.g. a city).  Only matching entries");
    EXPECT_EQ(filter.text(7, 10, 45), "will be printed.  To bypass, just press Enter");
    EXPECT_EQ(filter.attr(7, 10), t.s.list_colour);
    EXPECT_EQ(filter.text(10, 10, 31), "Enter string (or press Enter)  ");
    EXPECT_EQ(filter.attr(10, 10), t.s.highlight_colour);
    // The question is 31 characters long from column 10, so column 41 is the first one behind it,
    // and the cursor stands one further on.
    EXPECT_EQ(filter.cursor_column, 42);
    const screen_snapshot& prompt = t.wait(3);
    EXPECT_EQ(prompt.row_text(10), "          Ensure printer 1 is on and press ENTER.");
    EXPECT_EQ(prompt.row_text(14), "          If no printer connected, press Esc");
    // Row 4 held the destination menu's question, so an empty row shows that the area was blanked
    // before the prompt.
    EXPECT_EQ(prompt.row_text(4), "");
    EXPECT_FALSE(t.s.print.output_stream);
}

TEST(PrintRoutineMenu, LaserLabelsAskForLeadingSpaces) {
    run_rig t(8);
    t.keys("{F2}{Enter}21{Enter}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    std::string seventh;
    write_label(seventh, numbered_entry(6), 21);
    // Six labels keep their gap, the seventh ends the sheet with a form feed, and the eighth gets
    // its gap plus the form feed that closes the run.
    EXPECT_EQ(t.lpt1(), labels({0, 1, 2, 3, 4, 5}, 21) + seventh + "\f" + labels({7}, 21) + "\f");
    const screen_snapshot& q = t.wait(2);  // on the filter's screen
    EXPECT_EQ(q.text(10, 10, 31), "Enter string (or press Enter)  ");
    EXPECT_EQ(q.text(12, 10, 57), "Select how many leading spaces appear before name/address");
    EXPECT_EQ(q.attr(12, 10), t.s.highlight_colour);
    EXPECT_EQ(q.text(13, 10, 56), "For a laser printer with the label sheets in the centre ");
    EXPECT_EQ(q.text(14, 10, 56), "of the paper tray, use 21 spaces for 10 character per   ");
    EXPECT_EQ(q.text(15, 10, 56), "inch fonts,  30 spaces for 12 c.p.i. fonts, and 50      ");
    EXPECT_EQ(q.text(16, 10, 56), "spaces for 17 c.p.i. fonts.                             ");
    EXPECT_EQ(q.attr(16, 10), t.s.list_colour);
    EXPECT_EQ(q.text(17, 10, 16), "How many spaces?");
    EXPECT_EQ(q.cursor_row, 17);
    EXPECT_EQ(q.cursor_column, 27);
    EXPECT_EQ(t.wait(5).text(12, 10, 10), "          ");  // the destination menu on a blanked area
}

TEST(PrintRoutineMenu, ANumberIsAskedAgainUntilItIsOne) {
    run_rig t(1);
    // "abc" is not a number and 250 is too large, so both ring the bell and are asked again; -3 is
    // taken.
    t.keys("{F2}{Enter}abc{Enter}250{Enter}-3{Enter}{F3}{OUT}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    EXPECT_EQ(t.term.bells_total, 2);
    // The keys before this wait are F2, Enter, a, b, c and Enter, six in all, so index 6 is the
    // first screen after the refusal.
    const screen_snapshot& again = t.wait(6);  // after "abc": the bell, the reply wiped
    EXPECT_EQ(again.bells, 1);
    EXPECT_EQ(again.row_text(17), "          How many spaces?");
    EXPECT_EQ(again.row_text(18), "");
    EXPECT_EQ(again.cursor_row, 17);
    EXPECT_EQ(again.cursor_column, 27);
    EXPECT_EQ(t.wait(10).row_text(17), "          How many spaces?");  // 250 is refused
    EXPECT_EQ(t.s.print.leading_spaces, -3);
    EXPECT_EQ(t.out(), labels({0}));  // named file: no sheets, no indent for -3
}

TEST(PrintRoutineMenu, TheFilter) {
    struct {
        const char* typed;
        std::vector<const char*> printed;  // last names
    } cases[] = {
        {"Bath", {"Ames "}},            // address_3 of Ames; only address_1 of Bell
        {"BATH", {}},                   // exact case
        {"", {"Ames ", "Bell ", "Cole "}},
        {"Leeds ", {"Bell "}},          // the stored blank ends the field
        {"BA1", {"Cole "}},             // the postal code is searched
        {"Zzz", {}},
        {"Anne", {}},                   // names are not searched
    };
    for (const auto& c : cases) {
        run_rig t;
        t.r.add(make_entry("Ames", "Anne", "Bath Road", "x", "Bath Spa"));
        t.r.add(make_entry("Bell", "Bo", "Bath Lane", "Leeds"));
        t.r.add(make_entry("Cole", "Cy", "", "bath", "", "", "BA1 1AA"));
        t.keys(std::string("{F1}") + c.typed + "{Enter}{F3}{OUT}{Enter}");
        EXPECT_EQ(print_routine_menu(t.s), next_step::same_page) << c.typed;
        std::string expected;
        // The expected text follows the order of the names in the case, so they must be listed in
        // the order of the entry table.
        for (const char* name : c.printed)
            for (int i = 0; i < t.s.entry_count; ++i)
                if (t.s.entry_table[size_t(i)].last_name.view() == name) {
                    write_label(expected, t.s.entry_table[size_t(i)], 0);
                    expected += crlf(4);
                }
        EXPECT_EQ(t.out(), expected) << c.typed;
        // The length goes back to 0, so this filter does not carry over to a later run;
        // filter_text itself keeps its characters, as the next test shows.
        EXPECT_EQ(t.s.print.filter_length, 0);
    }
}

TEST(PrintRoutineMenu, AFilterHoldsThirtyOneCharacters) {
    run_rig t(1);
    t.keys("{F1}" + std::string(35, 'a') + "{Enter}{F3}{OUT}{Enter}");
    print_routine_menu(t.s);
    // 35 keys against room for 31 leave 4 that are refused, one bell apiece.
    EXPECT_EQ(t.term.bells_total, 4);
    EXPECT_EQ(t.s.print.filter_text, std::string(31, 'a'));
    // Nothing matches and a named file has no sheets, so not even the closing form feed of sheet
    // mode is written.
    EXPECT_EQ(t.out(), "");
}

TEST(EntryMatchesFilter, OnlyTheLastAddressLinesAndThePostalCode) {
    address_entry e = make_entry("Last", "First", "One", "Two", "Three", "Four", "PC1", "555", "Dear");
    // "o " matches the end of "Two " because the stored closing blank takes part in the search;
    // "Two  " fails because just one blank is stored.
    for (const char* hit : {"Two", "Three ", "our", "PC1 ", "o "}) EXPECT_TRUE(entry_matches_filter(e, hit)) << hit;
    for (const char* miss : {"One", "Last", "First", "555", "Dear", "two", "Two  "}) EXPECT_FALSE(entry_matches_filter(e, miss)) << miss;
}

TEST(PrintRoutineMenu, TwoColumnListToLpt1PagesWithFormFeeds) {
    run_rig t(16);
    t.keys("{F3}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    std::string out = t.lpt1();
    EXPECT_EQ(occurrences(out, "\f"), 1);
    // 2 line ends of margin, six rows of 8 and 5 for the seventh make 55; the form feed takes the
    // place of the seventh row's gap.
    EXPECT_EQ(occurrences(out.substr(0, out.find('\f')), "\r\n"), 55);
    // Two line ends are 4 characters, the left column is 8 + 33 = 41, and the right name takes the
    // last 8.
    EXPECT_EQ(out.substr(0, 4 + 41 + 8), crlf(2) + "F Name0 " + std::string(33, ' ') + "F Name1 ");
    // A printer gets blanks without being asked; the question belongs to a named file.
    EXPECT_FALSE(t.saw(14, 10, "Select how you want columns separated"));
    // The progress on a cleared screen.
    EXPECT_EQ(t.r.con.text_at(0, 0, 16), "Printing .......");
    EXPECT_EQ(t.r.con.text_at(1, 0, 10), "         .");
}

TEST(PrintRoutineMenu, TheRunIsShownWhileItWorks) {
    // The screen reaches the terminal before each slow step, not only at the next key:
    // the opening of the output, "Printing " and its dots, the write and the close.
    run_rig t(16);
    t.keys("{F3}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    const auto& shown = t.term.progress;
    // (The opening, right after the destination key, had nothing new to show.)
    ASSERT_GE(shown.size(), 1u);
    // Before the write: the cleared screen with "Printing " and every dot; the dots in
    // between are shown at most every 20 ms, and the close, which changes nothing on the
    // screen, sends nothing more.
    EXPECT_EQ(shown.back().text(0, 0, 16), "Printing .......") << shown.back().dump();
    EXPECT_EQ(shown.back().text(1, 0, 10), "         .");
    EXPECT_EQ(shown.back().row_text(24), "");  // the printer-ready prompt is gone
}

TEST(PrintRoutineMenu, TwoColumnListToANamedFileAsksForTheSeparation) {
    // Of these keys only F2 chooses tabs. Esc does not abandon the run here: like F1 and Enter it
    // means blanks, and the file is written.
    for (const char* key : {"{F2}", "{F1}", "{Esc}", "{Enter}"}) {
        run_rig t(16);
        t.keys(std::string("{F3}{F3}{OUT}{Enter}") + key);
        EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
        bool tabs = std::string(key) == "{F2}";
        EXPECT_EQ(t.s.print.tab_separated, tabs ? 1 : 0) << key;
        std::string out = t.out();
        // Sixteen entries make eight rows, more than the seven of a printer page, yet a file is
        // not divided into pages.
        EXPECT_EQ(out.find('\f'), std::string::npos);
        // Ten characters tell the two apart: a tab, the 8 of the name and a tab, or the name and
        // the first 2 blanks of its padding.
        EXPECT_EQ(out.substr(0, 4 + 10), crlf(2) + (tabs ? "\tF Name0 \t" : "F Name0   "));
        const screen_snapshot& q = t.term.last();
        EXPECT_EQ(q.text(14, 10, 37), "Select how you want columns separated");
        EXPECT_EQ(q.attr(14, 10), t.s.highlight_colour);
        EXPECT_EQ(q.text(16, 10, 4), " F1 ");
        EXPECT_EQ(q.text(18, 10, 4), " F2 ");
        EXPECT_EQ(q.attr(18, 10), t.s.menu_colour);
        EXPECT_EQ(q.text(16, 16, 21), "  -  by ASCII spaces ");
        EXPECT_EQ(q.text(18, 16, 21), "  -  by single tab   ");
        EXPECT_EQ(q.attr(18, 16), t.s.list_colour);
        EXPECT_EQ(q.text(4, 10, 39), "Where do you want to send the output?  ");  // joins the menu
    }
}

TEST(PrintRoutineMenu, LaserTwoColumnLabelsToANamedFileEndWithOneFormFeed) {
    // F1, F2 and F3 give column widths of 40, 48 and 68; the other keys tried, Enter and x, give
    // 40 as well.
    struct {
        const char* routine;
        const char* pitch;
        size_t right_column;  // where the right entry starts after the prefix
    } cases[] = {
        {"{F4}", "{Enter}", 41}, {"{F4}", "{F2}", 49}, {"{F5}", "{F3}", 69}, {"{F5}", "x", 41}, {"{F5}", "{F1}", 41},
    };
    for (const auto& c : cases) {
        run_rig t(20);
        t.keys(std::string(c.routine) + "{F3}{OUT}{Enter}" + c.pitch);
        EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
        EXPECT_EQ(size_t(t.s.print.column_width) + 1, c.right_column);
        std::string out = t.out();
        EXPECT_EQ(occurrences(out, "\f"), 1) << c.routine << c.pitch;
        EXPECT_EQ(out.back(), '\f');
        size_t first = out.find("F Name0"), second = out.find("F Name1");
        // Both names are on the same line, so their distance is the padded left part, column_width
        // + 1.
        EXPECT_EQ(second - first, c.right_column);
        const screen_snapshot& q = t.term.last();
        EXPECT_EQ(q.text(4, 10, 43), "Select desired pitch for laser printer font");
        EXPECT_EQ(q.text(6, 16, 31), "  -  10 (e.g. 12 point Courier)");
        EXPECT_EQ(q.text(8, 16, 64), "  -  12 (e.g. 10 point Prestige Elite or 12 point Letter Gothic)");
        EXPECT_EQ(q.text(10, 16, 40), "  -  17 (e.g. 8.5 point Line Printer)   ");
        EXPECT_EQ(q.text(10, 10, 4), " F3 ");
        EXPECT_EQ(q.attr(10, 10), t.s.menu_colour);
    }
}

TEST(PrintRoutineMenu, LaserLabelsToAPrinterAskThePitchAfterThePrompt) {
    run_rig t(14);
    // For a printer the pitch is asked after the ready prompt, so it takes the last key here; for
    // a file it follows the name.
    t.keys("{F5}{F1}{Enter}{F1}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    EXPECT_EQ(t.wait(2).text(10, 10, 15), "Ensure printer ");
    EXPECT_EQ(t.wait(3).text(4, 10, 15), "Select desired ");
    std::string out = t.lpt1();
    EXPECT_EQ(occurrences(out, "\f"), 1);
    EXPECT_EQ(out.substr(out.size() - 3), "\f\r\n");  // the next page's top margin, no further form feed
}

TEST(PrintRoutineMenu, TelephoneDirectoryToAPrinterAndToPrnByName) {
    run_rig t(60);
    t.keys("{F6}{F1}{Enter}");
    print_routine_menu(t.s);
    std::string out = t.lpt1();
    EXPECT_EQ(occurrences(out, "\f"), 1);
    EXPECT_EQ(occurrences(out.substr(0, out.find('\f')), "\r\n"), 56);
    // The stored names and the blank between them make 9 characters; the dots run on to column 41,
    // and five of them are enough to recognise the leader.
    EXPECT_EQ(out.substr(0, 14), "Name0  F " + std::string(5, '.'));

    // "prn" typed at F3 is the printer, but a file to the layouts: no prompt, no form feed.
    run_rig u(60);
    u.keys("{F6}{F3}prn{Enter}");
    EXPECT_EQ(print_routine_menu(u.s), next_step::same_page);
    EXPECT_EQ(u.term.keys_left(), 0u);
    EXPECT_EQ(u.prn(), out.substr(0, out.find('\f')) + out.substr(out.find('\f') + 1));
}

TEST(PrintRoutineMenu, AFailedPrinterCommandIsReportedAfterTheRun) {
    // A value starting with "|" is a command that receives the job. Its cat reads the whole job
    // first, so the command fails by its status and not by a broken pipe.
    run_rig t(2, {{"KOV_LPT1", "|cat >/dev/null; echo 'lp: printer office is offline' >&2; exit 2"}});
    // The first Enter answers the ready prompt, the second the failure message; the run still
    // returns same_page.
    t.keys("{F6}{F1}{Enter}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    EXPECT_EQ(t.term.keys_left(), 0u);
    const screen_snapshot& w = t.term.last();
    EXPECT_EQ(w.row_text(4), "           Printing to LPT1 failed.");
    EXPECT_EQ(w.row_text(6), "          The printer command ended with status 2:");
    EXPECT_EQ(w.row_text(9), "          lp: printer office is offline");
    EXPECT_EQ(w.text(24, 20, 34), " *** Press ENTER to continue ***  ");
}

TEST(PrintRoutineMenu, PrinterCommandsGetTheWholeJob) {
    temp_dir out;
    run_rig t(10, {{"KOV_LPT2", "|cat > '" + out.file("job") + "'"}});
    t.keys("{F1}{Enter}{F2}{Enter}");
    EXPECT_EQ(print_routine_menu(t.s), next_step::same_page);
    // Read as soon as the menu returns, so the run has to wait until the command has finished.
    EXPECT_EQ(read_file(out.file("job")), labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// ---- The marked-names run ----

struct marked_rig : run_rig {
    // Marks are entry slots, added in the given order; a slot may come twice.
    explicit marked_rig(std::vector<int> marks, int entries = 8) : run_rig(entries) {
        for (int m : marks) s.add_mark(m);
    }
};

TEST(PrintMarkedNames, NoMarksRedrawsAtOnce) {
    marked_rig t({});
    EXPECT_EQ(print_marked_names(t.s), next_step::new_drawing);
    EXPECT_TRUE(t.term.waits.empty());
    // Nothing was drawn over the list, so no full redraw is asked for.
    EXPECT_FALSE(t.s.full_redraw_pending);
}

TEST(PrintMarkedNames, OneCopyToAFileAsksNothingMore) {
    // Slot 2 is marked twice and must come out twice, ahead of slot 0.
    marked_rig t({2, 2, 0});
    t.keys("{F3}{OUT}{Enter}1{Enter}");
    EXPECT_EQ(print_marked_names(t.s), next_step::new_drawing);
    EXPECT_EQ(t.term.keys_left(), 0u);
    EXPECT_EQ(t.out(), labels({2, 2, 0}));  // marking order, labels from column 0
    EXPECT_EQ(t.s.mark_count, 0);
    EXPECT_TRUE(t.s.full_redraw_pending);
    const screen_snapshot& q = t.term.last();
    EXPECT_EQ(q.text(16, 10, 30), "Enter name of file or printer ");
    EXPECT_EQ(q.text(18, 10, 32), "How many copies of each label?  ");
    EXPECT_EQ(q.attr(18, 10), t.s.list_colour);
    EXPECT_EQ(t.term.waits[t.term.waits.size() - 2].cursor_column, 42);  // before the reply
    // A named file gets neither blank labels nor an indent, so neither question may appear.
    EXPECT_FALSE(t.saw(20, 10, "How many leading"));
    EXPECT_FALSE(t.saw(17, 10, "How many spaces?"));
}

TEST(PrintMarkedNames, CopiesInARow) {
    marked_rig t({0, 1});
    t.keys("{F3}{OUT}{Enter}3{Enter}");
    print_marked_names(t.s);
    // Copies of one name stay together; the list as a whole is not repeated.
    EXPECT_EQ(t.out(), labels({0, 0, 0, 1, 1, 1}));
}

TEST(PrintMarkedNames, NoCopiesPrintNothingAndANonNumberIsAskedAgain) {
    marked_rig t({0, 1});
    t.keys("{F3}{OUT}{Enter}none{Enter}0{Enter}");
    print_marked_names(t.s);
    EXPECT_EQ(t.term.bells_total, 1);
    EXPECT_EQ(t.out(), "");
    // Zero copies is a valid answer that prints nothing, and the marks are still used up.
    EXPECT_EQ(t.s.mark_count, 0);
}

TEST(PrintMarkedNames, CopiesAndBlankLabelsBeyondTheirLimitsAreAskedAgain) {
    marked_rig t({0});
    // 1000000 copies and 100 blank labels each ring the bell and are asked again; the replies that
    // count are 1 copy, 1 blank label and 0 spaces.
    t.keys("{F2}1000000{Enter}1{Enter}100{Enter}1{Enter}0{Enter}{Enter}");
    print_marked_names(t.s);
    EXPECT_EQ(t.term.bells_total, 2);
    // The blank label is 5 + 4 = 9 line ends, and with 0 spaces there are no sheets and so no form
    // feed.
    EXPECT_EQ(t.lpt2(), crlf(9) + labels({0}));
}

TEST(PrintMarkedNames, TwoCopiesToAPrinterAskNoBlankLabels) {
    marked_rig t({1});
    // With two copies the blank-label question is left out, so the 0 is the answer to the leading
    // spaces.
    t.keys("{F1}2{Enter}0{Enter}{Enter}");
    EXPECT_EQ(print_marked_names(t.s), next_step::new_drawing);
    EXPECT_EQ(t.term.keys_left(), 0u);
    EXPECT_FALSE(t.saw(20, 10, "How many leading"));
    EXPECT_EQ(t.lpt1(), labels({1, 1}));
    const screen_snapshot& prompt = t.term.last();
    EXPECT_EQ(prompt.text(17, 10, 18), "How many spaces? 0");
    EXPECT_EQ(prompt.text(19, 10, 40), "Ensure printer 1 is on and press ENTER. ");
    EXPECT_EQ(prompt.text(20, 10, 36), "If no printer connected, press Esc  ");
    EXPECT_EQ(prompt.row_text(18), "");  // the copies question went with the blanked area
}

TEST(PrintMarkedNames, BlankLabelsThenASheet) {
    marked_rig t({0, 1, 2, 3, 4});
    // Two blank labels and five names fill the sheet of seven, so the fifth name ends with the
    // form feed.
    t.keys("{F2}1{Enter}2{Enter}21{Enter}{Enter}");
    print_marked_names(t.s);
    EXPECT_TRUE(t.saw(20, 10, "How many leading blank labels (no more than 6)?  "));
    std::string expected = crlf(18) + labels({0, 1, 2, 3}, 21);
    write_label(expected, numbered_entry(4), 21);
    EXPECT_EQ(t.lpt2(), expected + "\f");  // the 7th label of the sheet; no closing form feed
}

TEST(PrintMarkedNames, LeadingSpacesAboveTenMeanSheets) {
    // The reply decides the mode: 10 spaces mean labels without sheets, 11 mean sheets, with a
    // form feed after the seventh label and one more for the partly used second sheet.
    for (int spaces : {10, 11}) {
        marked_rig t({0, 1, 2, 3, 4, 5, 6, 7});
        t.keys("{F1}1{Enter}0{Enter}" + std::to_string(spaces) + "{Enter}{Enter}");
        print_marked_names(t.s);
        std::string out = t.lpt1();
        if (spaces == 10) {
            EXPECT_EQ(out, labels({0, 1, 2, 3, 4, 5, 6, 7}, 10));
        } else {
            std::string seventh;
            write_label(seventh, numbered_entry(6), 11);
            EXPECT_EQ(out, labels({0, 1, 2, 3, 4, 5}, 11) + seventh + "\f" + labels({7}, 11) + "\f");
        }
    }
}

TEST(PrintMarkedNames, EveryWayOutEmptiesTheMarks) {
    struct {
        const char* keys;
        // A null means the printer must not have been opened. Any other value is not compared as
        // text; it just says that one blank label is expected.
        const char* written;  // to LPT1
    } cases[] = {
        {"{Enter}", nullptr},                            // not a destination key
        {"{F1}1{Enter}1{Enter}21{Enter}{Esc}", "blank"},  // Esc at the printer-ready prompt
    };
    for (const auto& c : cases) {
        marked_rig t({0, 1});
        t.keys(c.keys);
        EXPECT_EQ(print_marked_names(t.s), next_step::new_drawing) << c.keys;
        EXPECT_EQ(t.term.keys_left(), 0u);
        EXPECT_EQ(t.s.mark_count, 0) << c.keys;
        EXPECT_TRUE(t.s.full_redraw_pending);
        EXPECT_FALSE(t.s.print.output_stream);
        if (c.written) EXPECT_EQ(t.lpt1(), crlf(9));  // the blank label went out before the Esc
        else EXPECT_FALSE(file_exists(t.dir.file("lpt1")));
    }
    marked_rig t({0});
    t.keys("{F3}" + t.dir.path.string() + "{Enter}x");
    print_marked_names(t.s);
    EXPECT_EQ(t.s.mark_count, 0);
    EXPECT_EQ(t.term.last().text(20, 15, 45), " File or subdirectory with that name already ");
    EXPECT_EQ(t.term.last().cursor_column, 55);
}

TEST(PrintMarkedNames, ADeletedEntrysMarkIsNotPrinted) {
    marked_rig t({0, 3, 1});
    // Deleting slot 0 moves Name3 to slot 2 and Name1 to slot 0, and their marks must follow.
    // labels() takes the number in the name, not the slot, hence 3 and 1.
    t.s.remove_entry(0);  // the marks of Name3 and Name1 move down with them
    t.keys("{F3}{OUT}{Enter}1{Enter}");
    print_marked_names(t.s);
    EXPECT_EQ(t.out(), labels({3, 1}));
}

// Where the cursor waits at each question of both dialogues, on either output path.
TEST(PrintDialogues, TheCursorAtEveryQuestion) {
    struct at {
        int row, column;
        const char* text;
        int cursor_row, cursor_column;
    };
    // Menus leave the cursor right behind their last text: 7 + 30 = 37. The file name and
    // leading-space questions leave it one column further on: 10 + 16 + 1 = 27.
    const at routine_menu{16, 7, "  -  make telephone directory ", 16, 37};
    const at destinations{10, 16, " - user-named file or printer  ", 10, 47};
    const at separation{18, 16, "  -  by single tab   ", 18, 37};
    const at pitch{10, 16, "  -  17 (e.g. 8.5 point Line Printer)   ", 10, 56};
    const at prompt{14, 10, "If no printer connected, press Esc  ", 14, 46};
    const at spaces{17, 10, "How many spaces?", 17, 27};
    struct {
        bool marked;
        const char* keys;
        std::vector<at> questions;
    } cases[] = {
        {false, "{F3}{F3}{OUT}{Enter}{F1}",
         {routine_menu, destinations, {12, 10, "Enter name of file or printer ", 12, 41}, separation}},
        {false, "{F5}{F1}{Enter}{F2}", {routine_menu, destinations, prompt, pitch}},
        {false, "{F2}{Enter}5{Enter}{F2}{Enter}", {spaces, prompt}},
        {true, "{F3}{OUT}{Enter}1{Enter}",
         {destinations, {16, 10, "Enter name of file or printer ", 16, 41}, {18, 10, "How many copies of each label?  ", 18, 42}}},
        {true, "{F1}1{Enter}0{Enter}5{Enter}{Enter}",
         {{20, 10, "How many leading blank labels (no more than 6)?  ", 20, 59}, spaces,
          {20, 10, "If no printer connected, press Esc  ", 20, 46}}},
    };
    // Both output paths must place the cursor alike, so the whole table runs once for each.
    for (bool bios : {false, true}) {
        for (const auto& c : cases) {
            marked_rig t({0, 1});
            t.r.con.use_bios_output = bios;
            t.keys(c.keys);
            if (c.marked) print_marked_names(t.s);
            else print_routine_menu(t.s);
            EXPECT_EQ(t.term.keys_left(), 0u) << c.keys;
            for (const at& q : c.questions) {
                // The first matching wait is taken, since typed characters move the cursor on the
                // later ones.
                const screen_snapshot* w = t.first(q.row, q.column, q.text);
                ASSERT_NE(w, nullptr) << bios << " " << c.keys << ": " << q.text;
                EXPECT_EQ(w->cursor_row, q.cursor_row) << bios << " " << c.keys << ": " << q.text;
                EXPECT_EQ(w->cursor_column, q.cursor_column) << bios << " " << c.keys << ": " << q.text;
            }
        }
    }
}

}  // namespace
