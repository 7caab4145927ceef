// Adding, editing and deleting in whole runs of kov: what the data file and the summary
// show afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/startup.h"
#include "support/kov_test.h"

namespace {

// The first number in the header is the count of entries that follow, so header1 belongs to a file
// of one entry and header2 to a file of two.
const std::string header1 = "  1  48  96  31   4  14@";
const std::string header2 = "  2  48  96  31   4  14@";
// An entry is nine fields, each closed by a blank and @, so an empty field is the blank alone. The
// first name is stored before the last name, although the program asks for the last name first.
const std::string smith = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
const std::string young = "Ann @Young @ @ @ @ @ @ @ @";
const std::string jones = "Ann @Jones @ @ @ @ @ @ @ @";

std::string repeat(const std::string& keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// Last name Jones, first name Ann, the other seven fields skipped.
const std::string type_jones = "Jones{Enter}Ann{Enter}" + repeat("{Enter}", 7);

// In the first case Jones is added and then edited: two F2 keep the names, F1 retypes the street,
// six F2 keep the rest, nine fields in all. Down and Del then remove Smith, which leaves Jones and
// Young. Entries are written in order of last name, so an entry retyped as Adams moves ahead of
// Smith. Keeping all nine fields still counts as an edit.
TEST(EntrySession, DataFileAndSummaryAfterAddingEditingAndDeleting) {
    struct {
        const char* what;
        std::string file;  // empty: no file at the start
        std::string keys;
        std::string written;  // empty: the file is deleted
        std::vector<std::string> summary;
    } cases[] = {
        {"add, edit an address, delete", header2 + smith + young,
         "{Ins}" + type_jones + "{Esc}{Tab}{F2}{F2}{F1}1 Low Road{Enter}" + repeat("{F2}", 6) + "{Down}{Del}{Esc}",
         header2 + "Ann @Jones @1 Low Road @ @ @ @ @ @ @" + young,
         {"   2  names on file  ", "   1  name(s) added", "   1  name(s) deleted", "   1  name(s) edited"}},
        {"add from the empty-book screen", "", "{Ins}" + type_jones + "{Esc}{Esc}", header1 + jones,
         {"   1  names on file  ", "   1  name(s) added"}},
        {"two entries in one command", "", "{Ins}" + type_jones + "{Ins}Adams" + repeat("{Enter}", 9) + "{Esc}{Esc}",
         header2 + " @Adams @ @ @ @ @ @ @ @" + jones, {"   2  names on file  ", "   2  name(s) added"}},
        {"edit keeping every field", header1 + smith, "{Tab}" + repeat("{F2}", 9) + "{Esc}", header1 + smith,
         {"   1  names on file  ", "   1  name(s) edited"}},
        {"edit retyping the last name", header2 + smith + young,
         "{Down}{Tab}{F1}Adams{Enter}" + repeat("{F2}", 8) + "{Esc}", header2 + "Ann @Adams @ @ @ @ @ @ @ @" + smith,
         {"   2  names on file  ", "   1  name(s) edited"}},
        {"delete the only entry", header1 + smith, "{Del}{Esc}", "", {}},
        {"delete the only entry, then add", header1 + smith, "{Del}{Ins}" + type_jones + "{Esc}{Esc}",
         header1 + jones, {"   1  names on file  ", "   1  name(s) added", "   1  name(s) deleted"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        std::string name = dir.file("book.dat");
        if (!c.file.empty()) write_file(name, c.file);
        scripted_terminal term;
        term.add_keys(c.keys);
        EXPECT_EQ(run_kov({name}, environment{}, term), 0);
        // The program has to end exactly on the last key; one left over would mean that it ended
        // too early.
        EXPECT_EQ(term.keys_left(), 0u);
        if (c.written.empty()) {
            EXPECT_FALSE(file_exists(name));
        } else {
            EXPECT_EQ(read_file(name), c.written);
        }
        const screen_snapshot& end = term.final_screen;
        for (size_t i = 0; i < c.summary.size(); ++i)
            EXPECT_EQ(end.row_text(5 + int(i)), std::string(10, ' ') + c.summary[i] + (i == 0 ? name : ""));
        // The row after the last expected line is blank, so an unexpected count line fails the
        // test. When the file is deleted no line is expected at all, and row 5 itself must be
        // blank.
        EXPECT_EQ(end.row_text(5 + int(c.summary.size())), "");
    }
}

// The greeting is the ninth field asked for but the eighth in the file, hence eight F2 before the
// F1 that retypes it.
TEST(EntrySession, ListComesBackAsItWasAfterShowingAndAfterAnEditWithoutNames) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, header2 + smith + young);
    scripted_terminal term;
    // Down to Young; show it; edit its greeting; then the list again
    term.add_keys("{Down}{Enter}{Enter}{Tab}" + repeat("{F2}", 8) + "{F1}Hi{Enter}{Esc}");
    EXPECT_EQ(run_kov({name}, environment{}, term), 0);
    const auto& w = term.waits;
    ASSERT_EQ(w.size(), 17u);  // Down, Enter, the box, Tab, nine fields (F1, H, i, Enter), Esc
    const auto& list = w[1];  // Young highlighted
    EXPECT_EQ(list.text(2, 1, 10), "Young Ann ");
    EXPECT_EQ(w[2].text(8, 17, 10), "Ann Young ");
    // w[3] is the list after the box has closed, w[16] the list after the edit. Both must match
    // w[1] cell by cell, the highlight on Young included.
    for (const auto* after : {&w[3], &w[16]}) {
        EXPECT_EQ(after->cells, list.cells);
        EXPECT_EQ(after->cursor_row, list.cursor_row);
        EXPECT_EQ(after->cursor_column, list.cursor_column);
    }
    EXPECT_EQ(w[3].cursor_visible, list.cursor_visible);
    EXPECT_EQ(read_file(name), header2 + smith + "Ann @Young @ @ @ @ @ @Hi @ @");
}

}  // namespace
