/*
 * Checks an emulated PC text screen and its keyboard input without a real terminal. A rig joins
 * the two halves: term supplies scripted keys and records bells and port writes, while con draws,
 * moves the cursor and reads input. The tests act on con and then read back its cells, each a
 * character with an attribute, or what term has recorded. Rows and columns count from 0, and text
 * goes where the cursor stands, so the cursor is set before put_text. Each test builds its own
 * rigs, so no screen content passes between them.
 */
#include <gtest/gtest.h>

#include "console/scripted_terminal.h"
#include "console/screen.h"
#include "support/console_rig.h"

namespace {

using rig = console_rig;

TEST(Geometry, RowsBelow24ReadAs24AndColumnsAsTheTerminalButNeverBelow80) {
    struct {
        int term_rows, term_columns;
        int16_t rows, columns;
    } cases[] = {{25, 80, 24, 80}, {10, 80, 24, 80}, {43, 80, 42, 80}, {67, 132, 66, 132},
                 {25, 70, 24, 80}, {10, 40, 24, 80}, {60, 200, 59, 200}};
    // The row value is the number of the last row, one less than the terminal's count: 43 rows
    // give 42, while 10 would give 9 and is raised to 24.
    for (auto c : cases) {
        rig r(c.term_rows, c.term_columns);
        EXPECT_EQ(r.con.screen_rows, c.rows);
        EXPECT_EQ(r.con.screen_columns, c.columns);
        EXPECT_EQ(r.con.video_mode, 3);
    }
}

TEST(Geometry, MonochromeWithoutColoursOrWithNoColor) {
    rig mono(25, 80, false);
    EXPECT_EQ(mono.con.video_mode, 7);
    EXPECT_EQ(mono.con.detect_adapter(), 3);
    // The terminal has colours here, so it is the variable alone that brings mode 7.
    rig nocolor(25, 80, true, {{"NO_COLOR", "1"}});
    EXPECT_EQ(nocolor.con.video_mode, 7);
    rig empty_nocolor(25, 80, true, {{"NO_COLOR", ""}});  // set but empty: colours as usual
    EXPECT_EQ(empty_nocolor.con.video_mode, 3);
    rig colour;
    EXPECT_EQ(colour.con.detect_adapter(), 4);
}

TEST(PutText, CursorEndingsOnBothPaths) {
    for (bool bios : {true, false}) {
        rig r;
        r.con.set_cursor(5, 10);
        r.con.put_text(bios, 0x1F, "abc");
        EXPECT_EQ(r.con.text_at(5, 10, 3), "abc");
        EXPECT_EQ(r.con.attr_at(5, 12), 0x1F);
        EXPECT_EQ(r.con.cursor_row(), 5);
        EXPECT_EQ(r.con.cursor_column(), 13);
        r.con.set_cursor(5, 10);
        r.con.put_text_stay(bios, 7, "abc");
        // The direct path goes back to the start column, 10; the BIOS path stays on the last
        // character, 10 + 3 - 1 = 12.
        EXPECT_EQ(r.con.cursor_column(), bios ? 12 : 10);
        r.con.set_cursor(3, 4);
        r.con.put_text(bios, 7, "");
        r.con.put_text_stay(bios, 7, "");
        EXPECT_EQ(r.con.cursor_row(), 3);
        EXPECT_EQ(r.con.cursor_column(), 4);
    }
}

TEST(PutText, DirectPathWrapsToTheNextRowAndStopsAtTheLastCell) {
    rig r;
    r.con.set_cursor(2, 78);
    r.con.put_text(false, 7, "wxyz");
    EXPECT_EQ(r.con.text_at(2, 78, 2), "wx");
    EXPECT_EQ(r.con.text_at(3, 0, 2), "yz");
    // The text wraps but the cursor column does not: 78 + 4 = 82, past the last column, 79.
    EXPECT_EQ(r.con.cursor_column(), 82 & 0xFF);
    r.con.set_cursor(24, 78);
    r.con.put_text(false, 7, "12345");  // runs past the last cell: cut there
    EXPECT_EQ(r.con.text_at(24, 78, 2), "12");
}

TEST(PutText, OnlyTheLowByteOfTheAttributeCounts) {
    rig r;
    r.con.set_cursor(0, 0);
    // 244 + 256 is 0x1F4, whose low byte is 0xF4, or 244 again.
    r.con.put_text(false, 244 + 256, "x");
    EXPECT_EQ(r.con.attr_at(0, 0), 244);
}

TEST(Boxes, FrameAndFill) {
    rig r;
    r.con.draw_box(3, 10, 21, 65, 0x30, 15);
    EXPECT_EQ(r.con.char_at(3, 10), 218);
    EXPECT_EQ(r.con.char_at(3, 65), 191);
    EXPECT_EQ(r.con.char_at(21, 10), 192);
    EXPECT_EQ(r.con.char_at(21, 65), 217);
    for (int c = 11; c <= 64; ++c) {
        EXPECT_EQ(r.con.char_at(3, c), 196);
        EXPECT_EQ(r.con.char_at(21, c), 196);
    }
    for (int row = 4; row <= 20; ++row) {
        EXPECT_EQ(r.con.char_at(row, 10), 179);
        EXPECT_EQ(r.con.char_at(row, 65), 179);
        EXPECT_EQ(r.con.attr_at(row, 65), 15);
        // A cell holds the attribute in its high byte and the character in its low byte: a space
        // (0x20) in the fill attribute 0x30.
        EXPECT_EQ(r.con.cell(row, 30), 0x3020);
    }
    // The cursor stays on the last cell written: the right bar of the row above the bottom.
    EXPECT_EQ(r.con.cursor_row(), 20);
    EXPECT_EQ(r.con.cursor_column(), 65);
    rig flat;
    flat.con.draw_box(5, 5, 6, 10, 0x30, 15);
    EXPECT_EQ(flat.con.char_at(5, 5), 218);
    EXPECT_EQ(flat.con.char_at(6, 10), 217);
    EXPECT_EQ(flat.con.char_at(5, 6), 196);
    EXPECT_EQ(flat.con.char_at(6, 9), 196);
    EXPECT_EQ(flat.con.cursor_row(), 6);  // no inner rows: on the bottom-right corner
    EXPECT_EQ(flat.con.cursor_column(), 10);
}

TEST(ScreenSave, RestoresCellsButNotTheCursor) {
    rig r;
    r.con.setup_screen_save(3, 24, 80);
    // The row argument is the last row, so 24 means 25 rows, with two bytes for each cell.
    EXPECT_EQ(r.con.screen_save_size, 25 * 80 * 2);
    r.con.put_text_at(1, 1, 0x4E, "saved");
    r.con.save_screen();
    r.con.clear_screen(24, 80);
    // Moved after the save, so that a restore which also brought back the cursor would show.
    r.con.set_cursor(7, 7);
    r.con.restore_screen();
    EXPECT_EQ(r.con.text_at(1, 1, 5), "saved");
    EXPECT_EQ(r.con.attr_at(1, 1), 0x4E);
    EXPECT_EQ(r.con.cursor_row(), 7);
}

TEST(ScreenSave, PortWritesOnlyInColourModesWithBiosOutput) {
    rig r;
    r.con.setup_screen_save(2, 24, 80);
    r.con.video_mode = 2;
    r.con.use_bios_output = true;
    r.con.save_screen();
    // An assertion, because the next lines index the list. The two values differ only in bit 3,
    // clear in the first write and set in the second.
    ASSERT_EQ(r.term.port_writes.size(), 2u);
    EXPECT_EQ(r.term.port_writes[0], std::make_pair(0x3D8, 0x25));
    EXPECT_EQ(r.term.port_writes[1], std::make_pair(0x3D8, 0x2D));
    rig mono(25, 80, false);
    mono.con.video_mode = 7;
    mono.con.use_bios_output = true;
    mono.con.setup_screen_save(7, 24, 80);
    mono.con.save_screen();
    EXPECT_TRUE(mono.term.port_writes.empty());
    EXPECT_EQ(mono.con.video_segment, 0xB000);
}

TEST(LineInput, CapacityRefusalAndBackspace) {
    rig r;
    // With room for three, "@" is refused and "abc" fills the line; the backspace takes off "c",
    // "d" fills it again and "e" finds no room.
    r.term.add_keys("ab@c{BS}de{Enter}");
    r.con.set_cursor(4, 39);
    auto refuse_at = [](uint8_t ch) { return ch == '@'; };
    EXPECT_EQ(r.con.read_line(3, refuse_at), "abd");
    EXPECT_EQ(r.term.bells_total, 2);  // "@" and the "e" beyond capacity
}

TEST(NumberInput, SkipsEmptyLinesAndDiscardsTheRest) {
    rig r;
    // Blank lines are passed over, but a line that starts with something other than a number ends
    // the call with nullopt.
    r.term.add_keys("{Enter}   {Enter}  -12xyz{Enter}abc{Enter}");
    EXPECT_EQ(r.con.read_number(), -12);
    EXPECT_EQ(r.con.read_number(), std::nullopt);
}

TEST(ScriptedTerminal, StopsWhenKeysRunOut) {
    rig r;
    r.term.add_keys("{F1}");
    EXPECT_EQ(r.con.read_key(), 59);
    // A script that is too short ends in an exception instead of a wait for keys that cannot come.
    EXPECT_THROW(r.con.read_key(), input_ended);
}

}  // namespace
