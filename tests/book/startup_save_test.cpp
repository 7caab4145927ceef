// Shut-down: the three outcomes of save_and_exit, the summary, the safety-save notice,
// a rewrite that fails, and the save after a hang-up.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "book/startup.h"
#include "book/startup_steps.h"
#include "store/data_file.h"
#include "support/kov_test.h"

namespace {

// A rig holding the book of one_entry_file, loaded from a file in a temporary directory.
struct saved_book {
    // The book is parsed from the same constant that is written to disk, so memory and file start
    // out equal and a later comparison with one_entry_file tells whether a save touched the file.
    // A false result from parse_address_file means success. book_loaded is set by hand because the
    // program's own start-up is not run here.
    saved_book() {
        name = dir.file("book.dat");
        write_file(name, one_entry_file);
        r.s.name_data_file(name);
        EXPECT_FALSE(parse_address_file(one_entry_file, r.s));
        r.s.book_loaded = true;
    }
    // The exit status; a save that waits for a key past the script's end throws input_ended.
    int save() {
        // save_and_exit leaves by throwing program_exit, so the status is picked up in the
        // handler. input_ended is not caught here and reaches the test, which can then expect it.
        try {
            save_and_exit(r.s);
        } catch (const program_exit& e) {
            return e.status;
        }
        // Reached when save_and_exit returns instead of throwing; -1 makes the comparisons with 0
        // fail.
        return -1;
    }
    std::string row(int n) const {
        // Trailing blanks are cut, so expected rows need no padding and a blank row compares equal
        // to "".
        std::string text = r.con.text_at(n, 0, 80);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    temp_dir dir;
    std::string name;
    test_rig r;
};

}  // namespace

TEST(SaveAndExit, ThreeOutcomesAndTheSummaryWithoutGaps) {
    struct outcome {
        int added, deleted, edited;
        bool remove_all;
        std::vector<std::string> rows;  // rows 5 on; empty: no summary
    };
    // The counters are set directly and need not match the entries. In the case {1, 2, 3} nothing
    // is really deleted: one entry from the file plus one added gives "2  names on file", while
    // the deleted line still shows 2. The two remove_all cases show that an empty book deletes its
    // file whether or not a deletion was counted.
    const outcome cases[] = {
        {0, 0, 0, false, {}},
        {0, 0, 0, true, {}},
        {0, 1, 0, true, {}},
        {2, 0, 1, false, {"3  names on file  ", "2  name(s) added", "1  name(s) edited"}},
        {1, 0, 0, false, {"2  names on file  ", "1  name(s) added"}},
        {0, 0, 4, false, {"1  names on file  ", "4  name(s) edited"}},
        {1, 2, 3, false, {"2  names on file  ", "1  name(s) added", "2  name(s) deleted", "3  name(s) edited"}},
        {0, 1, 0, false, {"1  names on file  ", "1  name(s) deleted"}},
    };
    for (const outcome& c : cases) {
        saved_book b;
        for (int i = 0; i < c.added; ++i) b.r.add(make_entry("Added" + std::to_string(i), "A"));
        b.r.s.added_count = int16_t(c.added);
        b.r.s.deleted_count = int16_t(c.deleted);
        b.r.s.edited_count = int16_t(c.edited);
        if (c.remove_all)
            while (b.r.s.entry_count > 0) b.r.s.remove_entry(0);
        // Text left over from earlier; the check of the rows outside the summary fails if the exit
        // does not clear it.
        b.r.con.put_text_at(3, 3, 7, "old screen");
        EXPECT_EQ(b.save(), 0);
        if (c.remove_all) {
            EXPECT_FALSE(file_exists(b.name)) << "an empty book deletes its file";
        } else if (c.rows.empty()) {
            EXPECT_EQ(read_file(b.name), one_entry_file) << "nothing changed: the file is left alone";
        } else {
            EXPECT_EQ(read_file(b.name), format_address_file(b.r.s));
        }
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The summary starts at column 10 and the one-digit number stands at column 13, after
            // three more blanks. The file name follows on the first row alone.
            std::string expected = std::string(10, ' ') + "   " + c.rows[i] + (i == 0 ? b.name : "");
            EXPECT_EQ(b.row(5 + int(i)), expected);
            EXPECT_EQ(b.r.con.attr_at(5 + int(i), 10), 4) << "in the list colour";
        }
        for (int row = 0; row < 25; ++row)
            if (row < 5 || row >= 5 + int(c.rows.size())) {
                EXPECT_EQ(b.row(row), "") << "row " << row;
            }
        if (!c.rows.empty()) {
            // The last summary row is 5 + n - 1: with three rows the cursor ends on row 7, just
            // past the trimmed text.
            EXPECT_EQ(b.r.con.cursor_row(), 4 + int(c.rows.size()));
            EXPECT_EQ(b.r.con.cursor_column(), int(b.row(4 + int(c.rows.size())).size())) << "after the last text";
        }
    }
}

