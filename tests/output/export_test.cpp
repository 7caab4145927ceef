/*
 * Checks two exports of the whole entry table: export_ascii, which asks for a delimiter and a file
 * name and adds to that file, and export_dbase, which asks for neither and replaces KOVBASE.TXT in
 * the current directory. A test queues the keys, runs the export on the rig's s, then reads the
 * file's bytes and the snapshots taken at the waits. export_rig saves the screen and the table in
 * its constructor, and expect_restored compares them at the end, after success as well as failure.
 * Tests that use bare file names enter a temporary directory first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/export.h"
#include "support/kov_test.h"

namespace {

namespace fs = std::filesystem;

// A rig with two entries and something on the screen to be restored.
struct export_rig : test_rig {
    export_rig() {
        add(make_entry("Smith", "Anna", "1 High St", "Townsville", "", "", "AB1 2CD", "555 1234", "Dear Anna"));
        add(make_entry("Lee", "Bo"));
        for (int row = 0; row <= con.screen_rows; ++row) con.put_text_at(row, 0, 4, "list screen row " + std::to_string(row));
        // Away from the 29, 85 expected at the end, so a cursor that is never moved fails the
        // check.
        con.set_cursor(3, 5);
        before = cells();
        table_before = s.entry_table;
    }
    std::vector<uint16_t> cells() const {
        std::vector<uint16_t> out;
        for (int row = 0; row < con.cell_rows(); ++row)
            for (int col = 0; col < con.cell_columns(); ++col) out.push_back(con.cell(row, col));
        return out;
    }
    // The screen is as it was, the table untouched, the cursor out of sight.
    void expect_restored() const {
        EXPECT_EQ(cells(), before);
        EXPECT_EQ(s.entry_table, table_before);
        EXPECT_EQ(s.entry_count, 2);
        EXPECT_EQ(s.added_count + s.deleted_count + s.edited_count, 0);
        EXPECT_EQ(con.cursor_row(), 29);
        EXPECT_EQ(con.cursor_column(), 85);
    }
    std::vector<uint16_t> before;
    decltype(s.entry_table) table_before;
};

// The two entries with delimiter d: nine groups of field, blank, delimiter each.
std::string two_entries(char d) {
    std::string out;
    // The fields carry a trailing blank of their own, so with the added one a group has two blanks
    // before the delimiter. An empty field is a single blank. The first name leads, though
    // make_entry takes the surname first.
    for (const char* field : {"Anna ", "Smith ", "1 High St ", "Townsville ", " ", " ", "AB1 2CD ", "555 1234 ", "Dear Anna "})
        out += std::string(field) + ' ' + d;
    for (const char* field : {"Bo ", "Lee ", " ", " ", " ", " ", " ", " ", " "}) out += std::string(field) + ' ' + d;
    return out;
}

const std::string z_export =
    "Anna  \nSmith  \n1 High St  \nTownsville  \n  \n  \nAB1 2CD  \n555 1234  \nDear Anna  \n"
    "Bo  \nLee  \n  \n  \n  \n  \n  \n  \n  \n";

TEST(ExportAscii, LowerZGivesNineLinesAnEntry) {
    temp_dir dir;
    export_rig r;
    // The delimiter question takes the z at once, without Enter; the rest answers the question for
    // the name.
    r.term.add_keys("z" + dir.file("out.txt") + "{Enter}");
    EXPECT_EQ(export_ascii(r.s), next_step::same_page);
    EXPECT_EQ(read_file(dir.file("out.txt")), z_export);
    r.expect_restored();
}

TEST(ExportAscii, ATypedNameOutsideAsciiIsSpelledInUtf8OnDisk) {
    temp_dir dir;
    export_rig r;
    // The ö and ß are one character each but two bytes each in UTF-8. The file is looked for below
    // under that two-byte spelling.
    r.term.add_keys("z" + dir.file("Größe.txt") + "{Enter}");
    export_ascii(r.s);
    EXPECT_EQ(read_file(dir.file("Größe.txt")), z_export);
}

TEST(ExportAscii, CommaGivesOneLineEndingInTheLastComma) {
    temp_dir dir;
    export_rig r;
    r.term.add_keys("," + dir.file("out.txt") + "{Enter}");
    export_ascii(r.s);
    std::string bytes = read_file(dir.file("out.txt"));
    EXPECT_EQ(bytes,
              "Anna  ,Smith  ,1 High St  ,Townsville  ,  ,  ,AB1 2CD  ,555 1234  ,Dear Anna  ,"
              "Bo  ,Lee  ,  ,  ,  ,  ,  ,  ,  ,");
    // Nothing closes the line: the last comma is the last byte, and there is no line end between
    // the entries either.
    EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
}

TEST(ExportAscii, OtherDelimitersAreTheCharacterItself) {
    // Only lower-case z stands for a line feed: capital Z is taken as it is, Enter gives 13 rather
    // than 10, and Ctrl-C gives 3 instead of breaking off. F1 and Down have no character code, so
    // the question waits on until the tilde.
    struct {
        const char* keys;
        char delimiter;
    } cases[] = {{"Z", 'Z'}, {"{Enter}", 13}, {"{Tab}", 9}, {"{C-c}", 3}, {"{Space}", ' '}, {"{F1}{Down}~", '~'}};
    for (auto c : cases) {
        SCOPED_TRACE(c.keys);
        temp_dir dir;
        export_rig r;
        r.term.add_keys(std::string(c.keys) + dir.file("out.txt") + "{Enter}");
        export_ascii(r.s);
        EXPECT_EQ(read_file(dir.file("out.txt")), two_entries(c.delimiter));
    }
}

TEST(ExportAscii, TheBoxAndTheQuestionsOn80x25) {
    temp_dir dir;
    export_rig r;
    r.term.add_keys("{F5}z" + dir.file("o") + "{Enter}");
    export_ascii(r.s);
    // A key without a character code leaves the question waiting.
    ASSERT_GE(r.term.waits.size(), 3u);
    // Wait 0 comes before F5 and wait 1 before z, and both must show the same screen. Wait 2 is
    // then the first one of the name question.
    for (int i : {0, 1}) {
        const screen_snapshot& q = r.term.waits[size_t(i)];
        EXPECT_EQ(q.text(8, 17, 38), "Press the character you wish to use to");
        EXPECT_EQ(q.text(9, 17, 39), "delineate fields.                      ");
        EXPECT_EQ(q.text(10, 17, 39), "(For a line feed, press z)             ");
        EXPECT_EQ(q.text(12, 17, 28), "                            ");
        EXPECT_EQ(q.cursor_row, 11);
        EXPECT_EQ(q.cursor_column, 17);
        EXPECT_EQ(q.attr(8, 17), 96);
        // Frame in attribute 15 from (6,14) to (19,58), inside blanked in the highlight colour.
        EXPECT_EQ(q.char_at(6, 14), 218);
        // 218, 191, 192 and 217 are the line-drawing corners of code page 437: top left, top
        // right, bottom left and bottom right.
        EXPECT_EQ(q.char_at(6, 58), 191);
        EXPECT_EQ(q.char_at(19, 14), 192);
        EXPECT_EQ(q.char_at(19, 58), 217);
        EXPECT_EQ(q.attr(19, 58), 15);
        EXPECT_EQ(q.char_at(18, 57), ' ');
        EXPECT_EQ(q.attr(18, 57), 96);
        EXPECT_EQ(q.attr(20, 14), 4);
    }
    const screen_snapshot& name = r.term.waits[2];
    EXPECT_EQ(name.text(12, 17, 28), "Enter name of file to write ");
    EXPECT_EQ(name.cursor_row, 13);
    EXPECT_EQ(name.cursor_column, 17);
    EXPECT_EQ(name.text(11, 17, 1), " ");  // the delimiter is not echoed
    EXPECT_EQ(r.term.waits.back().text(13, 17, 2), dir.file("o").substr(0, 2));  // the name is
    r.expect_restored();
}

TEST(ExportAscii, TwoExportsAreAppendedToOneFile) {
    temp_dir dir;
    export_rig r;
    write_file(dir.file("out.txt"), "before\n");
    r.term.add_keys("z" + dir.file("out.txt") + "{Enter}" + "z" + dir.file("out.txt") + "{Enter}");
    export_ascii(r.s);
    export_ascii(r.s);
    EXPECT_EQ(read_file(dir.file("out.txt")), "before\n" + z_export + z_export);
    r.expect_restored();
}

TEST(ExportAscii, FilesThatCannotBeOpened) {
    temp_dir dir;
    working_directory in(dir.path);
    fs::create_directory(dir.path / "adir");
    write_file("readonly", "kept");
    fs::permissions("readonly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string long_name(64, 'n');
    for (const std::string& name : {std::string("adir"), long_name, std::string(""), std::string("readonly")}) {
        SCOPED_TRACE(name);
        export_rig r;
        // The final x answers the Press any key message. No keys being left afterwards shows that
        // it was waited for.
        r.term.add_keys("z" + name + "{Enter}x");
        export_ascii(r.s);
        const screen_snapshot& w = r.term.last();
        EXPECT_EQ(w.text(14, 17, 33), "File cannot be opened for writing");
        EXPECT_EQ(w.text(15, 17, 13), "Press any key");
        EXPECT_EQ(r.term.keys_left(), 0u);
        r.expect_restored();
    }
    EXPECT_FALSE(file_exists(long_name));
    EXPECT_TRUE(fs::is_empty(dir.path / "adir"));
    EXPECT_EQ(read_file("readonly"), "kept");  // also when the tests run as root
}

TEST(ExportAscii, AWriteFailureIsReportedWithTheReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    export_rig r;
    // The open succeeds here, so the failure shows later: the Writing file line stays and the
    // reason goes below it.
    r.term.add_keys("z/dev/full{Enter}x");
    export_ascii(r.s);
    const screen_snapshot& w = r.term.last();
    EXPECT_EQ(w.text(14, 17, 16), "Writing file ...");
    EXPECT_EQ(w.text(15, 17, 30), "The file could not be written:");
    EXPECT_EQ(w.row_text(16).substr(17, 23), "No space left on device");
    EXPECT_EQ(w.text(17, 17, 13), "Press any key");
    // 179 is the vertical line of the frame: the reason was written without running over the right
    // edge.
    EXPECT_EQ(w.char_at(16, 58), 179);  // inside the box
    EXPECT_EQ(r.term.keys_left(), 0u);
    r.expect_restored();
}

TEST(ExportDbase, TildesCommasAndCrLf) {
    temp_dir dir;
    // The name is fixed and relative, so without this the export would replace a KOVBASE.TXT where
    // the tests were started.
    working_directory in(dir.path);
    export_rig r;
    EXPECT_EQ(export_dbase(r.s), next_step::same_page);
    // Here the field's own blank is the only one, as in ~Anna ~, while export_ascii adds a second.
    // No comma follows the ninth field, and each entry ends in CR LF.
    EXPECT_EQ(read_file("KOVBASE.TXT"),
              "~Anna ~,~Smith ~,~1 High St ~,~Townsville ~,~ ~,~ ~,~AB1 2CD ~,~555 1234 ~,~Dear Anna ~\r\n"
              "~Bo ~,~Lee ~,~ ~,~ ~,~ ~,~ ~,~ ~,~ ~,~ ~\r\n");
    EXPECT_TRUE(r.term.waits.empty());  // no wait after a successful write
    r.expect_restored();
}

TEST(ExportDbase, TheSecondExportReplacesTheFirstAndTildesStayAsTheyAre) {
    temp_dir dir;
    working_directory in(dir.path);
    export_rig r;
    export_dbase(r.s);
    test_rig other;
    other.add(make_entry("O~Neil", "Pat~"));
    export_dbase(other.s);
    // A tilde inside a field is neither doubled nor removed, so O~Neil becomes ~O~Neil ~.
    EXPECT_EQ(read_file("KOVBASE.TXT"), "~Pat~ ~,~O~Neil ~,~ ~,~ ~,~ ~,~ ~,~ ~,~ ~,~ ~\r\n");
}

TEST(ExportDbase, KovbaseThatCannotBeOverwritten) {
    for (bool directory : {true, false}) {
        SCOPED_TRACE(directory ? "a directory" : "a read-only file");
        temp_dir dir;
        working_directory in(dir.path);
        if (directory) {
            fs::create_directory("KOVBASE.TXT");
        } else {
            write_file("KOVBASE.TXT", "kept");
            fs::permissions("KOVBASE.TXT", fs::perms::owner_read);
        }
        export_rig r;
        r.term.add_keys("x");
        export_dbase(r.s);
        ASSERT_EQ(r.term.waits.size(), 1u);
        const screen_snapshot& w = r.term.last();
        EXPECT_EQ(w.text(9, 17, 38), "File KOVBASE.TXT cannot be overwritten");
        EXPECT_EQ(w.text(10, 17, 13), "Press any key");
        EXPECT_EQ(w.attr(9, 17), 96);
        if (directory) EXPECT_TRUE(fs::is_empty("KOVBASE.TXT"));
        else EXPECT_EQ(read_file("KOVBASE.TXT"), "kept");  // also when the tests run as root
        r.expect_restored();
    }
}

TEST(ExportDbase, AWriteFailureIsReportedWithTheReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    temp_dir dir;
    working_directory in(dir.path);
    // The export takes no name, so the link is what leads its fixed name to a device that opens
    // but cannot be written.
    fs::create_symlink("/dev/full", "KOVBASE.TXT");
    export_rig r;
    r.term.add_keys("x");
    export_dbase(r.s);
    ASSERT_EQ(r.term.waits.size(), 1u);
    const screen_snapshot& w = r.term.last();
    EXPECT_EQ(w.text(9, 17, 27), "Writing file KOVBASE.TXT...");
    EXPECT_EQ(w.text(10, 17, 38), "File KOVBASE.TXT could not be written:");
    EXPECT_EQ(w.row_text(11).substr(17, 23), "No space left on device");
    EXPECT_EQ(w.text(12, 17, 13), "Press any key");
    r.expect_restored();
}

}  // namespace
