/*
 * Runs edit_entry, show_entry and delete_entry on a test_rig and checks the table, the counters
 * and the screen they leave behind. Keys are queued with add_keys before the call, because the
 * command reads them while it runs. The terminal keeps a picture of the screen for each key waited
 * for, so waits[n] is what stood there before key n, counted from zero. Tests of edit_entry first
 * draw and save a list, since a result of same_page means that this picture has to be back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/entry_commands.h"
#include "console/terminal.h"
#include "support/kov_test.h"

namespace {

std::string repeat(const std::string& keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

address_entry smith() {
    return make_entry("Smith", "Mr. J.", "12 High Street", "Newtown", "Shire", "", "NT1 2AB", "01 234 567",
                      "Dear John");
}

// Something to stand for the list screen that the caller saved before the command.
void draw_some_list(test_rig& r) {
    r.con.clear_screen(r.con.screen_rows, r.con.screen_columns);
    r.con.put_text_at(0, 0, 15, "test.dat has 2 entries ");
    r.con.put_text_at(1, 1, r.s.highlight_colour, "Smith Mr. J. ");
    r.con.put_text_at(2, 1, r.s.list_colour, "Young Ann ");
    // The save comes after the last write, so the saved picture equals the cells a test collects
    // right after this call.
    r.con.save_screen();
}

// Flattens the console row by row, so one comparison covers the whole cell grid and finds a stray
// mark outside the checked texts.
std::vector<uint16_t> cells(const console& con) {
    std::vector<uint16_t> out;
    for (int row = 0; row < con.cell_rows(); ++row)
        for (int c = 0; c < con.cell_columns(); ++c) out.push_back(con.cell(row, c));
    return out;
}

TEST(EditEntry, KeepingEveryFieldShowsEachCurrentTextAndRestoresTheList) {
    const char* const texts[9] = {
        "Current entry for last name is:           ", "Current entry for first name is:          ",
        "Current entry for address line 1 is:      ", "Current entry for address line 2 is:      ",
        "Current entry for address line 3 is:      ", "Current entry for address line 4 is:      ",
        "Current entry for postal code is:         ", "Current entry for telephone no. is:       ",
        "Current entry for greeting is:     ",
    };
    const std::string values[9] = {"Smith ", "Mr. J. ", "12 High Street ", "Newtown ", "Shire ",
                                   " ",      "NT1 2AB ", "01 234 567 ",   "Dear John "};
    test_rig r;
    r.add(smith());
    r.add(make_entry("Young", "Ann"));
    draw_some_list(r);
    auto list_screen = cells(r.con);
    // Cleared first so that the true value expected after the call can only come from edit_entry.
    r.s.full_redraw_pending = false;
    // Nine keys for nine fields: Esc, Enter, x and F3 keep a field just as F2 does, and none of
    // them ends the edit early.
    r.term.add_keys("{F2}{F2}{F2}{Esc}{Enter}x{F2}{F3}{F2}");
    EXPECT_EQ(edit_entry(r.s), next_step::same_page);
    EXPECT_EQ(cells(r.con), list_screen);
    // A run that keeps each field still counts as one edit.
    EXPECT_EQ(r.s.edited_count, 1);
    EXPECT_EQ(r.s.entry_table[0], smith());
    EXPECT_TRUE(r.s.full_redraw_pending);
    ASSERT_EQ(r.term.waits.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const auto& w = r.term.waits[size_t(i)];
        // The text starts in column 1 and the value in column 41. The last name's text is 42
        // characters long, so the value overwrites its final two blanks; cutting it to 40 and
        // padding the row to 41 gives what is displayed.
        std::string row1 = std::string(" ") + std::string(texts[i]).substr(0, 40);
        row1.resize(41, ' ');
        row1 += values[i];
        while (row1.back() == ' ') row1.pop_back();
        EXPECT_EQ(w.row_text(1), row1);
        EXPECT_EQ(w.attr(1, 1), r.s.entry_colour);
        EXPECT_EQ(w.attr(1, 41), r.s.entry_colour);
        EXPECT_EQ(w.text(1, 41, int(values[i].size())), values[i]);
        EXPECT_EQ(w.text(2, 1, 36), "Press  F1  to change,   F2  to keep ");
        EXPECT_EQ(w.attr(2, 1), r.s.message_colour);
        EXPECT_EQ(w.cursor_row, 2);
        EXPECT_EQ(w.cursor_column, 38);
        // the form without the instruction lines, its bars empty
        EXPECT_EQ(w.text(5, 1, 10), "Last name:");
        EXPECT_EQ(w.text(5, 39, 20), std::string(20, ' '));
        EXPECT_EQ(w.row_text(3), "");
    }
    // the row is blanked between fields: nothing of the longer texts is left after the greeting's
    EXPECT_EQ(r.term.waits[8].attr(1, 38), 0);
}

TEST(EditEntry, WhatARetypedFieldDoes) {
    struct {
        std::string keys;
        next_step step;
        address_entry after;
    } cases[] = {
        // a name retyped with the same text still asks for the sort and the first page
        {"{F1}Smith{Enter}" + repeat("{F2}", 8), next_step::new_drawing, smith()},
        {"{F2}{F1}Mrs. K.{Enter}" + repeat("{F2}", 7), next_step::new_drawing,
         make_entry("Smith", "Mrs. K.", "12 High Street", "Newtown", "Shire", "", "NT1 2AB", "01 234 567",
                    "Dear John")},
        {"{F1}{Enter}" + repeat("{F2}", 8), next_step::new_drawing,
         make_entry("", "Mr. J.", "12 High Street", "Newtown", "Shire", "", "NT1 2AB", "01 234 567", "Dear John")},
        // addresses, postal code, telephone and greeting retyped: no sort, the list comes back
        {"{F2}{F2}{F1}1 Low Road{Enter}" + repeat("{F2}", 3) + "{F1}XY9{Enter}{F1}{Enter}{F1}Hi{Enter}",
         next_step::same_page,
         make_entry("Smith", "Mr. J.", "1 Low Road", "Newtown", "Shire", "", "XY9", "", "Hi")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test_rig r;
        r.add(smith());
        draw_some_list(r);
        auto list_screen = cells(r.con);
        r.term.add_keys(c.keys);
        EXPECT_EQ(edit_entry(r.s), c.step);
        EXPECT_EQ(r.s.entry_table[0], c.after);
        EXPECT_EQ(r.s.edited_count, 1);
        EXPECT_EQ(r.term.keys_left(), 0u);
        // After new_drawing the list is due to be drawn afresh, so the old picture is required
        // only with same_page.
        if (c.step == next_step::same_page) {
            EXPECT_EQ(cells(r.con), list_screen);
        }
    }
}

TEST(EditEntry, RetypingShowsTheMarkerAndKeepsTheNewTextInItsBar) {
    test_rig r;
    r.add(smith());
    draw_some_list(r);
    r.term.add_keys("{F2}{F2}{F1}1 Low Road{Enter}" + repeat("{F2}", 6));
    edit_entry(r.s);
    const auto& typing = r.term.waits[3];  // the first character of the new address line
    EXPECT_EQ(typing.text(2, 1, 36), "Type new entry in field indicated   ");
    EXPECT_EQ(typing.attr(2, 1), r.s.highlight_colour);
    EXPECT_EQ(typing.char_at(9, 36), 16);
    EXPECT_EQ(typing.attr(9, 36), 15);
    EXPECT_EQ(typing.cursor_row, 9);
    EXPECT_EQ(typing.cursor_column, 39);
    // Ten characters and Enter use waits 3 to 13, which makes wait 14 the next question.
    const auto& next = r.term.waits[3 + 11];  // the question for address line 2
    EXPECT_EQ(next.text(9, 39, 11), "1 Low Road ");
    EXPECT_EQ(next.char_at(9, 36), ' ');
    EXPECT_EQ(next.text(2, 1, 36), "Press  F1  to change,   F2  to keep ");
    EXPECT_EQ(next.text(1, 41, 8), "Newtown ");
}

TEST(EditEntry, HangUpAfterARetypedFieldStillCountsTheEdit) {
    // Finished fields decide the count: once Enter has closed a retyped field the edit counts, and
    // a second such field adds nothing. A field broken off halfway, or one merely kept before the
    // hang-up, leaves the count at 0.
    struct {
        std::string keys;
        int edited;
    } cases[] = {
        {"{F2}{F2}{F1}1 Low Road{Enter}{F2}{HUP}", 1},
        {"{F1}Smith{Enter}{F1}Bob{Enter}{HUP}", 1},
        {"{F2}{F2}{F1}1 Low{HUP}", 0},
        {"{F2}{HUP}", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test_rig r;
        r.add(smith());
        draw_some_list(r);
        r.term.add_keys(c.keys);
        EXPECT_THROW(edit_entry(r.s), terminal_hangup);
        EXPECT_EQ(r.s.edited_count, c.edited);
    }
    // and a whole edit that retyped several fields still counts once
    test_rig r;
    r.add(smith());
    draw_some_list(r);
    r.term.add_keys("{F2}{F2}{F1}A{Enter}{F1}B{Enter}{F1}C{Enter}{F2}{F2}{F2}{F2}");
    EXPECT_EQ(edit_entry(r.s), next_step::same_page);
    EXPECT_EQ(r.s.edited_count, 1);
}

TEST(ShowEntry, BoxTextsAndPromptOnEachScreenSize) {
    // The box stays 14 rows by 45 columns and moves by half the extra space: 132 columns shift it
    // (132 - 80) / 2 = 26 to the right, from 14 to 40, and 43 rows shift it (43 - 25) / 2 = 9
    // down, from 6 to 15. The text starts two rows below and three columns right of the corner.
    struct {
        int rows, columns;
        int top, left, bottom, right;
        int text_row, text_column;
    } sizes[] = {
        {25, 80, 6, 14, 19, 58, 8, 17},
        {25, 132, 6, 40, 19, 84, 8, 43},
        {43, 80, 15, 14, 28, 58, 17, 17},
    };
    for (auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z.rows) + "x" + std::to_string(z.columns));
        test_rig r(z.rows, z.columns);
        r.add(make_entry("Young", "Ann"));
        r.add(make_entry("Smith", "Mr. J.", "12 High Street", "Newtown", "Shire", "Kent", "NT1 2AB", "01 234 567",
                         "Dear John"));
        r.s.current_entry = 1;
        r.con.put_text_at(1, 1, r.s.list_colour, "Young Ann ");
        r.con.set_cursor(z.rows, 133);
        auto before = cells(r.con);
        uint16_t shape = r.con.cursor_shape();
        r.term.add_keys("x");
        EXPECT_EQ(show_entry(r.s), next_step::same_page);
        EXPECT_EQ(cells(r.con), before);
        EXPECT_EQ(r.con.cursor_shape(), shape);
        // A single wait: x closes the box although the prompt names Enter.
        ASSERT_EQ(r.term.waits.size(), 1u);
        const auto& w = r.term.waits[0];
        EXPECT_EQ(w.char_at(z.top, z.left), 218);
        EXPECT_EQ(w.char_at(z.top, z.right), 191);
        EXPECT_EQ(w.char_at(z.bottom, z.left), 192);
        EXPECT_EQ(w.char_at(z.bottom, z.right), 217);
        EXPECT_EQ(w.attr(z.bottom, z.right), 15);
        EXPECT_EQ(w.char_at(z.top - 1, z.left), ' ');
        EXPECT_EQ(w.attr(z.top + 1, z.left + 1), r.s.entry_colour);
        EXPECT_EQ(w.attr(z.bottom - 1, z.right - 1), r.s.entry_colour);
        int row = z.text_row, col = z.text_column;
        EXPECT_EQ(w.text(row, col, 13), "Mr. J. Smith ");
        EXPECT_EQ(w.attr(row, col), r.s.entry_colour);
        EXPECT_EQ(w.text(row + 1, col, 15), "12 High Street ");
        EXPECT_EQ(w.text(row + 2, col, 8), "Newtown ");
        EXPECT_EQ(w.text(row + 3, col, 6), "Shire ");
        EXPECT_EQ(w.text(row + 4, col, 16), "Kent   NT1 2AB  ");
        EXPECT_EQ(w.text(row + 5, col, 12), "01 234 567  ");
        EXPECT_EQ(w.text(row + 6, col, 11), "Dear John  ");
        EXPECT_EQ(w.text(row + 10, col + 3, 34), " *** Press ENTER to continue ***  ");
        EXPECT_EQ(w.attr(row + 10, col + 3), r.s.highlight_colour);
        // During the wait the cursor is below the screen: row 29 on 25 rows, whose last row is 24.
        EXPECT_EQ(w.cursor_row, z.rows - 1 + 5);
        EXPECT_EQ(w.cursor_column, 0);
        EXPECT_TRUE(w.cursor_visible);
    }
}

TEST(ShowEntry, LoneBlankAddressLine4IsLeftOutButALoneBlankTelephoneTakesItsRow) {
    test_rig r;
    r.add(make_entry("Smith", "Mr. J.", "12 High Street", "Newtown", "Shire", "", "NT1 2AB", "", "Dear John"));
    r.term.add_keys("{Enter}");
    show_entry(r.s);
    const auto& w = r.term.waits[0];
    EXPECT_EQ(w.text(11, 17, 16), "Shire   NT1 2AB ");
    EXPECT_EQ(w.text(12, 17, 3), "   ");
    EXPECT_EQ(w.attr(12, 17), r.s.entry_colour);
    EXPECT_EQ(w.text(13, 17, 10), "Dear John ");
}

TEST(ShowEntry, LongAddressAndPostalCodeRunOverTheFrame) {
    test_rig r;
    std::string a3(37, 'a');
    r.add(make_entry("S", "J", "x", "y", a3, "", "AB12 3CD"));
    r.term.add_keys("{Enter}");
    show_entry(r.s);
    const auto& w = r.term.waits[0];
    EXPECT_EQ(w.text(11, 17, 38 + 2 + 9), a3 + "   AB12 3CD ");
    EXPECT_EQ(w.char_at(11, 58), 'B');
}

TEST(DeleteEntry, TheRestKeepTheirOrderAndTheOldLastSlotStays) {
    struct {
        int count, slot;
        std::vector<std::string> left;
    } cases[] = {
        {3, 0, {"B ", "C "}},
        {3, 1, {"A ", "C "}},
        {3, 2, {"A ", "B "}},
        {1, 0, {}},
    };
    const std::string names[3] = {"A", "B", "C"};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.slot));
        test_rig r;
        for (int i = 0; i < c.count; ++i) r.add(make_entry(names[i], "x"));
        r.s.current_entry = int16_t(c.slot);
        r.s.full_redraw_pending = false;
        EXPECT_EQ(delete_entry(r.s), next_step::new_drawing);
        EXPECT_EQ(r.s.entry_count, c.count - 1);
        EXPECT_EQ(r.s.deleted_count, 1);
        EXPECT_TRUE(r.s.full_redraw_pending);
        for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(r.s.entry_table[i].last_name.str(), c.left[i]);
        // Later entries move down one slot and the vacated slot is not cleared: deleting slot 0 of
        // A, B, C leaves B, C, C with a count of 2, so entry_count alone tells where the table
        // ends.
        EXPECT_EQ(r.s.entry_table[size_t(c.count - 1)].last_name.str(), names[c.count - 1] + " ");
        EXPECT_TRUE(r.term.waits.empty());  // no question is asked
    }
}

TEST(DeleteEntry, MarksFollowTheirEntries) {
    test_rig r;
    for (std::string n : {"A", "B", "C", "D"}) r.add(make_entry(n, "x"));
    r.s.add_mark(3);
    r.s.add_mark(1);
    r.s.add_mark(0);
    r.s.current_entry = 1;
    // Marks hold slot numbers in the order they were set. Deleting slot 1 drops the mark on it,
    // turns 3 into 2 because D moves down, and leaves 0 alone.
    delete_entry(r.s);
    ASSERT_EQ(r.s.mark_count, 2);
    EXPECT_EQ(r.s.mark_list[0], 2);
    EXPECT_EQ(r.s.mark_list[1], 0);
}

}  // namespace
