/*
 * Checks the printing of one entry, the form feed, the destination menu and the opening of an
 * output, with scripted keys in place of a keyboard. A test sets fields of t.s, calls a function
 * on it, and then reads the printed text, the console cells or the screen snapshot stored at a
 * wait. The line count in t.s.print lives on between calls, which is what makes a page out of
 * separate prints. Keys must be queued before the call that waits for them. list_rig adds two
 * entries and a filled screen, so that tests can compare the cells before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/destinations.h"
#include "output/print_menu.h"
#include "support/output_print_rig.h"

namespace {

// Seven text lines, each indented by six blanks and ended by one, then two empty lines: the nine
// lines that one print adds to the count.
const std::string full_print =
    "      Anna Smith \r\n      1 High St \r\n      Townsville \r\n      Berks \r\n      Kent \r\n"
    "      AB1 2CD \r\n      555 1234 \r\n\r\n\r\n";

// The entries keep the order of adding, so current_entry 0 is Smith and 1 is Lee. The cells are
// saved last, after the screen has been filled.
struct list_rig : print_rig {
    explicit list_rig(environment env = {}) : print_rig(std::move(env)) {
        r.add(make_entry("Smith", "Anna", "1 High St", "Townsville", "Berks", "Kent", "AB1 2CD", "555 1234"));
        r.add(make_entry("Lee", "Bo"));
        for (int row = 0; row <= r.con.screen_rows; ++row) r.con.put_text_at(row, 0, 4, "list row " + std::to_string(row));
        // A position outside the 80 by 25 text area, so a test can tell that the cursor was put
        // back and not just left on the screen.
        r.con.set_cursor(30, 85);
        before = cells();
    }
    std::vector<uint16_t> cells() const {
        std::vector<uint16_t> out;
        for (int row = 0; row < r.con.cell_rows(); ++row)
            for (int col = 0; col < r.con.cell_columns(); ++col) out.push_back(r.con.cell(row, col));
        return out;
    }
    std::vector<uint16_t> before;
};

TEST(QuickPrint, PrintsTheHighlightedEntryOnPrn) {
    list_rig t;
    t.s.current_entry = 0;
    EXPECT_EQ(quick_print(t.s), next_step::same_page);
    EXPECT_EQ(t.prn(), full_print);
    EXPECT_EQ(t.s.print.quick_print_lines, 9);
    EXPECT_EQ(t.cells(), t.before);  // the screen is not touched
    EXPECT_TRUE(t.term.waits.empty());
}

TEST(QuickPrint, SevenPrintsEndWithAFormFeedAndTheCountRestarts) {
    list_rig t;
    t.s.current_entry = 0;
    // Six prints make 54 lines, one short of the 55 that end a page. The seventh reaches 63, so
    // the form feed follows it and the count goes to 0.
    for (int i = 0; i < 6; ++i) quick_print(t.s);
    EXPECT_EQ(t.s.print.quick_print_lines, 54);
    quick_print(t.s);
    EXPECT_EQ(t.s.print.quick_print_lines, 0);
    std::string expected;
    for (int i = 0; i < 7; ++i) expected += full_print;
    EXPECT_EQ(t.prn(), expected + "\f");
}

// The page ends with a form feed once it holds 55 lines or more.
TEST(QuickPrint, TheFormFeedComesAtFiftyFiveLines) {
    struct {
        uint16_t before, after;
        bool form_feed;
    } cases[] = {{45, 54, false}, {46, 0, true}, {47, 0, true}};  // 54, 55 and 56 lines
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + 9);
        list_rig t;
        t.s.current_entry = 0;
        // From zero the count moves in steps of nine, so 46 and 47 are reached only by setting it
        // here. From 46, one print makes 55: form feed, count 0.
        t.s.print.quick_print_lines = c.before;
        quick_print(t.s);
        EXPECT_EQ(t.s.print.quick_print_lines, c.after);
        EXPECT_EQ(t.prn(), full_print + (c.form_feed ? "\f" : ""));
    }
}

TEST(QuickPrint, FormFeedLeavesTheCountAlone) {
    list_rig t;
    t.s.current_entry = 1;  // fields of single blanks are printed too: 9 lines
    for (int i = 0; i < 6; ++i) quick_print(t.s);
    // The paper moves on but the count stays at 54. The next print therefore reaches 63 and sends
    // a second form feed after a single entry.
    EXPECT_EQ(send_form_feed(t.s), next_step::same_page);
    EXPECT_EQ(t.s.print.quick_print_lines, 54);
    quick_print(t.s);
    EXPECT_EQ(t.s.print.quick_print_lines, 0);
    std::string one = "      Bo Lee \r\n       \r\n       \r\n       \r\n       \r\n       \r\n       \r\n\r\n\r\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += one;
    EXPECT_EQ(t.prn(), expected + "\f" + one + "\f");
    EXPECT_EQ(t.cells(), t.before);
}

TEST(QuickPrint, NoPrinterSendsNothing) {
    list_rig t(environment{{"KOV_PRN", ""}});
    t.s.current_entry = 0;
    quick_print(t.s);
    send_form_feed(t.s);
    EXPECT_EQ(t.s.print.quick_print_lines, 0);
    EXPECT_EQ(t.cells(), t.before);
    EXPECT_TRUE(t.term.waits.empty());
}

TEST(QuickPrint, ALongPathLosesItsStartSoThatTheReasonFitsTheSeparatorRow) {
    const std::string path = "/nonexistent/" + std::string(100, 'd') + "/prn.out";
    list_rig t(environment{{"KOV_PRN", path}});
    t.s.current_entry = 0;
    quick_print(t.s);
    const std::string& notice = t.s.separator_notice;
    EXPECT_EQ(notice.size(), 75u);  // with a blank either side, 80 columns less the corners
    EXPECT_EQ(notice.substr(0, 3), "...");
    // The last 35 characters are 8 of file name with its slash, 2 for the colon and blank, and 25
    // of reason. The path alone has 121 characters, so its start has to give way.
    EXPECT_EQ(notice.substr(notice.size() - 35), "/prn.out: No such file or directory");
}

TEST(QuickPrint, ThroughACommandOfTheUsersOwn) {
    temp_dir out;
    // Appending matters: if the entry and the form feed come as separate jobs, a single > would
    // leave just the form feed.
    list_rig t(environment{{"KOV_PRN", "|cat >> '" + out.file("job") + "'"}});
    t.s.current_entry = 0;
    quick_print(t.s);
    send_form_feed(t.s);
    EXPECT_EQ(read_file(out.file("job")), full_print + "\f");
    EXPECT_TRUE(t.term.waits.empty());
}

TEST(QuickPrint, AFailingCommandIsShownOverTheListAndTheListComesBack) {
    list_rig t(environment{{"KOV_PRN", "|exit 3"}});
    t.term.add_keys("{Enter}");
    t.s.current_entry = 0;
    EXPECT_EQ(quick_print(t.s), next_step::same_page);
    ASSERT_EQ(t.term.waits.size(), 1u);
    const screen_snapshot& w = t.wait(0);
    EXPECT_EQ(w.text(0, 0, 10), "list row 0");
    EXPECT_EQ(w.text(4, 10, 26), " Printing to PRN failed.  ");
    EXPECT_EQ(w.attr(4, 10), t.s.message_colour);
    EXPECT_EQ(w.row_text(6), "          The printer command ended with status 3:");
    EXPECT_EQ(w.row_text(7), "            exit 3");
    EXPECT_EQ(w.text(24, 20, 34), " *** Press ENTER to continue ***  ");
    EXPECT_EQ(t.cells(), t.before);
    EXPECT_EQ(t.r.con.cursor_row(), 30);
    EXPECT_EQ(t.r.con.cursor_column(), 85);
    // The failed print still counts its nine lines, unlike a print without a printer.
    EXPECT_EQ(t.s.print.quick_print_lines, 9);
}

TEST(DestinationMenu, TextsAndColours) {
    print_rig t;
    blank_work_area(t.s);
    show_destination_menu(t.s);
    const console& c = t.r.con;
    struct {
        int row, column;
        const char* text;
        int colour;
    } texts[] = {
        {4, 10, "Where do you want to send the output?  ", t.s.highlight_colour},
        {6, 10, " F1 ", t.s.menu_colour},
        {6, 16, " - printer 1 (LPT1:)", t.s.list_colour},
        {8, 10, " F2 ", t.s.menu_colour},
        {8, 16, " - printer 2 (LPT2:)", t.s.list_colour},
        {10, 10, " F3 ", t.s.menu_colour},
        {10, 16, " - user-named file or printer  ", t.s.list_colour},
    };
    for (const auto& x : texts) {
        std::string text = x.text;
        EXPECT_EQ(c.text_at(x.row, x.column, int(text.size())), text);
        for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(c.attr_at(x.row, x.column + int(i)), x.colour) << text;
    }
}

TEST(DestinationMenu, TheChosenKeySetsTheOutput) {
    print_rig t;
    t.term.add_keys("{F1}{F2}{F3}lpt1:{Enter}{Enter}");
    EXPECT_EQ(choose_destination(t.s, 12), scan::f1);
    EXPECT_EQ(t.s.print.output_name, "LPT1");
    EXPECT_TRUE(t.s.print.to_printer);
    EXPECT_EQ(t.s.print.printer_number, 1);
    EXPECT_EQ(choose_destination(t.s, 12), scan::f2);
    EXPECT_EQ(t.s.print.output_name, "LPT2");
    EXPECT_EQ(t.s.print.printer_number, 2);
    EXPECT_EQ(choose_destination(t.s, 16), scan::f3);
    EXPECT_EQ(t.s.print.output_name, "lpt1:");
    EXPECT_FALSE(t.s.print.to_printer);
    // Waits count from 0 over all the calls, one per key: 0 to 2 are F1, F2 and F3, 3 to 6 the
    // characters lpt1, and 7 comes before the colon is typed, so the echo ends at lpt1.
    const screen_snapshot& w = t.wait(7);  // the name typed, before its Enter
    EXPECT_EQ(w.text(16, 10, 35), "Enter name of file or printer  lpt1");
    EXPECT_EQ(w.attr(16, 10), t.s.menu_colour);
    EXPECT_EQ(w.attr(16, 40), 7);  // the blank and the echo keep the cells' colour
    EXPECT_FALSE(choose_destination(t.s, 12).has_value());  // Enter abandons
}

TEST(OpenOutput, ADirectoryCannotBeOpened) {
    for (bool marked_run : {false, true}) {
        print_rig t;
        t.term.add_keys("x");
        t.s.print.output_name = t.dir.path.string();
        // Cleared first so that the true found below can only come from open_output.
        t.s.full_redraw_pending = false;
        int first = marked_run ? 20 : 1;
        EXPECT_FALSE(open_output(t.s, first, first + 1, marked_run));
        const screen_snapshot& w = t.wait(0);
        EXPECT_EQ(w.text(first, 15, 45), " File or subdirectory with that name already ");
        EXPECT_EQ(w.text(first + 1, 15, 45), " exists and cannot be overwritten.           ");
        EXPECT_EQ(w.text(24, 20, 34), " *** Press ENTER to continue ***  ");
        EXPECT_EQ(w.attr(first, 15), t.s.message_colour);
        EXPECT_EQ(w.attr(24, 53), t.s.message_colour);
        // The text starts at column 20 and is 34 wide, which puts the cursor at 54; the extra
        // blank makes it 55.
        EXPECT_EQ(w.cursor_column, marked_run ? 55 : 54);  // the marked-names run adds a blank
        EXPECT_TRUE(t.s.full_redraw_pending);
        EXPECT_FALSE(t.s.print.output_stream);
    }
}

TEST(OpenOutput, ANameOverSixtyThreeCharactersIsRefused) {
    print_rig t;
    t.term.add_keys("x");
    std::string name = t.dir.file(std::string(64, 'n'));
    t.s.print.output_name = name;
    EXPECT_FALSE(open_output(t.s, 1, 2));
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(t.wait(0).text(1, 15, 45), " File or subdirectory with that name already ");

    print_rig u;
    u.s.print.output_name = u.dir.file("n");
    // The limit applies to the whole path: the padding brings it to exactly 63. The directory's
    // name must leave room, as the subtraction is unsigned.
    u.s.print.output_name += std::string(63 - u.s.print.output_name.size(), 'n');
    EXPECT_TRUE(open_output(u.s, 1, 2));  // 63 is fine
    EXPECT_TRUE(close_output(u.s));
    EXPECT_TRUE(file_exists(u.s.print.output_name));
}

TEST(OpenOutput, AnExistingFileIsEmptied) {
    print_rig t;
    t.s.print.output_name = t.dir.file("old.txt");
    write_file(t.s.print.output_name, "old contents");
    ASSERT_TRUE(open_output(t.s, 1, 2));
    EXPECT_TRUE(close_output(t.s));
    EXPECT_EQ(read_file(t.s.print.output_name), "");
}

TEST(OpenOutput, APrinterWithoutDestinationCannotBeOpened) {
    print_rig t(environment{{"KOV_LPT2", ""}});
    t.term.add_keys("x");
    t.s.print.output_name = "LPT2";
    EXPECT_FALSE(open_output(t.s, 1, 2));
    EXPECT_EQ(t.wait(0).text(2, 15, 45), " exists and cannot be overwritten.           ");
}

TEST(PrinterReadyPrompt, TextsAndEsc) {
    print_rig t;
    // Space answers the first prompt and gives true, Esc answers the second and gives false.
    t.term.add_keys("{Space}{Esc}");
    t.s.print.printer_number = 2;
    EXPECT_TRUE(printer_ready_prompt(t.s, 19, 20));
    const screen_snapshot& w = t.wait(0);
    EXPECT_EQ(w.text(19, 10, 40), "Ensure printer 2 is on and press ENTER. ");
    EXPECT_EQ(w.attr(19, 10), t.s.highlight_colour);
    EXPECT_EQ(w.text(20, 10, 36), "If no printer connected, press Esc  ");
    EXPECT_EQ(w.attr(20, 10), t.s.menu_colour);
    EXPECT_EQ(w.cursor_row, 20);
    EXPECT_EQ(w.cursor_column, 46);
    EXPECT_FALSE(printer_ready_prompt(t.s, 19, 20));
}

}  // namespace
