/*
 * Drives the entry form with scripted keys and reads back what it drew and stored. A test queues
 * its keys before it calls read_field or add_entries, because the call takes them from the
 * terminal and returns or throws when the script has led it to an end. Afterwards the test
 * compares the session's table and counters, the final screen, and the screens recorded at each
 * wait for a key. waits[n] is the screen after n keys have been taken, and the index arithmetic
 * below depends on that. A stored field ends in one blank, even when nothing was typed into it.
 */
#include <gtest/gtest.h>

#include <string>

#include "book/entry_form.h"
#include "console/terminal.h"
#include "support/kov_test.h"

namespace {

// Joins n copies of a key script; an n of 0 or less gives an empty script.
std::string repeat(const std::string& keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// One Enter for each of the nine fields. With text put in front, as in "Smith" + skip_all, the
// first Enter ends that text and the other eight skip the remaining fields.
const std::string skip_all = repeat("{Enter}", 9);

// The nine prompts above the form, in the order the fields are asked for.
const char* const prompts[9] = {
    "Enter last name                         ", "Enter title and first name (or initials)",
    "Enter line 1 of address                 ", "Enter line 2 of address                 ",
    "Enter line 3 of address                 ", "Enter line 4 of address                 ",
    "Enter postal code",                        "Enter telephone number",
    "Enter greeting for letter",
};

TEST(EntryForm, LabelsMarksAndBarsOnEveryRow) {
    struct {
        int row;
        std::string label;
        // Width of the input bar in cells. The bar starts at column 39, so the closing mark stands
        // at 39 + bar: for the postal code, cells 39 to 49 are the bar and '<' is at 50.
        int bar;
    } rows[] = {{5, "Last name:", 20},         {7, "Title and first name:", 17}, {9, "Address line 1:", 37},
                {11, "Address line 2:", 37},   {13, "Address line 3:", 37},     {15, "Address line 4:", 29},
                {17, "Postal code:", 11},      {19, "Telephone number:", 34},
                {21, "Greeting (e.g. Dear Mr. Jones)", 24}};
    test_rig r;
    // Row 3 gets no text from the form, so finding it blank afterwards shows that drawing clears
    // what was on the screen before.
    r.con.put_text_at(3, 0, 0x1F, "left over from the list screen");
    draw_entry_form(r.s, true);
    auto& con = r.con;
    EXPECT_EQ(con.text_at(3, 0, 30), std::string(30, ' '));
    for (auto& f : rows) {
        SCOPED_TRACE(f.label);
        EXPECT_EQ(con.text_at(f.row, 1, int(f.label.size())), f.label);
        EXPECT_EQ(con.attr_at(f.row, 1), r.s.list_colour);
        EXPECT_EQ(con.char_at(f.row, 38), '>');
        EXPECT_EQ(con.attr_at(f.row, 38), r.s.menu_colour);
        for (int c = 39; c < 39 + f.bar; ++c) {
            EXPECT_EQ(con.char_at(f.row, c), ' ');
            EXPECT_EQ(con.attr_at(f.row, c), r.s.highlight_colour) << c;
        }
        EXPECT_EQ(con.char_at(f.row, 39 + f.bar), '<');
        EXPECT_EQ(con.attr_at(f.row, 39 + f.bar), r.s.menu_colour);
        // The cells just outside the two marks must keep attribute 7, so that neither the bar nor
        // the marks colour their neighbours.
        EXPECT_EQ(con.attr_at(f.row, 40 + f.bar), 7);
        EXPECT_EQ(con.attr_at(f.row, 37), 7);
    }
    EXPECT_EQ(con.text_at(1, 16, 57), " ENTER INPUT REQUESTED ON UPPER LINE IN FIELDS INDICATED ");
    EXPECT_EQ(con.attr_at(1, 16), r.s.menu_colour);
    // The heading is 57 cells wide from column 16, so its last coloured cell is 16 + 57 - 1 = 72
    // and column 73 is plain again.
    EXPECT_EQ(con.attr_at(1, 72), r.s.menu_colour);
    EXPECT_EQ(con.attr_at(1, 73), 7);
    EXPECT_EQ(con.text_at(2, 24, 37), " PRESS ENTER TO END OR SKIP AN ENTRY ");
    EXPECT_EQ(con.attr_at(2, 60), r.s.menu_colour);

    // Drawn over the form that still shows its headings: without them, rows 1 and 2 must be
    // erased, not merely left unwritten, while the labels stay.
    draw_entry_form(r.s, false);
    for (int row : {1, 2})
        for (int c = 0; c < 80; ++c) {
            EXPECT_EQ(con.char_at(row, c), ' ');
            EXPECT_EQ(con.attr_at(row, c), 7);
        }
    EXPECT_EQ(con.text_at(21, 1, 30), "Greeting (e.g. Dear Mr. Jones)");
}

TEST(ReadField, MarkerBarAndTypedTextWithItsBlank) {
    test_rig r;
    r.add(make_entry("Old", "Name", "Old street"));
    draw_entry_form(r.s, false);
    r.term.add_keys("New Road{Enter}");
    read_field(r.s, 0, field_id::address_1);
    // The first recorded screen, taken before any key was handled, so it shows the field as it is
    // offered for typing.
    const auto& w = r.term.waits.front();
    EXPECT_EQ(w.char_at(9, 36), 16);
    EXPECT_EQ(w.attr(9, 36), 15);
    EXPECT_EQ(w.cursor_row, 9);
    EXPECT_EQ(w.cursor_column, 39);
    // the whole old content is replaced, one blank appended; no other field changes
    EXPECT_EQ(r.s.entry_table[0].address_1.str(), "New Road ");
    // Comparing the whole entry catches a write into a neighbouring field. make_entry adds the
    // closing blank itself, which is why "New Road" is given without one.
    EXPECT_EQ(r.s.entry_table[0], make_entry("Old", "Name", "New Road"));
    // the echo takes the bar's colour; the marker is erased and the cursor stands after it
    EXPECT_EQ(r.con.text_at(9, 39, 9), "New Road ");
    EXPECT_EQ(r.con.attr_at(9, 39), r.s.highlight_colour);
    EXPECT_EQ(r.con.char_at(9, 36), ' ');
    EXPECT_EQ(r.con.attr_at(9, 36), 15);  // the blank is written through the console: the cell keeps its colour
    // Three keys, "New", have been taken here: they fill columns 39 to 41 and the cursor waits at
    // 42.
    EXPECT_EQ(r.term.waits[3].cursor_column, 42);  // while typing the cursor follows the echo
    EXPECT_EQ(r.term.waits[3].attr(9, 41), r.s.highlight_colour);
    EXPECT_EQ(r.con.cursor_row(), 9);
    EXPECT_EQ(r.con.cursor_column(), 37);
}

TEST(ReadField, EachFieldTakesItsLongestTypedTextAndRefusesMoreWithTheBell) {
    struct {
        field_id id;
        int row;
        // Characters that can be typed, not counting the blank stored after them. It equals the
        // bar's width except for the last name, which takes 19 in a bar of 20.
        int longest;
    } fields[] = {{field_id::last_name, 5, 19},   {field_id::first_name, 7, 17}, {field_id::address_1, 9, 37},
                  {field_id::address_2, 11, 37},  {field_id::address_3, 13, 37}, {field_id::address_4, 15, 29},
                  {field_id::postal_code, 17, 11}, {field_id::telephone, 19, 34}, {field_id::greeting, 21, 24}};
    for (auto& f : fields) {
        test_rig r;
        r.add(make_entry("A", "B"));
        draw_entry_form(r.s, false);
        // One character more than fits, so exactly one is refused.
        r.term.add_keys(std::string(size_t(f.longest) + 1, 'x') + "{Enter}");
        read_field(r.s, 0, f.id);
        SCOPED_TRACE(f.row);
        EXPECT_EQ(field_value(r.s.entry_table[0], f.id), std::string(size_t(f.longest), 'x') + " ");
        EXPECT_EQ(r.term.bells_total, 1);
        EXPECT_EQ(r.term.last().bells, 1);  // the refused character, before Enter
        EXPECT_EQ(r.con.text_at(f.row, 39, f.longest), std::string(size_t(f.longest), 'x'));
        // For the last name, column 39 + 19 = 58 is still inside the bar. For the other fields
        // this is the column of the '<', which must survive even though the stored text has a
        // blank after its last character.
        EXPECT_EQ(r.con.char_at(f.row, 39 + f.longest), f.id == field_id::last_name ? ' ' : '<');
    }
}

TEST(ReadField, AtSignRefusedAndLettersOutsideAsciiStoredAsCp437) {
    test_rig r;
    r.add(make_entry("A", "B"));
    // Both fields' keys are queued at once; the first call stops at its Enter and leaves the rest
    // for the second. Backspace takes off the final r, which is then typed again.
    r.term.add_keys("a@b{Enter}Müller{BS}r{Enter}");
    read_field(r.s, 0, field_id::telephone);
    EXPECT_EQ(r.s.entry_table[0].telephone.str(), "ab ");
    EXPECT_EQ(r.term.bells_total, 1);
    read_field(r.s, 0, field_id::last_name);
    EXPECT_EQ(r.s.entry_table[0].last_name.str(), "M\x81ller ");
    EXPECT_EQ(r.term.bells_total, 1);
}

TEST(ReadField, LettersTheCodePageLacksAreStoredAsTheirNearestSpellingOrRefused) {
    struct {
        std::string keys;
        std::string stored;
        // Rings expected for the whole text. A spelling cut off by the field's end rings once, not
        // once per lost letter: after 16 x, the E of EUR takes place 17, and U and R are dropped
        // with a single bell.
        int bells;
    } cases[] = {
        {"Łódź", "L\xA2" "dz ", 0},              // Ł as L, ź as z; ó is in the code page
        {"5 €", "5 EUR ", 0},                   // the euro sign as EUR
        {"\xF0\x9F\x98\x80" "a", "a ", 1},  // no spelling at all: the bell
        {"Inv\xff\xfeXYZ", "InvXYZ ", 2},       // invalid UTF-8 refused byte by byte
        {"a\xc3" "b", "ab ", 1},                // a character cut short, the byte after it kept
        {std::string(16, 'x') + "€", std::string(16, 'x') + "E ", 1},  // as far as the field holds
    };
    for (const auto& c : cases) {
        test_rig r;
        r.add(make_entry("A", "B"));
        draw_entry_form(r.s, false);
        r.term.add_keys(c.keys + "{Enter}");
        read_field(r.s, 0, field_id::first_name);  // 17 characters
        EXPECT_EQ(r.s.entry_table[0].first_name.str(), c.stored) << c.keys;
        EXPECT_EQ(r.term.bells_total, c.bells) << c.keys;
    }
}

TEST(AddEntries, EveryFieldSkippedStoresNineBlanks) {
    test_rig r;
    // Cleared beforehand so that finding it set at the end proves the command asked for the
    // redraw.
    r.s.full_redraw_pending = false;
    r.term.add_keys(skip_all + "{Esc}");
    EXPECT_EQ(add_entries(r.s), next_step::new_drawing);
    ASSERT_EQ(r.s.entry_count, 1);
    EXPECT_EQ(r.s.entry_table[0], make_entry("", ""));
    EXPECT_EQ(r.s.entry_table[0].last_name.str(), " ");
    EXPECT_EQ(r.s.added_count, 1);
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_TRUE(r.s.full_redraw_pending);

    const auto& w = r.term.waits;
    // Nine waits for the fields and one for the question after them.
    ASSERT_EQ(w.size(), 10u);
    const int rows[9] = {5, 7, 9, 11, 13, 15, 17, 19, 21};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        std::string p = prompts[i];
        EXPECT_EQ(w[i].text(4, 1, int(p.size())), p);
        EXPECT_EQ(w[i].attr(4, 1), r.s.entry_colour);
        // The first six prompts are 40 characters long and cover each other completely. The later
        // ones are shorter, so without blanking the row the tail of the previous prompt would
        // remain.
        if (i >= 6) {  // the shorter prompts stand on a blanked row
            EXPECT_EQ(w[i].row_text(4), " " + p);
            EXPECT_EQ(w[i].attr(4, 30), 0);
        }
        EXPECT_EQ(w[i].char_at(rows[i], 36), 16);
        // The marker of the field just left must be gone before the next one waits, so that only
        // one field looks active.
        if (i > 0) {
            EXPECT_EQ(w[i].char_at(rows[i - 1], 36), ' ');
        }
        EXPECT_EQ(w[i].cursor_row, rows[i]);
        EXPECT_EQ(w[i].cursor_column, 39);
        EXPECT_EQ(w[i].text(1, 16, 5), " ENTE");
    }
    // the question after the entry, on a cleared screen, with the blank written after it
    EXPECT_EQ(w[9].text(14, 16, 40), " Press Ins to add another or Esc to end ");
    EXPECT_EQ(w[9].attr(14, 16), r.s.message_colour);
    EXPECT_EQ(w[9].row_text(5), "");
    EXPECT_EQ(w[9].cursor_row, 14);
    // The question fills columns 16 to 55, the blank after it column 56, and the cursor comes
    // next.
    EXPECT_EQ(w[9].cursor_column, 57);
}

TEST(AddEntries, SkippedEntrySortsBeforeEveryName) {
    test_rig r;
    // Chosen to show plain character order: digits come before capitals, and capitals before small
    // letters, so "de Vries" ends up behind "Zander". The skipped entry's single blank comes
    // before all of them.
    for (std::string n : {"Zander", "0815", "Adams", "de Vries"}) r.add(make_entry(n, "A"));
    r.term.add_keys(skip_all + "{Esc}");
    EXPECT_EQ(add_entries(r.s), next_step::new_drawing);
    ASSERT_EQ(r.s.entry_count, 5);
    EXPECT_EQ(r.s.entry_table[0], make_entry("", ""));
    EXPECT_EQ(r.s.entry_table[1].last_name.str(), "0815 ");
    EXPECT_EQ(r.s.entry_table[4].last_name.str(), "de Vries ");
}

TEST(AddEntries, EveryKeyButInsEndsTheCommand) {
    for (std::string key : {"{Esc}", "{Enter}", "x", "{F1}"}) {
        test_rig r;
        // F10 is there to be left over: one key remaining proves that the command ended on the key
        // under test and took nothing more.
        r.term.add_keys("Smith" + skip_all + key + "{F10}");
        EXPECT_EQ(add_entries(r.s), next_step::new_drawing) << key;
        EXPECT_EQ(r.s.entry_count, 1);
        EXPECT_EQ(r.term.keys_left(), 1u) << key;
    }
}

TEST(AddEntries, SecondEntryStartsFromTheEmptyForm) {
    test_rig r;
    // After "John" the first of the eight Enters ends the first name and seven skip the rest.
    // "Jones" has its own Enter, so there all eight skip.
    r.term.add_keys("Smith{Enter}John" + repeat("{Enter}", 8) + "{Ins}Jones{Enter}" + repeat("{Enter}", 8) + "{Esc}");
    EXPECT_EQ(add_entries(r.s), next_step::new_drawing);
    ASSERT_EQ(r.s.entry_count, 2);
    EXPECT_EQ(r.s.added_count, 2);
    // The redisplay is counted once per command, however many entries it added.
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_EQ(r.s.entry_table[0], make_entry("Jones", ""));  // sorted in front of Smith
    EXPECT_EQ(r.s.entry_table[1], make_entry("Smith", "John"));

    // the first wait of the second entry: after "Smith", Enter, "John", 8 x Enter, Ins
    const auto& first = r.term.waits[0];
    const auto& second = r.term.waits[5 + 1 + 4 + 8 + 1];
    EXPECT_EQ(r.term.waits[5].text(5, 39, 6), "Smith ");
    EXPECT_EQ(first.text(5, 39, 20), std::string(20, ' '));
    EXPECT_EQ(second.text(5, 39, 20), std::string(20, ' '));
    EXPECT_EQ(second.text(7, 39, 17), std::string(17, ' '));
    EXPECT_EQ(second.attr(5, 39), r.s.highlight_colour);
    EXPECT_EQ(second.char_at(5, 36), 16);
    EXPECT_EQ(second.text(4, 1, 40), prompts[0]);
    EXPECT_EQ(second.text(1, 16, 57), first.text(1, 16, 57));
    EXPECT_EQ(second.cursor_column, 39);
}

TEST(AddEntries, FullTableAfterTheEntryJustAdded) {
    test_rig r;
    // Fills all slots but one with Name240 down to Name2, so the table starts out unsorted.
    for (int i = 0; i < MAX_ENTRIES - 1; ++i) r.add(make_entry("Name" + std::to_string(MAX_ENTRIES - i), "X"));
    // The skipped entry takes the last slot, so Ins finds no room and brings up the message. Space
    // is enough to dismiss it, although the text asks for ENTER.
    r.term.add_keys(skip_all + "{Ins}{Space}");
    EXPECT_EQ(add_entries(r.s), next_step::new_drawing);
    EXPECT_EQ(r.s.entry_count, MAX_ENTRIES);
    // the entry added by this command is sorted in with the others
    EXPECT_EQ(r.s.entry_table[0], make_entry("", ""));
    // Names compare as text, not by number: Name10 comes first because there is no Name1, and
    // Name99 comes after Name240.
    EXPECT_EQ(r.s.entry_table[1].last_name.str(), "Name10 ");
    EXPECT_EQ(r.s.entry_table[239].last_name.str(), "Name99 ");
    EXPECT_EQ(r.s.added_count, 1);
    EXPECT_EQ(r.s.redisplay_count, 1);
    const auto& w = r.term.last();
    EXPECT_EQ(w.text(15, 10, 58), " Allocated array space full - no more additions possible. ");
    EXPECT_EQ(w.attr(15, 10), r.s.message_colour);
    EXPECT_EQ(w.text(24, 20, 34), " *** Press ENTER to continue ***  ");
    EXPECT_EQ(w.attr(24, 53), r.s.message_colour);
    EXPECT_EQ(w.cursor_row, 24);
    EXPECT_EQ(w.cursor_column, 54);
    EXPECT_EQ(w.row_text(14), "");
    EXPECT_EQ(r.term.keys_left(), 0u);
}

TEST(AddEntries, InsOnAFullTableChangesOnlyTheDrawingCount) {
    test_rig r(43, 80);
    // Z240 down to Z1 is out of order on purpose; a sort would move entries and show up in the
    // comparison with the earlier copy.
    for (int i = 0; i < MAX_ENTRIES; ++i) r.add(make_entry("Z" + std::to_string(MAX_ENTRIES - i), "X"));
    auto before = r.s.entry_table;
    r.s.full_redraw_pending = false;
    r.term.add_keys("{Esc}");
    EXPECT_EQ(add_entries(r.s), next_step::new_drawing);
    EXPECT_EQ(r.s.entry_table, before);  // unsorted
    EXPECT_EQ(r.s.entry_count, MAX_ENTRIES);
    EXPECT_EQ(r.s.added_count, 0);
    EXPECT_EQ(r.s.redisplay_count, 1);
    EXPECT_TRUE(r.s.full_redraw_pending);
    // A single wait means the message came at once, with no field offered first. On 43 rows its
    // last line moves down to row 42, where the test above has it on row 24.
    ASSERT_EQ(r.term.waits.size(), 1u);
    EXPECT_EQ(r.term.waits[0].text(42, 20, 34), " *** Press ENTER to continue ***  ");
}

TEST(AddEntries, HangUpInTheMiddleKeepsWhatWasTyped) {
    test_rig r;
    // The hang-up comes before the Enter of the first name, yet "Jo" is stored with its blank, the
    // entry is counted, and the fields not reached hold a blank.
    r.term.add_keys("Smith{Enter}Jo{HUP}");
    EXPECT_THROW(add_entries(r.s), terminal_hangup);
    ASSERT_EQ(r.s.entry_count, 1);
    EXPECT_EQ(r.s.added_count, 1);
    EXPECT_EQ(r.s.entry_table[0].last_name.str(), "Smith ");
    EXPECT_EQ(r.s.entry_table[0].first_name.str(), "Jo ");
    EXPECT_EQ(r.s.entry_table[0].greeting.str(), " ");

    // With nothing but skipped fields before the hang-up no entry is kept, unlike a form skipped
    // to its end, which is stored as nine blanks.
    test_rig nothing;
    nothing.term.add_keys("{Enter}{Enter}{HUP}");
    EXPECT_THROW(add_entries(nothing.s), terminal_hangup);
    EXPECT_EQ(nothing.s.entry_count, 0);
    EXPECT_EQ(nothing.s.added_count, 0);
}

}  // namespace