TEST(SaveAndExit, SafetySaveNotice) {
    // The notice must appear whether or not there is something to write; the summary below it
    // depends on a change.
    for (bool changed : {false, true}) {
        saved_book b;
        b.r.s.safety_save_requested = true;
        b.r.s.edited_count = changed ? 1 : 0;
        EXPECT_EQ(b.save(), 0);
        const console& con = b.r.con;
        EXPECT_EQ(con.text_at(1, 10, 37), " Security measure - work being saved ");
        EXPECT_EQ(con.text_at(2, 10, 37), " to file as back-up precaution.      ");
        EXPECT_EQ(b.row(4), "           Type   kov " + b.name + "   to re-run");
        EXPECT_EQ(con.attr_at(1, 10), 31);
        EXPECT_EQ(con.attr_at(2, 46), 31);
        EXPECT_EQ(con.attr_at(4, 10), 48);
        // The line is built from column 10 as 12 characters, the name, and 12 more, so its last
        // coloured cell is 10 + 12 + name + 11. The cursor check further down expects the column
        // after that.
        EXPECT_EQ(con.attr_at(4, 10 + 12 + int(b.name.size()) + 11), 48);
        if (changed) {
            EXPECT_EQ(b.row(5), "             1  names on file  " + b.name);
            EXPECT_EQ(b.row(6), "             1  name(s) edited");
        } else {
            EXPECT_EQ(read_file(b.name), one_entry_file);
            EXPECT_EQ(b.row(5), "");
            EXPECT_EQ(con.cursor_row(), 4);
            EXPECT_EQ(con.cursor_column(), 10 + 12 + int(b.name.size()) + 12);
        }
    }
}

TEST(SaveAndExit, AFailedRewriteIsReportedAndTriedAgain) {
    saved_book b;
    b.r.add(make_entry("Jones", "Ann"));
    b.r.s.added_count = 1;
    // The first two writes fail with ENOSPC and the third goes through.
    b.r.s.save_faults.write = {2, ENOSPC};
    // The keys match three waits: x is refused and the question stays, the first r runs into the
    // second fault and asks again, the second r saves.
    b.r.term.add_keys("xrr");
    EXPECT_EQ(b.save(), 0);
    ASSERT_EQ(b.r.term.waits.size(), 3u);
    const screen_snapshot& asked = b.r.term.waits[0];
    EXPECT_EQ(asked.row_text(10), "     The names could not be saved to file");
    EXPECT_EQ(asked.row_text(11), "     " + b.name);
    EXPECT_EQ(asked.row_text(12), "     writing: No space left on device");
    EXPECT_EQ(asked.row_text(13), "     The file is as it was; the names are still held here.");
    EXPECT_EQ(asked.row_text(15), "     Press R to try again, or N to save to another file");
    // The texts begin with a coloured blank at column 4, which is why the rows read back with five
    // leading blanks and the colour is checked at column 4.
    EXPECT_EQ(asked.attr(10, 4), 31);
    EXPECT_EQ(asked.attr(15, 4), 48);
    EXPECT_EQ(b.r.term.waits[1].bells, 1) << "a key other than R or N asks again";
    // After the retry that works the screen shows the summary alone.
    EXPECT_EQ(read_file(b.name), format_address_file(b.r.s));
    EXPECT_EQ(b.row(5), "             2  names on file  " + b.name);
    EXPECT_EQ(b.row(6), "             1  name(s) added");
    for (int row = 7; row < 25; ++row) EXPECT_EQ(b.row(row), "");
}

