// Edge cases of the console operations: scrolling, repeated characters, line clearing,
// cursor shape and parking, blink after save/restore and keys.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/scripted_terminal.h"
#include "console/screen.h"
#include "support/console_rig.h"

namespace {

using rig = console_rig;

TEST(ScrollWindow, BlanksTheRectangleOnlyInTheAttribute) {
    rig r;
    r.con.put_char_repeat('x', 25 * 80, 0x07);  // from (0, 0): the whole screen
    // A count of 0 lines blanks the whole rectangle instead of moving it. The corners are (2, 5)
    // and (4, 9), both included.
    r.con.scroll_window(2, 5, 4, 9, 0, 6, 0x5A);
    for (int row = 1; row <= 5; ++row)
        for (int col = 4; col <= 10; ++col) {
            // The loops cover one more cell on each side, so an overrun shows. A cell holds the
            // attribute in its high byte and the character in its low byte: 0x5A20 is a blank in
            // 0x5A, 0x0778 an x in 7.
            bool inside = row >= 2 && row <= 4 && col >= 5 && col <= 9;
            EXPECT_EQ(r.con.cell(row, col), inside ? 0x5A20 : 0x0778) << row << "," << col;
        }
}

TEST(ScrollWindow, MovesLinesUpAndDown) {
    rig r;
    for (int row = 0; row < 4; ++row) r.con.put_text_at(row, 0, 7, std::string(1, char('a' + row)));
    // The rows a, b, c, d become b, c, d, blank. Moving down two lines afterwards gives blank,
    // blank, b, c, with the new blanks in the attribute of that call.
    r.con.scroll_window(0, 0, 3, 79, 1, 6, 0x10);  // up one line
    EXPECT_EQ(r.con.text_at(0, 0, 1), "b");
    EXPECT_EQ(r.con.text_at(2, 0, 1), "d");
    EXPECT_EQ(r.con.cell(3, 0), 0x1020);
    r.con.scroll_window(0, 0, 3, 79, 2, 7, 0x20);  // down two lines
    EXPECT_EQ(r.con.cell(0, 0), 0x2020);
    EXPECT_EQ(r.con.cell(1, 0), 0x2020);
    EXPECT_EQ(r.con.text_at(2, 0, 1), "b");
}

TEST(ClearScreen, BlanksInAttribute7AndHomesTheCursor) {
    rig r;
    r.con.put_text_at(10, 10, 0x4F, "text");
    // screen_rows is the number of the last row, 24 on this screen, and not the count of 25;
    // screen_columns is the full 80.
    r.con.clear_screen(r.con.screen_rows, r.con.screen_columns);
    EXPECT_EQ(r.con.cell(10, 10), 0x0720);
    EXPECT_EQ(r.con.cell(24, 79), 0x0720);
    EXPECT_EQ(r.con.cursor_row(), 0);
    EXPECT_EQ(r.con.cursor_column(), 0);
}

TEST(PutCharRepeat, CopiesFromTheCursorWhichStays) {
    rig r;
    r.con.set_cursor(3, 77);
    // Five cells from (3, 77) are columns 77 to 79 and then columns 0 and 1 of row 4. The
    // attribute 0x11E is cut to 0x1E.
    r.con.put_char_repeat(205, 5, 0x1E + 0x100);  // continues on the next row; low byte only
    EXPECT_EQ(r.con.cell(3, 79), 0x1ECD);
    EXPECT_EQ(r.con.cell(4, 1), 0x1ECD);
    EXPECT_EQ(r.con.cell(4, 2), 0x0720);
    EXPECT_EQ(r.con.cursor_row(), 3);
    EXPECT_EQ(r.con.cursor_column(), 77);
    r.con.set_cursor(24, 78);
    // Two cells are left, so eight of the ten copies are dropped: there is no wrap to the top and
    // no scrolling.
    r.con.put_char_repeat('z', 10, 7);  // cut at the last cell
    EXPECT_EQ(r.con.char_at(24, 79), 'z');
    r.con.set_cursor(r.con.screen_rows + 5, 0);  // parked: nothing is written
    r.con.put_char_repeat('q', 80, 7);
    for (int col = 0; col < 80; ++col) EXPECT_NE(r.con.char_at(24, col), 'q');
}

TEST(ClearLine, BlanksTheCursorRowInAttribute0FromColumn0) {
    rig r;
    r.con.put_text_at(6, 0, 0x1F, std::string(80, '#'));
    r.con.put_text_at(7, 0, 0x1F, "below");
    r.con.set_cursor(6, 33);
    r.con.clear_line();
    // The blanks are in attribute 0 and not in 7 as after clear_screen, and they start at column 0
    // although the cursor stood at 33.
    for (int col = 0; col < 80; ++col) EXPECT_EQ(r.con.cell(6, col), 0x0020);
    EXPECT_EQ(r.con.text_at(7, 0, 5), "below");
    EXPECT_EQ(r.con.cursor_row(), 6);
    EXPECT_EQ(r.con.cursor_column(), 0);
}

TEST(Cursor, HideAndRestoreTheShapeAndParkOffScreen) {
    rig r;
    uint16_t shape = r.con.cursor_shape();
    EXPECT_TRUE(r.con.image().cursor_visible);
    // hide_cursor hands back the shape it replaces, which the caller needs to bring the cursor
    // back.
    EXPECT_EQ(r.con.hide_cursor(), shape);
    EXPECT_FALSE(r.con.image().cursor_visible);
    EXPECT_EQ(r.con.cursor_shape(), 0x2000);
    r.con.set_cursor_shape(shape);
    EXPECT_EQ(r.con.cursor_shape(), shape);
    EXPECT_TRUE(r.con.image().cursor_visible);
    // A row beyond the last keeps the cursor out of sight; get_cursor reports it as set.
    r.con.set_cursor(r.con.screen_rows + 5, 0);
    int row = 0, col = 0;
    r.con.get_cursor(row, col);
    EXPECT_EQ(row, 29);
    EXPECT_EQ(col, 0);
    r.term.add_keys("x");
    r.con.read_key();
    EXPECT_EQ(r.term.last().cursor_row, 29);
    // The terminal receives the parked row unchanged, 29 on a screen of 25 rows, and has to treat
    // it as out of sight.
    EXPECT_GE(r.term.last().cursor_row, r.term.last().rows);
    // Only the low byte of a position reaches the cursor.
    r.con.set_cursor(5 + 256, 10 + 512);
    EXPECT_EQ(r.con.cursor_row(), 5);
    EXPECT_EQ(r.con.cursor_column(), 10);
}

TEST(ScreenSave, BlinkIsSwitchedOffAfterSaveAndRestoreOnEgaClassAdaptersOnly) {
    struct {
        int16_t adapter;
        bool blink_call;
    } cases[] = {{1, true}, {3, true}, {4, true}, {6, true}, {7, false}, {8, false}, {-1, false}};
    for (auto c : cases) {
        rig r;
        r.con.setup_screen_save(3, 24, 80);
        r.con.display_adapter = c.adapter;
        for (int step = 0; step < 2; ++step) {
            // Blink is switched on again before both steps, so a 0 afterwards comes from the save
            // or the restore just made and not from the one before.
            r.con.set_blink(1);
            if (step == 0) r.con.save_screen();
            else r.con.restore_screen();
            EXPECT_EQ(r.con.blink_mode(), c.blink_call ? 0 : 1) << c.adapter << " step " << step;
        }
    }
}

TEST(ScreenSave, SizeFollowsTheGeometryAndNoPortWritesWithoutBiosOutput) {
    rig tall(43, 80);
    tall.con.setup_screen_save(tall.con.video_mode, tall.con.screen_rows, tall.con.screen_columns);
    // Two bytes per cell: 43 rows of 80 columns need 6880 bytes. The mark in the very last cell
    // then shows that the tall screen is saved to its end.
    EXPECT_EQ(tall.con.screen_save_size, 43 * 80 * 2);
    tall.con.put_text_at(42, 79, 0x2B, "!");
    tall.con.save_screen();
    tall.con.clear_screen(42, 80);
    tall.con.restore_screen();
    EXPECT_EQ(tall.con.cell(42, 79), 0x2B21);
    EXPECT_TRUE(tall.term.port_writes.empty());
    rig colour;
    colour.con.setup_screen_save(3, 24, 80);
    colour.con.use_bios_output = true;
    colour.con.restore_screen();
    ASSERT_EQ(colour.term.port_writes.size(), 2u);
    // The two values differ in bit 3 alone, clear in the first write and set in the second, and
    // the order is part of what is checked.
    EXPECT_EQ(colour.term.port_writes[0], std::make_pair(0x3D8, 0x21));
    EXPECT_EQ(colour.term.port_writes[1], std::make_pair(0x3D8, 0x29));
}

TEST(Environment, SwitchesArePresenceOnly) {
    rig none;
    EXPECT_FALSE(none.con.use_bios_requested());
    EXPECT_FALSE(none.con.file_colours_requested());
    // An empty value and "0" both switch the option on: the value is not read, so unsetting the
    // variable is the way to turn it off.
    rig both(25, 80, true, {{"QELSNO", ""}, {"QELPRG", "0"}});
    EXPECT_TRUE(both.con.use_bios_requested());
    EXPECT_TRUE(both.con.file_colours_requested());
}

TEST(Keys, ScanCodesOfTheKeyNotation) {
    struct {
        const char* notation;
        int scan;
        int ch;
    } cases[] = {
        {"{Esc}", 1, 27},    {"{Enter}", 28, 13}, {"{Tab}", 15, 9},     {"{BS}", 14, 8},     {"{Space}", 57, 32},
        {"{F1}", 59, 0},     {"{F10}", 68, 0},    {"{S-F1}", 84, 0},    {"{S-F10}", 93, 0},  {"{Home}", 71, 0},
        {"{Up}", 72, 0},     {"{PgUp}", 73, 0},   {"{Left}", 75, 0},    {"{Right}", 77, 0},  {"{End}", 79, 0},
        {"{Down}", 80, 0},   {"{PgDn}", 81, 0},   {"{Ins}", 82, 0},     {"{Del}", 83, 0},    {"{C-c}", 46, 3},
        {"a", 30, 'a'},      {"A", 30, 'A'},      {"p", 25, 'p'},       {"f", 33, 'f'},      {"1", 2, '1'},
        {"{{}", 26, '{'},    {"é", 0, 130},       {"ü", 0, 129},
    };
    // A and a share scan code 30 and differ in ch alone. Keys without a character give ch 0, while
    // é and ü have scan code 0 and their code page character. "{{}" stands for a plain brace.
    for (auto c : cases) {
        rig r;
        r.term.add_keys(c.notation);
        key_event k = r.con.read_key_event();
        EXPECT_EQ(k.scan, c.scan) << c.notation;
        EXPECT_EQ(k.ch, c.ch) << c.notation;
    }
    rig r;
    r.term.add_keys("{F1}{Ins}");
    // read_key returns the scan code and drops the character.
    EXPECT_EQ(r.con.read_key(), 59);
    EXPECT_EQ(r.con.read_key(), 82);
    EXPECT_THROW(parse_keys("{Nope}"), std::invalid_argument);
    EXPECT_THROW(parse_keys("{F11}"), std::invalid_argument);
    EXPECT_THROW(parse_keys("{Esc"), std::invalid_argument);
}

TEST(Keys, HangUpWhileWaiting) {
    rig r;
    r.term.add_keys("a{HUP}");
    // Keys typed before the hang-up are still delivered; the exception comes with the next wait.
    EXPECT_EQ(r.con.read_key(), 30);
    EXPECT_THROW(r.con.read_key(), terminal_hangup);
}

TEST(ConsoleOutput, KeepsAttributesBreaksLinesScrollsAndRings) {
    rig r;
    // Zero lines on a one-row window just blanks the bottom row in 0x1F, so the text written there
    // later shows whether it keeps the attribute it finds.
    r.con.scroll_window(24, 0, 24, 79, 0, 6, 0x1F);
    r.con.put_text_at(0, 0, 7, "top");
    r.con.set_cursor(24, 78);
    // a and b fill columns 78 and 79, the bell takes no cell, and Z needs a new row. The screen
    // moves up by one, so "ab" ends up on row 23, Z at (24, 0), and the old top row is lost.
    r.con.console_write("ab\aZ");  // wraps past the last column: the screen scrolls up
    EXPECT_EQ(r.term.bells_total, 1);
    EXPECT_EQ(r.con.text_at(23, 78, 2), "ab");
    EXPECT_EQ(r.con.attr_at(23, 78), 0x1F);
    EXPECT_EQ(r.con.text_at(24, 0, 1), "Z");
    EXPECT_NE(r.con.text_at(0, 0, 3), "top");
    EXPECT_EQ(r.con.cursor_row(), 24);
    EXPECT_EQ(r.con.cursor_column(), 1);
    r.con.set_cursor(3, 40);
    // A line break also returns to column 0: y lands at (4, 0), not below the x.
    r.con.console_write("x\ny");
    EXPECT_EQ(r.con.char_at(4, 0), 'y');
}

TEST(LineInput, TypedCodePageCharactersAndIgnoredKeys) {
    rig r;
    r.term.add_keys("{F1}é{Left}{BS}{BS}ü{Enter}");
    r.con.set_cursor(2, 0);
    // F1 and Left do nothing, the first backspace removes the é and the second finds an empty line
    // and is ignored without a bell. What remains is the ü, one code page character.
    EXPECT_EQ(r.con.read_line(10), "\x81");
    EXPECT_EQ(r.con.char_at(2, 0), 0x81);
    EXPECT_EQ(r.con.cursor_row(), 3);  // Enter echoes a line break
    EXPECT_EQ(r.con.cursor_column(), 0);
    EXPECT_EQ(r.term.bells_total, 0);
}

}  // namespace
