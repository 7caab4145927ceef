/*
 * Drives the list screen with scripted keys on a book built in memory, and compares the screens
 * and the session's fields with what each key should give. A list_rig fills the book with numbered
 * names, and its run() feeds the keys to run_name_list until they run out or the program ends. The
 * terminal keeps a snapshot each time a key is waited for, so waits[i] is the screen after i keys
 * and last() the newest one. After an ending there is no further wait, so those tests read the
 * console itself. Many tests also check redisplay_count, because drawing the list again raises it,
 * a mere page turn does not, and the 30th drawing ends the program with a save.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "book/name_list.h"
#include "support/kov_test.h"

namespace {

// Last names N000, N001, ... with the first name A: "N007 A " on the list.
std::string last_of(int i) {
    // Three digits keep alphabetical and numerical order the same up to N999, beyond the largest
    // book used here.
    char buf[16];
    std::snprintf(buf, sizeof buf, "N%03d", i);
    return buf;
}
// Seven characters for i below 1000, which is why the tests read seven cells at a name's position.
// The blank after each part is the one that ends the field.
std::string shown(int i) { return last_of(i) + " A "; }

// One key for each step, so downs(n) also moves the index of the next snapshot on by n.
std::string downs(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "{Down}";
    return keys;
}

// The names are added in order, so entry i stands in slot i until a sort or a deletion, and a test
// can work out slot, page and row from the number in the name.
struct list_rig : test_rig {
    list_rig(int entries, int rows = 25, int columns = 80, environment env = {})
        : test_rig(rows, columns, true, std::move(env)) {
        // dir is declared last in the struct but is ready here, because the constructor's body
        // runs after all members are initialised.
        s.name_data_file(dir.file("book.dat"));
        for (int i = 0; i < entries; ++i) add(make_entry(last_of(i), "A"));
    }
    // Runs the list screen on the keys until they run out (true) or the program ends (false).
    bool run(const std::string& keys) {
        // The call can be repeated on one rig: the new keys are added to the script and the list
        // screen starts afresh, while the book and the session's fields stay as the last run left
        // them.
        term.add_keys(keys);
        return !run_until_exit([&] { run_name_list(s); });
    }
    int park_row() const { return con.screen_rows + 1; }
    temp_dir dir;
};

// How many name positions of the page (rows 1..npc, columns 1 and 1 + W/2) are highlighted.
int highlights(const list_rig& r, const screen_snapshot& w) {
    // Only the first cell of each position is looked at, so a highlight that covers a whole name
    // counts once. The right column starts at 1 + 80 / 2 = 41, or at 67 on 132 columns.
    int n = 0;
    for (int row = 1; row <= r.s.names_per_column; ++row)
        for (int col : {1, 1 + r.con.screen_columns / 2})
            if (w.attr(row, col) == r.s.highlight_colour) ++n;
    return n;
}

// Column 133 lies outside even the widest screen used here, whose columns run from 0 to 131, so a
// parked cursor is off the screen.
void expect_parked(const list_rig& r, const screen_snapshot& w) {
    EXPECT_EQ(w.cursor_row, r.park_row());
    EXPECT_EQ(w.cursor_column, 133);
}

// With 41 entries the first page is full and is not the last one, so row 21 must stay blank
// instead of showing the end-of-list notice.
TEST(NameList, LayoutOf80By25) {
    list_rig r(41);
    ASSERT_TRUE(r.run(""));
    const auto& w = r.term.last();
    const std::string header = r.s.data_file_name.shown + " has 41 entries ";
    EXPECT_EQ(w.text(0, 0, int(header.size())), header);
    EXPECT_EQ(w.attr(0, 0), 15);
    EXPECT_EQ(w.attr(0, int(header.size()) - 1), 15);
    for (int i = 0; i < 40; ++i) {
        // Names run down the left column first and then down the right one: entry 25 gives 1 + 25
        // % 20 = 6, so it stands on row 6 at column 41.
        int row = 1 + i % 20, col = i < 20 ? 1 : 41;
        SCOPED_TRACE(i);
        EXPECT_EQ(w.text(row, col, 7), shown(i));
        EXPECT_EQ(w.attr(row, col), i == 0 ? r.s.highlight_colour : r.s.list_colour);
        // The cell before a name stays blank for the triangle that F3 puts there.
        EXPECT_EQ(w.char_at(row, col - 1), ' ');
    }
    // The window is blank in the list colour around the names, row 21 included.
    EXPECT_EQ(w.attr(1, 0), r.s.list_colour);
    EXPECT_EQ(w.attr(1, 79), r.s.list_colour);
    EXPECT_EQ(w.text(21, 0, 80), std::string(80, ' '));
    EXPECT_EQ(w.attr(21, 30), r.s.list_colour);
    // Separator from column 1 to 77.
    EXPECT_EQ(w.char_at(22, 0), ' ');
    EXPECT_EQ(w.char_at(22, 78), ' ');
    for (int c = 1; c <= 77; ++c) {
        EXPECT_EQ(w.char_at(22, c), 205) << c;
        EXPECT_EQ(w.attr(22, c), 15) << c;
    }
    const std::string foot1 =
        "KOV 5.0        Use cursor arrows to move around screen list.                 ";
    const std::string foot2 =
        " Press Enter to display highlighted name in full.          Press F1 for help.";
    EXPECT_EQ(w.text(23, 1, 77), foot1);
    EXPECT_EQ(w.text(24, 1, 77), foot2);
    for (int c = 1; c <= 77; ++c) {
        EXPECT_EQ(w.attr(23, c), r.s.menu_colour) << c;
        EXPECT_EQ(w.attr(24, c), r.s.menu_colour) << c;
    }
    // The footer's colour covers columns 1 to 77 only; the cells on either side keep attribute 7.
    EXPECT_EQ(w.attr(23, 0), 7);
    EXPECT_EQ(w.attr(24, 78), 7);
    expect_parked(r, w);
    // The first drawing counts too, so the counter stands at 1 before any key has acted.
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_FALSE(r.s.full_redraw_pending);
}

// A page holds 2 * 20 = 40 names, so N040 stands alone on the second page, which is page_number 1
// because pages count from 0. The places of the old names must be blank again.
TEST(NameList, FortyOneEntriesMakeTwoPages) {
    list_rig r(41);
    ASSERT_TRUE(r.run("{PgDn}"));
    const auto& first = r.term.waits[0];
    EXPECT_EQ(first.text(21, 30, 19), std::string(19, ' '));
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(1, 1, 7), shown(40));
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(w.text(2, 1, 7), std::string(7, ' '));
    EXPECT_EQ(w.text(1, 41, 7), std::string(7, ' '));
    EXPECT_EQ(w.text(21, 30, 19), "*** End of list ***");
    EXPECT_EQ(w.attr(21, 30), r.s.message_colour);
    EXPECT_EQ(w.text(0, 0, 8), r.s.data_file_name.shown.substr(0, 8));  // the frame stays
    EXPECT_EQ(w.char_at(22, 1), 205);
    EXPECT_EQ(r.s.page_number, 1);
    EXPECT_EQ(r.s.highlighted_entry, 40);
    EXPECT_EQ(r.s.redisplay_count, 1);  // a page turn is no drawing
    expect_parked(r, w);
    EXPECT_EQ(r.term.bells_total, 0);
}

// Forty names fill the page exactly and must not give an empty second page. PgDn on the last page
// rings and draws the list again from the start, which takes the highlight from slot 1 back to
// slot 0 and raises the counter to 2.
TEST(NameList, FortyEntriesAreOnePageAndPgDnRingsAndDrawsAgain) {
    list_rig r(40);
    ASSERT_TRUE(r.run("{Down}{PgDn}"));
    ASSERT_EQ(r.term.waits.size(), 3u);
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(20, 41, 7), shown(39));
    EXPECT_EQ(w.text(21, 30, 19), "*** End of list ***");
    EXPECT_EQ(w.bells, 1);
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(w.attr(2, 1), r.s.list_colour);
    EXPECT_EQ(r.s.redisplay_count, 2);
    EXPECT_EQ(r.s.page_number, 0);
}

// A move that finds no name changes nothing. With 25 entries Right goes from slot 4 to 4 + 20 =
// 24, but from slot 5 it would need slot 25 and stays. Down goes on from the bottom of the left
// column to the top of the right one, whereas Up does not go back, and Down at the bottom of the
// right column does not turn the page.
TEST(NameList, CursorKeys) {
    struct {
        const char* what;
        int entries;
        std::string keys;
        // On this screen slot = 40 * page + (20 in the right column) + row - 1. Down on the second
        // page gives 40 + 0 + 2 - 1 = 41.
        int slot, row, column;
    } cases[] = {
        {"start", 5, "", 0, 1, 1},
        {"down", 5, "{Down}", 1, 2, 1},
        {"down on the last entry", 3, "{Down}{Down}{Down}", 2, 3, 1},
        {"down on the last of exactly 20", 20, downs(20), 19, 20, 1},
        {"up on row 1", 5, "{Up}", 0, 1, 1},
        {"up", 5, "{Down}{Down}{Up}", 1, 2, 1},
        {"left in the left column", 30, "{Left}", 0, 1, 1},
        {"right", 25, "{Down}{Down}{Down}{Down}{Right}", 24, 5, 41},
        {"right with no name there", 25, "{Down}{Down}{Down}{Down}{Down}{Right}", 5, 6, 1},
        {"left from the right column", 30, "{Down}{Right}{Left}", 1, 2, 1},
        {"right in the right column", 45, "{Right}{Right}", 20, 1, 41},
        {"down at the bottom of the left column", 30, downs(20), 20, 1, 41},
        {"up at the top of the right column", 30, downs(20) + "{Up}", 20, 1, 41},
        {"down in the right column", 30, downs(21), 21, 2, 41},
        {"down at the bottom of the right column", 45, "{Right}" + downs(20), 39, 20, 41},
        {"down on page 2", 45, "{PgDn}{Down}", 41, 2, 1},
        {"right on page 2 with no name there", 45, "{PgDn}{Right}", 40, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        list_rig r(c.entries);
        ASSERT_TRUE(r.run(c.keys));
        EXPECT_EQ(r.s.highlighted_entry, c.slot);
        EXPECT_EQ(r.s.highlight_row, c.row);
        EXPECT_EQ(r.s.highlight_column, c.column);
        const auto& w = r.term.last();
        EXPECT_EQ(w.text(c.row, c.column, 7), shown(c.slot));
        EXPECT_EQ(w.attr(c.row, c.column), r.s.highlight_colour);
        // Exactly one highlight also shows that the name just left went back to the list colour.
        EXPECT_EQ(highlights(r, w), 1);
        expect_parked(r, w);
    }
}

// An entry may be marked more than once: the third and the fourth F3 both act on slot 2, and
// mark_list keeps both.
TEST(NameList, MarkTwiceAndOnTheLastEntry) {
    list_rig r(3);
    ASSERT_TRUE(r.run("{F3}{F3}{F3}{F3}"));
    // F3 moves down as Down does; on the last entry it marks and stays.
    ASSERT_EQ(r.s.mark_count, 4);
    EXPECT_EQ(std::vector<int16_t>(r.s.mark_list.begin(), r.s.mark_list.begin() + 4),
              (std::vector<int16_t>{0, 1, 2, 2}));
    const auto& w = r.term.last();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(w.char_at(row, 0), 16) << row;
        EXPECT_EQ(w.attr(row, 0), 15) << row;
    }
    EXPECT_EQ(w.char_at(4, 0), ' ');
    EXPECT_EQ(r.s.highlighted_entry, 2);
    EXPECT_EQ(w.attr(3, 1), r.s.highlight_colour);
    EXPECT_EQ(highlights(r, w), 1);
    EXPECT_TRUE(r.s.full_redraw_pending);
    // No move on the last entry, so the cursor stays on the triangle.
    EXPECT_EQ(w.cursor_row, 3);
    EXPECT_EQ(w.cursor_column, 0);
    // After two F3 the highlight has still moved each time, so there the cursor is parked as
    // usual.
    expect_parked(r, r.term.waits[2]);
}

// Nineteen Downs reach slot 19 on row 20, the bottom of the left column. F3 marks it and moves on
// to slot 20 at the top of the right column; waits[20] is the screen after these 20 keys.
TEST(NameList, MarkJumpsToTheRightColumnAndTheTrianglesGoAtTheNextDrawing) {
    list_rig r(30);
    ASSERT_TRUE(r.run(downs(19) + "{F3}{Home}"));
    const auto& marked = r.term.waits[20];
    EXPECT_EQ(marked.char_at(20, 0), 16);
    EXPECT_EQ(marked.attr(1, 41), r.s.highlight_colour);
    EXPECT_EQ(r.s.mark_list[0], 19);
    const auto& w = r.term.last();
    EXPECT_EQ(w.char_at(20, 0), ' ');
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(r.s.mark_count, 1);  // marks outlive drawings
}

TEST(NameList, MarkWithAFullListRingsAndMarksNothing) {
    list_rig r(3);
    // Marks may repeat, so the list can be filled with slot 0 alone, however few entries the book
    // has.
    for (int i = 0; i < MAX_MARKS; ++i) r.s.add_mark(0);
    ASSERT_TRUE(r.run("{F3}"));
    const auto& w = r.term.last();
    EXPECT_EQ(w.bells, 1);
    EXPECT_EQ(r.s.mark_count, MAX_MARKS);
    EXPECT_EQ(w.char_at(1, 0), ' ');
    EXPECT_EQ(r.s.highlighted_entry, 0);
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    expect_parked(r, w);
}

// The third page starts at slot 80. Going there by PgDn leaves the counter at 1, while Home draws
// the list again and makes it 2. Home must also take away the end-of-list notice, since the first
// of three pages is not the last.
TEST(NameList, HomeFromPageThreeDrawsTheFirstPageAgain) {
    list_rig r(100);
    ASSERT_TRUE(r.run("{PgDn}{PgDn}{Down}{Home}"));
    const auto& page3 = r.term.waits[3];
    EXPECT_EQ(page3.text(1, 1, 7), shown(80));
    EXPECT_EQ(page3.text(2, 1, 7), shown(81));
    EXPECT_EQ(page3.attr(2, 1), r.s.highlight_colour);
    EXPECT_EQ(page3.text(21, 30, 19), "*** End of list ***");
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(1, 1, 7), shown(0));
    EXPECT_EQ(w.text(20, 41, 7), shown(39));
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(highlights(r, w), 1);
    EXPECT_EQ(w.text(21, 30, 19), std::string(19, ' '));
    EXPECT_EQ(w.char_at(22, 1), 205);  // the frame was not cleared
    EXPECT_EQ(r.s.page_number, 0);
    EXPECT_EQ(r.s.highlighted_entry, 0);
    EXPECT_EQ(r.s.redisplay_count, 2);
}

// The first drawing and 29 Homes make 30. The 30th does not show the list but ends the program, so
// there are 29 waits, one at the start and one after each of the first 28 Homes, and the Down is
// never read.
TEST(NameList, ThirtiethDrawingIsTheSafetySave) {
    list_rig r(5);
    std::string keys;
    for (int i = 0; i < 29; ++i) keys += "{Home}";
    EXPECT_FALSE(r.run(keys + "{Down}"));
    EXPECT_EQ(r.term.waits.size(), 29u);
    EXPECT_TRUE(r.s.safety_save_requested);
    EXPECT_EQ(r.s.redisplay_count, 30);
    EXPECT_EQ(r.term.keys_left(), 1u);
    // Nothing of the list: the cleared screen with the notice.
    EXPECT_EQ(r.con.text_at(1, 10, 37), " Security measure - work being saved ");
    EXPECT_EQ(r.con.text_at(0, 0, 8), std::string(8, ' '));
    EXPECT_EQ(r.con.char_at(22, 1), ' ');
}

// One Home fewer gives 29 drawings, the last count at which the list still appears.
TEST(NameList, TwentyEightHomesStillDraw) {
    list_rig r(5);
    std::string keys;
    for (int i = 0; i < 28; ++i) keys += "{Home}";
    EXPECT_TRUE(r.run(keys));
    EXPECT_FALSE(r.s.safety_save_requested);
    EXPECT_EQ(r.s.redisplay_count, 29);
    EXPECT_EQ(r.term.last().text(1, 1, 7), shown(0));
}

// The footer keeps its 80-column layout and is centred: (132 - 80) / 2 = 26 columns further right,
// so it starts at 27 instead of 1 and the end-of-list notice at 56 instead of 30. The separator
// grows with the screen and ends at 132 - 3 = 129.
TEST(NameList, WideScreenOf132Columns) {
    list_rig r(50, 25, 132);
    ASSERT_TRUE(r.run("{Right}{PgDn}"));
    const auto& w0 = r.term.waits[1];
    EXPECT_EQ(w0.text(1, 67, 7), shown(20));
    EXPECT_EQ(w0.attr(1, 67), r.s.highlight_colour);
    EXPECT_EQ(w0.text(23, 27, 7), "KOV 5.0");
    EXPECT_EQ(w0.attr(23, 27), r.s.menu_colour);
    EXPECT_EQ(w0.attr(23, 26), 7);
    EXPECT_EQ(w0.text(24, 27, 18), " Press Enter to di");
    EXPECT_EQ(w0.char_at(22, 129), 205);
    EXPECT_EQ(w0.char_at(22, 130), ' ');
    EXPECT_EQ(w0.attr(1, 131), r.s.list_colour);
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(21, 56, 19), "*** End of list ***");
    EXPECT_EQ(w.text(10, 1, 7), shown(49));
    expect_parked(r, w);
}

// Five rows are not for names: the header, the notice row, the separator and two footer rows. That
// leaves 43 - 5 = 38 names in a column and 76 on a page, so the second page holds slots 76 to 79
// and N079 stands on row 4.
TEST(NameList, TallScreenOf43Lines) {
    list_rig r(80, 43, 80);
    ASSERT_TRUE(r.run("{PgDn}"));
    EXPECT_EQ(r.s.names_per_column, 38);
    EXPECT_EQ(r.s.names_per_page, 76);
    const auto& w0 = r.term.waits[0];
    EXPECT_EQ(w0.text(38, 1, 7), shown(37));
    EXPECT_EQ(w0.text(1, 41, 7), shown(38));
    EXPECT_EQ(w0.text(38, 41, 7), shown(75));
    EXPECT_EQ(w0.char_at(40, 1), 205);
    EXPECT_EQ(w0.text(41, 1, 7), "KOV 5.0");
    EXPECT_EQ(w0.text(42, 1, 6), " Press");
    EXPECT_EQ(w0.attr(39, 30), r.s.list_colour);
    // Rows run from 0 to 42, so row 43 is just below the screen.
    EXPECT_EQ(w0.cursor_row, 43);
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(4, 1, 7), shown(79));
    EXPECT_EQ(w.text(39, 30, 19), "*** End of list ***");
}

TEST(NameList, ATerminalNarrowerThan80ColumnsStillGetsThe80ColumnScreen) {
    // The terminal shows a notice until it is enlarged; the list is laid out for 80 columns.
    list_rig r(3, 25, 70);
    ASSERT_TRUE(r.run(""));
    const auto& w = r.term.last();
    EXPECT_EQ(w.columns, 80);
    EXPECT_EQ(w.text(23, 1, 7), "KOV 5.0");
    EXPECT_EQ(w.text(24, 1, 6), " Press");
    // Three entries fit on one page, so the notice is there from the first drawing.
    EXPECT_EQ(w.text(21, 30, 19), "*** End of list ***");
}

// waits[1] is the list before F1, waits[2] the open box, and the x closes it. Every cell must then
// be as before, because the box covers part of the names, the notice row and the highlight's
// surroundings.
TEST(NameList, HelpBoxAndBack) {
    list_rig r(5);
    ASSERT_TRUE(r.run("{Down}{F1}x"));
    const auto& before = r.term.waits[1];
    const auto& help = r.term.waits[2];
    EXPECT_EQ(help.char_at(3, 10), 218);
    EXPECT_EQ(help.char_at(3, 65), 191);
    EXPECT_EQ(help.char_at(21, 10), 192);
    EXPECT_EQ(help.char_at(21, 65), 217);
    EXPECT_EQ(help.attr(3, 10), 15);
    EXPECT_EQ(help.attr(5, 30), r.s.menu_colour);
    EXPECT_EQ(help.text(4, 13, 43), "p     - quick print-out of highlighted name");
    EXPECT_EQ(help.text(12, 13, 45), "F8    - make dBase text file delimited with ~");
    EXPECT_EQ(help.text(19, 13, 21), "Esc   - end programme");
    EXPECT_EQ(help.attr(19, 13), r.s.menu_colour);
    EXPECT_EQ(help.text(20, 21, 33), "*** Press any key to continue ***");
    EXPECT_EQ(help.attr(20, 21), r.s.highlight_colour);
    EXPECT_EQ(help.text(20, 11, 10), std::string(10, ' '));
    // Row 29 is below the 25 rows of this screen, so the cursor does not show in the box.
    EXPECT_EQ(help.cursor_row, 29);
    EXPECT_EQ(help.cursor_column, 0);
    const auto& after = r.term.last();
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(r.s.highlighted_entry, 1);
}

// The keys run out while the box is open, so last() is the box itself. Its 16 lines fill rows 4 to
// 19, which leaves row 20 for the prompt and row 21 for the bottom edge.
TEST(NameList, HelpTexts) {
    list_rig r(1);
    ASSERT_TRUE(r.run("{F1}"));
    const char* lines[] = {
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
    const auto& w = r.term.last();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w.text(4 + i, 13, int(std::string(lines[i]).size())), lines[i]);
}

// Down comes first so that the highlight is off its starting place; a key that wrongly acted as
// Home would then show. PgUp belongs here only because this is the first page, and Shift+F1 must
// not open the help box.
TEST(NameList, OtherKeysAreIgnored) {
    list_rig r(45);
    ASSERT_TRUE(r.run("{Down}{PgUp}{End}x{F9}{F10}{C-c}{S-F1}"));
    const auto& start = r.term.waits[1];
    for (size_t i = 2; i < r.term.waits.size(); ++i) EXPECT_EQ(r.term.waits[i].cells, start.cells) << i;
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_EQ(r.s.highlighted_entry, 1);
}

TEST(NameList, EscClearsTheScreenAndEnds) {
    list_rig r(5);
    EXPECT_FALSE(r.run("{Down}{Esc}"));
    EXPECT_EQ(r.term.waits.size(), 2u);
    // No key is waited for after Esc, so the cleared screen is in no snapshot and is read from the
    // console.
    EXPECT_EQ(r.con.text_at(0, 0, 4), "    ");
    EXPECT_EQ(r.con.text_at(1, 1, 7), std::string(7, ' '));
    EXPECT_EQ(r.con.attr_at(1, 1), 7);
}

TEST(NameList, OneEntryCommandsGetTheHighlightedSlot) {
    // P and p are one key; the slot handed over is the highlighted one.
    for (const char* keys : {"{Down}{Down}p", "{Down}{Down}P"}) {
        list_rig r(5);
        // What the print itself does is left open here; only the slot handed to it counts, and two
        // Downs make that slot 2.
        r.run(keys);
        EXPECT_EQ(r.s.current_entry, 2) << keys;
    }
}

// The entry after the deleted one moves up, so N002 now stands in slot 1 on row 2. The highlight
// goes back to the first name and the header shows the new count.
TEST(NameList, DeleteDrawsTheListAgainWithoutTheEntry) {
    list_rig r(3);
    ASSERT_TRUE(r.run("{Down}{Del}"));
    const auto& w = r.term.last();
    EXPECT_EQ(r.s.entry_count, 2);
    EXPECT_EQ(w.text(1, 1, 7), shown(0));
    EXPECT_EQ(w.text(2, 1, 7), shown(2));
    EXPECT_EQ(w.text(0, 0, int(r.s.data_file_name.shown.size()) + 15), r.s.data_file_name.shown + " has 2 entries ");
    EXPECT_EQ(w.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(r.s.redisplay_count, 2);
}

// With no entry left the notice takes the place of the list. It is 42 characters wide from column
// 12, so column 53 is its last cell, and the cursor waits at 55 beside the lower line instead of
// being parked.
TEST(NameList, DeletingTheLastEntryShowsTheNotice) {
    list_rig r(1);
    EXPECT_FALSE(r.run("{Del}{Esc}"));
    const auto& w = r.term.waits[1];
    EXPECT_EQ(w.text(10, 12, 42), "       All entries have been deleted      ");
    EXPECT_EQ(w.text(11, 12, 42), " -  press Ins to add name, Esc to end job ");
    EXPECT_EQ(w.attr(10, 12), r.s.message_colour);
    EXPECT_EQ(w.attr(11, 53), r.s.message_colour);
    EXPECT_EQ(w.cursor_row, 11);
    EXPECT_EQ(w.cursor_column, 55);
    EXPECT_EQ(w.text(22, 1, 3), "   ");  // nothing else is drawn
}

// A book that is empty from the start goes straight to the notice. There any key but Ins ends the
// program, not only the Esc that the text names.
TEST(NameList, AnyKeyAtTheNoticeEnds) {
    list_rig r(0);
    EXPECT_FALSE(r.run("x"));
    EXPECT_EQ(r.term.waits.size(), 1u);
    EXPECT_EQ(r.term.waits[0].text(10, 12, 42), "       All entries have been deleted      ");
}

// The keys run out inside the add command, so run() returns true: the program has not ended.
TEST(NameList, InsAtTheNoticeAddsEntries) {
    list_rig r(0);
    ASSERT_TRUE(r.run("{Ins}"));
    EXPECT_EQ(r.s.redisplay_count, 2);  // the drawing and the add command
    EXPECT_NE(r.term.last().text(10, 12, 42), "       All entries have been deleted      ");
}

// The names, the post codes and the order of adding all differ, so each sort has an order of its
// own: Adams, Miller, Zander by name and 1000, 2000, 3000 by code. Either sort puts the highlight
// back on row 1.
TEST(NameList, SortKeysRedrawTheWholeScreenInOrder) {
    list_rig r(0);
    r.add(make_entry("Zander", "Ann", "", "", "", "", "1000"));
    r.add(make_entry("Adams", "Bob", "", "", "", "", "3000"));
    r.add(make_entry("Miller", "Cy", "", "", "", "", "2000"));
    ASSERT_TRUE(r.run("{Down}{F5}{Down}{F6}"));
    const auto& by_name = r.term.waits[2];
    EXPECT_EQ(by_name.text(1, 1, 10), "Adams Bob ");
    EXPECT_EQ(by_name.text(2, 1, 10), "Miller Cy ");
    EXPECT_EQ(by_name.text(3, 1, 11), "Zander Ann ");
    EXPECT_EQ(by_name.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(by_name.char_at(22, 1), 205);
    const auto& by_code = r.term.last();
    EXPECT_EQ(by_code.text(1, 1, 11), "Zander Ann ");
    EXPECT_EQ(by_code.text(2, 1, 10), "Miller Cy ");
    EXPECT_EQ(by_code.text(3, 1, 10), "Adams Bob ");
    EXPECT_EQ(r.s.redisplay_count, 3);
    EXPECT_FALSE(r.s.full_redraw_pending);
}

// Every sort draws the list again, even when the order was already right. With the first drawing,
// the 29th sort reaches 30 and ends the program; the other 11 keys are not read.
TEST(NameList, SortsCountAsDrawingsUpToTheSafetySave) {
    list_rig r(5);
    std::string keys;
    for (int i = 0; i < 40; ++i) keys += i % 2 ? "{F5}" : "{F6}";
    EXPECT_FALSE(r.run(keys));
    EXPECT_EQ(r.s.redisplay_count, 30);
    EXPECT_TRUE(r.s.safety_save_requested);
}

}  // namespace

namespace {

// These commands cover the list and then put it back instead of drawing it, so the counter stays
// at 1. Nine F2 are needed because the edit goes through nine fields.
TEST(NameList, EnterAndTabComeBackToTheSamePage) {
    struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"Enter", "{Down}{Enter}x"},
        {"Tab keeping every field", "{Down}{Tab}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F2}"},
        {"F1", "{Down}{F1}x"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        list_rig r(45);
        ASSERT_TRUE(r.run(c.keys));
        const auto& before = r.term.waits[1];
        const auto& after = r.term.last();
        EXPECT_EQ(after.cells, before.cells);
        // Enter and Tab work on one entry and set current_entry to the highlighted slot; help has
        // no entry to work on, so the check leaves it out.
        if (std::string(c.what) != "F1") {
            expect_parked(r, after);
            EXPECT_EQ(r.s.current_entry, 1);
        }
        EXPECT_EQ(r.s.highlighted_entry, 1);
        EXPECT_EQ(r.s.redisplay_count, 1);
    }
}

TEST(NameList, FinishedPrintRunRestoresTheSamePage) {
    // Declared before the rig, so this directory is removed after the rig is gone and the
    // printer's file has a place throughout the run.
    temp_dir printers;
    list_rig r(45, 25, 80, {{"KOV_LPT1", printers.file("lpt1")}});
    ASSERT_TRUE(r.run("{Down}{F2}{F1}{Enter}{F1}{Space}"));
    EXPECT_NE(read_file(printers.file("lpt1")), "");
    const auto& before = r.term.waits[1];
    const auto& after = r.term.last();
    EXPECT_EQ(after.cells, before.cells);
    expect_parked(r, after);
    // The saved page comes back without counting as a drawing, but the flag stays set, so the next
    // drawing is still due to be a full one.
    EXPECT_TRUE(r.s.full_redraw_pending);
    EXPECT_EQ(r.s.highlighted_entry, 1);
    EXPECT_EQ(r.s.redisplay_count, 1);
}

// Unlike a finished print run, Esc in the menu draws the list anew: it starts again at the first
// page, although the second was showing, and the counter goes up.
TEST(NameList, AbandonedPrintMenuDrawsTheListAgain) {
    list_rig r(45);
    ASSERT_TRUE(r.run("{PgDn}{F2}{Esc}"));
    EXPECT_EQ(r.s.redisplay_count, 2);
    EXPECT_EQ(r.s.page_number, 0);
    EXPECT_EQ(r.term.last().text(1, 1, 7), shown(0));
    expect_parked(r, r.term.last());
}

}  // namespace

namespace {

// The cells of a screen, for "the list as it was".
std::vector<uint16_t> cells_of(const screen_snapshot& w) { return w.cells; }

// 240 entries make six pages, the last one starting at slot 200. After five PgDn, the first PgUp
// shows slots 160 to 199; Down and four more PgUp reach the first page at waits[11], and the sixth
// PgUp has nowhere to go.
TEST(NameList, PgUpShowsThePageBeforeWithoutADrawing) {
    list_rig r(240);
    ASSERT_TRUE(r.run("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgUp}{Down}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgDn}"));
    const auto& last_page = r.term.waits[5];
    EXPECT_EQ(last_page.text(1, 1, 7), shown(200));
    EXPECT_EQ(last_page.text(21, 30, 19), "*** End of list ***");
    const auto& back = r.term.waits[6];
    EXPECT_EQ(back.text(1, 1, 7), shown(160));
    EXPECT_EQ(back.text(20, 41, 7), shown(199));
    EXPECT_EQ(back.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(highlights(r, back), 1);
    EXPECT_EQ(back.text(21, 30, 19), std::string(19, ' '));  // no longer the last page
    EXPECT_EQ(back.char_at(22, 1), 205);
    expect_parked(r, back);
    // Back to the first page; PgUp there does nothing.
    const auto& first = r.term.waits[11];
    EXPECT_EQ(first.text(1, 1, 7), shown(0));
    EXPECT_EQ(first.attr(1, 1), r.s.highlight_colour);
    EXPECT_EQ(cells_of(r.term.waits[12]), cells_of(first));
    EXPECT_EQ(r.term.waits[12].bells, 0);
    // PgDn after going back goes on to the next page, without the bell of the last one.
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(1, 1, 7), shown(40));
    EXPECT_EQ(w.bells, 0);
    EXPECT_EQ(r.s.page_number, 1);
    EXPECT_EQ(r.s.redisplay_count, 1);
}

// The text has to stand in the name as typed: N012 does not contain n12, so the first match after
// slot 0 is N120, on row 1 of its page. The second search starts after slot 120 and finds N121.
TEST(NameList, FindShowsThePageOfTheNameWithItHighlighted) {
    list_rig r(240);
    ASSERT_TRUE(r.run("/n12{Enter}/{Enter}"));
    ASSERT_EQ(r.term.waits.size(), 8u);
    // The prompt stands on the separator row; the footer stays.
    const auto& typing = r.term.waits[4];
    // The prompt takes columns 1 to 7, so the typed letters start at column 8 and the cursor
    // stands at 11 after three of them.
    EXPECT_EQ(typing.text(22, 1, 10), " Find: n12");
    EXPECT_EQ(typing.attr(22, 1), r.s.menu_colour);
    EXPECT_EQ(typing.attr(22, 8), 15);
    EXPECT_EQ(typing.text(22, 11, 5), "     ");
    EXPECT_EQ(typing.cursor_row, 22);
    EXPECT_EQ(typing.cursor_column, 11);
    EXPECT_EQ(typing.text(23, 1, 7), "KOV 5.0");
    EXPECT_EQ(typing.text(24, 1, 6), " Press");
    EXPECT_EQ(typing.text(1, 1, 7), shown(0));

    const auto& found = r.term.waits[5];
    EXPECT_EQ(found.text(1, 1, 7), shown(120));
    EXPECT_EQ(found.attr(1, 1), r.s.highlight_colour);  // N120
    EXPECT_EQ(highlights(r, found), 1);
    EXPECT_EQ(found.char_at(22, 1), 205);
    EXPECT_EQ(found.char_at(22, 77), 205);
    EXPECT_EQ(found.char_at(22, 78), ' ');
    expect_parked(r, found);

    // "/" and Enter alone: the next with the same text, on the same page.
    const auto& again = r.term.waits[7];
    EXPECT_EQ(r.s.highlighted_entry, 121);
    EXPECT_EQ(again.attr(2, 1), r.s.highlight_colour);
    EXPECT_EQ(highlights(r, again), 1);
    EXPECT_EQ(again.char_at(22, 8), 205);
    expect_parked(r, again);
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_EQ(r.term.bells_total, 0);
}

// The search starts at slot 200 and finds nothing up to the end, since N203 does not contain N03.
// It goes on from the start to N030, which is 10 places down the right column, on row 1 + 10 = 11.
TEST(NameList, FindWrapsAndLandsInTheRightColumn) {
    list_rig r(240);
    ASSERT_TRUE(r.run("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}/N03{Enter}{Down}"));
    const auto& w = r.term.waits[r.term.waits.size() - 2];
    EXPECT_EQ(r.s.page_number, 0);
    EXPECT_EQ(w.text(11, 41, 7), shown(30));
    EXPECT_EQ(w.attr(11, 41), r.s.highlight_colour);
    EXPECT_EQ(highlights(r, w), 1);
    EXPECT_EQ(w.text(21, 30, 19), std::string(19, ' '));
    // Down goes on from the found name.
    EXPECT_EQ(r.s.highlighted_entry, 31);
    EXPECT_EQ(r.s.redisplay_count, 1);
}

// Only a text that is looked for and not found rings. Esc, or Enter on an empty line with no
// earlier text to repeat, just puts the separator back; the highlight stays on slot 41 in every
// case.
TEST(NameList, FindWithoutAMatchRingsAndEscOrNothingGivesTheListBack) {
    for (std::string keys : {"/Zander{Enter}", "/abc{Esc}", "/{Enter}", "/ab{BS}{BS}{Enter}"}) {
        SCOPED_TRACE(keys);
        list_rig r(240);
        ASSERT_TRUE(r.run("{PgDn}{Down}" + keys));
        const auto& before = r.term.waits[2];
        const auto& w = r.term.last();
        EXPECT_EQ(cells_of(w), cells_of(before));
        EXPECT_EQ(w.bells, keys == "/Zander{Enter}" ? 1 : 0);
        EXPECT_EQ(r.s.highlighted_entry, 41);
        expect_parked(r, w);
    }
}

// The stored bytes \x9A and \x89 are ü and ë. ZOE matches the first name once case and accent are
// dropped, and the ü typed as two UTF-8 bytes must match the single stored byte.
TEST(NameList, FindComparesWithoutCaseOrAccentsAndKeepsTheLengthToTheRow) {
    list_rig r(3);
    r.s.entry_table[1] = make_entry("M\x9Aller", "Zo\x89");
    ASSERT_TRUE(r.run("/ZOE{Enter}"));
    EXPECT_EQ(r.s.highlighted_entry, 1);
    list_rig u(3);
    u.s.entry_table[2] = make_entry("M\x9Aller", "Zo\x89");
    ASSERT_TRUE(u.run("/m\xC3\xBCll{Enter}"));  // typed as UTF-8 ü
    EXPECT_EQ(u.s.highlighted_entry, 2);
    // At most 20 letters are taken; the 21st rings.
    ASSERT_TRUE(r.run("/" + std::string(21, 'x')));
    // The 21 cells read are the 20 accepted letters and the blank after them, which shows that the
    // last x was not written.
    EXPECT_EQ(r.term.last().text(22, 8, 21), std::string(20, 'x') + " ");
    EXPECT_EQ(r.term.last().bells, 1);
}

}  // namespace

// PATH names a directory without lp and KOV_PRN is not set, so neither way to a printer is open.
// The reason takes only the separator row, and the next key both clears it and does its own work:
// Down still moves the highlight to slot 1.
TEST(NameList, APrinterThatCannotBeReachedRingsAndSaysWhyOnTheSeparatorUntilTheNextKey) {
    for (std::string key : {"p", "f"}) {
        SCOPED_TRACE(key);
        list_rig r(3, 25, 80, environment{{"PATH", "/nonexistent"}});
        ASSERT_TRUE(r.run(key + "{Down}"));
        const auto& before = r.term.waits[0];
        const auto& notice = r.term.waits[1];
        EXPECT_EQ(notice.bells, 1);
        const std::string reason = " lp is not installed (package cups-client) and KOV_PRN is not set ";
        EXPECT_EQ(notice.text(22, 1, int(reason.size())), reason);  // the separator row
        EXPECT_EQ(notice.attr(22, 1), r.s.message_colour);
        expect_parked(r, notice);
        for (int row = 0; row < 25; ++row)  // the list stays
            if (row != 22) {
                EXPECT_EQ(notice.row_text(row), before.row_text(row));
            }
        // The next key acts as usual, and the separator is back.
        const auto& after = r.term.last();
        EXPECT_EQ(after.row_text(22), before.row_text(22));
        EXPECT_EQ(r.s.highlighted_entry, 1);
    }
}