TEST(SaveAndExit, TheOldFileStaysWhileTheSaveFails) {
    saved_book b;
    b.r.s.edited_count = 1;
    b.r.s.entry_table[0].last_name.assign("Smythe ");
    // The fault hits the last step, after the new contents have been written to a temporary file,
    // so this covers both the old file's survival and the removal of that temporary file.
    b.r.s.save_faults.rename = {1, EIO};
    // The script ends at the question: the program stops there, the old file as it was.
    EXPECT_THROW(b.save(), input_ended);
    EXPECT_EQ(read_file(b.name), one_entry_file);
    EXPECT_EQ(b.r.term.last().row_text(12), "     putting the new file in place: Input/output error");
    // A default-made iterator is the end of the directory, so the distance is the number of
    // entries: book.dat and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(b.dir.path), {}), 1) << "no temporary file left";
}

TEST(SaveAndExit, SavingToAnotherFileWhenTheDirectoryIsGone) {
    saved_book b;
    temp_dir elsewhere;
    std::string other = elsewhere.file("rescued.dat");
    b.r.s.edited_count = 1;
    std::filesystem::remove_all(b.dir.path);
    // The first n opens the name prompt and Enter leaves it empty, which leads back to the
    // question. The second n is therefore an answer again and not the first letter of the file
    // name.
    b.r.term.add_keys("n{Enter}n" + other + "{Enter}");
    EXPECT_EQ(b.save(), 0);
    ASSERT_GE(b.r.term.waits.size(), 3u);
    // The comparison stops after the 41 characters up to the colon, leaving out the system's
    // reason.
    EXPECT_EQ(b.r.term.waits[0].row_text(12).substr(0, 41), "     creating a temporary file beside it:");
    EXPECT_EQ(b.r.term.waits[1].row_text(17), "     Save to file:");
    // The prompt fills columns 5 to 17 and a blank follows, so typing starts at column 19.
    EXPECT_EQ(b.r.term.waits[1].cursor_column, 19);
    // Only the edit counter was raised, not an entry, so the rescued file equals the original
    // bytes.
    EXPECT_EQ(read_file(other), one_entry_file) << "the book is saved under the new name";
    EXPECT_EQ(b.r.s.data_file_name.shown, other);
    EXPECT_EQ(b.row(5), "             1  names on file  " + other);
}

namespace {

using hangup_outcome = hangup_save::outcome;

// What a save after a hang-up did, and where the book went.
std::pair<hangup_outcome, std::string> saved_as(const hangup_save& h) { return {h.what, h.file}; }

}  // namespace

TEST(SaveAfterHangUp, SavesAsEscWouldWithoutAsking) {
    saved_book b;
    // The three steps share one book and build on each other: nothing changed, then one edit, then
    // no entries left.
    EXPECT_EQ(saved_as(save_after_hangup(b.r.s)), std::pair(hangup_outcome::unchanged, std::string()));
    EXPECT_EQ(read_file(b.name), one_entry_file);

    b.r.s.edited_count = 1;
    b.r.s.entry_table[0].first_name.assign("Dr. J. ");
    EXPECT_EQ(saved_as(save_after_hangup(b.r.s)), std::pair(hangup_outcome::saved, b.name));
    // The header takes 24 bytes, so the first field of the first entry starts at offset 24.
    EXPECT_EQ(read_file(b.name).substr(24, 8), "Dr. J. @");

    b.r.s.remove_entry(0);
    EXPECT_EQ(saved_as(save_after_hangup(b.r.s)), std::pair(hangup_outcome::deleted, std::string()));
    EXPECT_FALSE(file_exists(b.name));
    // No key was waited for in the three saves; after a hang-up nobody could answer.
    EXPECT_TRUE(b.r.term.waits.empty());
}

TEST(SaveAfterHangUp, AFailedRewriteGoesToAnEmergencyCopy) {
    saved_book b;
    b.r.s.added_count = 1;
    b.r.add(make_entry("Jones", "Ann"));
    // One creation fails, which is the one for the book itself; the next, for the emergency copy,
    // succeeds.
    b.r.s.save_faults.create = {1, EROFS};
    EXPECT_EQ(saved_as(save_after_hangup(b.r.s)), std::pair(hangup_outcome::saved, b.name + ".saved"));
    EXPECT_EQ(read_file(b.name), one_entry_file);
    EXPECT_EQ(read_file(b.name + ".saved"), format_address_file(b.r.s));

    // When the directory cannot take it either, the copy goes to the home directory.
    test_rig r(25, 80, true, {{"HOME", b.dir.path.string()}, {"TMPDIR", "/nonexistent"}});
    // Neither the book nor a copy beside it can be created in this directory, so the search moves
    // on to HOME.
    r.s.name_data_file("/nonexistent/dir/book.dat");
    r.s.book_loaded = true;
    r.s.added_count = 1;
    r.add(make_entry("Jones", "Ann"));
    // The copy of the first case holds the plain name there: this one takes a name of its own.
    EXPECT_EQ(saved_as(save_after_hangup(r.s)),
              std::pair(hangup_outcome::saved, b.dir.file("book.dat.saved-" + std::to_string(getpid()) + "-1")));
    // The first copy holds two entries and the second book one, so this comparison would fail if
    // the second save had overwritten it.
    EXPECT_EQ(read_file(b.name + ".saved"), format_address_file(b.r.s));
    // The order is the order of trying: beside the book, in HOME, in TMPDIR. The numbered names
    // used when a plain one is taken are not listed.
    EXPECT_EQ(emergency_file_names(r.s), (std::vector<std::string>{"/nonexistent/dir/book.dat.saved",
                                                                    b.dir.file("book.dat.saved"),
                                                                    "/nonexistent/book.dat.saved"}));
    // Nowhere to write at all: the caller is told.
    test_rig lost(25, 80, true, {{"TMPDIR", "/nonexistent"}});
    lost.s.name_data_file("/nonexistent/book.dat");
    lost.s.book_loaded = true;
    lost.s.added_count = 1;
    lost.add(make_entry("Jones", "Ann"));
    EXPECT_EQ(save_after_hangup(lost.s).what, hangup_outcome::lost);
}

TEST(SaveAfterHangUp, AHangUpAtTheFailedSaveQuestionStillSaves) {
    temp_dir dir;
    std::string name = dir.file("new.dat");
    scripted_terminal term;
    // The first Esc answers the question about adding another name and the second leaves the
    // program, which starts the save. Its single write fault brings up the question, and the
    // hang-up arrives there.
    term.add_keys("{Ins}Jones{Enter}Ann{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}{HUP}");
    file_faults faults;
    faults.write = {1, ENOSPC};
    EXPECT_EQ(run_kov({name}, {}, term, faults), 0);
    EXPECT_EQ(term.last().row_text(12), "     writing: No space left on device");
    // The form asks for the last name first, but the file stores the first name first. A skipped
    // field is written as one blank before its @.
    EXPECT_EQ(read_file(name), "  1  48  96  31   4  14@Ann @Jones @ @ @ @ @ @ @ @");
}
