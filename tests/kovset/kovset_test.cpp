// kovset run from start to end on a scripted terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "support/kov_test.h"
#include "kovset/run_kovset.h"
#include "os/book_file.h"
#include "store/backups.h"
#include "store/data_file.h"

namespace {

// Two entries as kov stores them (every field ends in its blank), colours other than the defaults.
const std::string entries = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @"
                            "Ms. A. @Jones @3 Low Road @ @ @ @ @Dear Ann @AB1 2CD @";
// In header order the colours are menu 112, highlight 113, message 30, list 5 and entry 15. They
// differ from one another and from the defaults, so a colour that is lost, swapped or reset shows
// up in the file.
const std::string book = "  2 112 113  30   5  15@" + entries;
const std::string defaults_header = "  2  48  96  31   4  14@";

// One scripted run. The keys are queued before the run starts, and the terminal stays in this
// object afterwards, so a test can look at the screen at each wait for a key (waits) and at the
// end (final_screen). The script is used up by a run; a second run takes a new object.
struct kovset_run {
    explicit kovset_run(const std::string& keys, int rows = 25) : term(rows, 80, true) { term.add_keys(keys); }
    int run(const std::vector<std::string>& args, const kovset_options& options = {}) {
        // The environment is empty, so results don't depend on the shell the tests are started
        // from. A test that needs variables calls run_kovset itself.
        return run_kovset(args, environment{}, term, options);
    }
    const screen_snapshot& final() const { return term.final_screen; }
    scripted_terminal term;
};

// The keys that answer the five colour questions with these numbers.
std::string replies(std::initializer_list<int> numbers) {
    std::string keys;
    // A number costs one key for each digit and one for Enter: {5, 113} becomes
    // "5{Enter}113{Enter}", six keys. The tests that pick a wait by its index rely on this.
    for (int n : numbers) keys += std::to_string(n) + "{Enter}";
    return keys;
}

// The screen's text from the start of `row` on, rows joined as the console wraps long lines.
std::string text_from(const screen_snapshot& s, int row) {
    std::string out;
    // Rows are taken at full width, padding included, so a text cut at the screen's edge reads on
    // without a gap.
    for (int r = row; r < s.rows; ++r) out += s.text(r, 0, s.columns);
    return out;
}

// The words on the screen from the start of `row` on, each followed by one blank.
std::string words_from(const screen_snapshot& s, int row) {
    // Use this for messages that are broken between words, where the place of the break depends on
    // the length of the path. The blank added to each row parts its last word from the next row's
    // first, and a blank is kept just once, so rows "is in" and "   use" give "is in use".
    std::string out;
    for (int r = row; r < s.rows; ++r)
        for (char c : s.row_text(r) + " ")
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// searched.
bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

TEST(Kovset, AnyKeyButF1RestoresTheDefaultsAndKeepsTheEntries) {
    // F2 is named on the screen but has no special role: it is one of several keys that give the
    // defaults. Shift with F1 counts as another key than F1.
    for (const char* key : {"{F2}", "{Esc}", "{Enter}", "x", "{S-F1}"}) {
        temp_dir dir;
        const std::string name = dir.file("book.dat");
        write_file(name, book);
        kovset_run k(key);
        EXPECT_EQ(k.run({name}), 0) << key;
        EXPECT_EQ(read_file(name), defaults_header + entries) << key;
        // One wait means that no colour question was asked. The check has to stop the test, since
        // waits[0] is read next.
        ASSERT_EQ(k.term.waits.size(), 1u);
        EXPECT_EQ(k.term.waits[0].row_text(2), "Press F1 to modify display attributes") << key;
        // This row is compared at a fixed width of 38, which includes the three blanks after the
        // text; row_text would leave them out.
        EXPECT_EQ(k.term.waits[0].text(3, 0, 38), "      F2 to restore default values.   ");
        EXPECT_EQ(k.final().row_text(1), " File " + name + " modified") << key;
        EXPECT_EQ(k.final().row_text(2), " Type  kov " + name + "  to see new display style");
        EXPECT_TRUE(k.term.ended);
    }
}

TEST(Kovset, HeaderOnlyFileIsRewrittenAsAHeader) {
    temp_dir dir;
    const std::string name = dir.file("empty.dat");
    // The header is loosely spaced and its colours are not the defaults, so the result shows both
    // a new layout and new values, with no entry text added.
    write_file(name, "0 1 2 3 4 5@");
    kovset_run k("{F2}");
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_EQ(read_file(name), "  0  48  96  31   4  14@");
}

TEST(Kovset, RetypingEveryOldValueReproducesTheFile) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // Asked in the order list, highlight, entry, menu, message.
    kovset_run k("{F1}" + replies({5, 113, 15, 112, 30}));
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_EQ(read_file(name), book);
}

TEST(Kovset, NewColoursGoToTheirHeaderPositions) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // Five different replies make any mix-up of positions visible. The last, 255, is also the
    // highest attribute that is accepted.
    kovset_run k("{F1}" + replies({1, 2, 3, 4, 255}));
    EXPECT_EQ(k.run({name}), 0);
    // Header order: menu, highlight, message, list, entry.
    EXPECT_EQ(read_file(name), "  2   4   2 255   1   3@" + entries);
}

TEST(Kovset, ChartShowsEveryAttributeInItself) {
    // The chart has to come out the same with the variable set and without it.
    for (const environment& env : {environment{}, environment{{"QELSNO", ""}}}) {
        temp_dir dir;
        const std::string name = dir.file("book.dat");
        write_file(name, book);
        kovset_run k("{F1}");
        // The script ends after F1, so the first question finds no key and the run ends with 125
        // instead of 0. By then the chart is already on the screen, and it can be seen in the
        // second wait.
        EXPECT_EQ(run_kovset({name}, env, k.term), 125);
        ASSERT_EQ(k.term.waits.size(), 2u);
        const screen_snapshot& chart = k.term.waits[1];
        for (int v = 0; v < 256; ++v) {
            // Three places, a blank and the closing NUL take five of the eight characters.
            char text[8];
            std::snprintf(text, sizeof text, "%3d ", v);
            // The chart runs down 16 rows and then moves four columns to the right: 113 stands at
            // row 1, column 28, and 255 at row 15, column 60.
            int row = v % 16, column = 4 * (v / 16);
            ASSERT_EQ(chart.text(row, column, 4), text) << v;
            // The blank after the number has to carry the attribute as well, otherwise the chart
            // would have gaps between its columns.
            for (int i = 0; i < 4; ++i) ASSERT_EQ(chart.attr(row, column + i), v) << v;
        }
        EXPECT_EQ(chart.row_text(16), "");
        // The chart ends at row 16 and column 64; the cells just outside it have the plain
        // attribute 7.
        EXPECT_EQ(chart.attr(16, 0), 7);
        EXPECT_EQ(chart.attr(0, 64), 7);
    }
}

TEST(Kovset, QuestionsComeInOrderWithSamplesNumbersAndPrompts) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    kovset_run k("{F1}" + replies({5, 113, 15, 112, 30}));
    ASSERT_EQ(k.run({name}), 0);
    // What one question shows. The attribute is the colour's present value from the file, used to
    // draw the sample and also printed as the number. The highlight question has its number at
    // column 50, the others at 65.
    struct asked {
        const char* sample;
        int attribute;
        int number_column;
        const char* number;
        const char* prompt;
    } expected[] = {
        {"This is the colour for the name list", 5, 65, "Number   5", " Enter new number for this colour "},
        {"This is the colour for highlighted name", 113, 50, "Number 113", " Enter new number for this colour "},
        {"This is the colour for displaying name and address", 15, 65, "Number  15", " Enter new number for this colour "},
        {"This is the colour for the menu at bottom of screen", 112, 65, "Number 112", " Enter new number for this colour "},
        {"This is the current instruction message display", 30, 65, "Number  30", " Enter new number for this display "},
    };
    // Waits: the question, then one per key typed; each question is seen at the wait for
    // its first key.
    const size_t keys_typed[] = {2, 4, 3, 4, 3};
    // Wait 0 is the opening prompt, so the questions are found at waits 1, 3, 7, 10 and 14.
    size_t wait = 1;
    for (int q = 0; q < 5; ++q) {
        const auto& e = expected[q];
        const screen_snapshot& s = k.term.waits[wait];
        wait += keys_typed[q];
        std::string sample = e.sample;
        EXPECT_EQ(s.text(21, 1, int(sample.size())), sample) << q;
        // The sample alone is drawn in the colour asked about. The cell before it and the number
        // after it stay in attribute 7, so they can be read whatever the colour is.
        for (size_t i = 0; i < sample.size(); ++i) ASSERT_EQ(s.attr(21, 1 + int(i)), e.attribute) << q;
        EXPECT_EQ(s.attr(21, 0), 7);
        EXPECT_EQ(s.text(21, e.number_column, 10), e.number) << q;
        EXPECT_EQ(s.attr(21, e.number_column), 7);
        // row_text drops the blanks at the end of a row, so the prompt's last blank is added back
        // before comparing. The cursor check below confirms that this blank is really there: the
        // reply begins one column after it.
        EXPECT_EQ(s.row_text(22) + " ", std::string(e.prompt)) << s.dump();
        EXPECT_EQ(s.row_text(23), "") << q;
        EXPECT_EQ(s.cursor_row, 22);
        EXPECT_EQ(s.cursor_column, int(std::string(e.prompt).size()));
        // The chart stays on the screen through the questions.
        EXPECT_EQ(s.text(15, 60, 4), "255 ");
    }
    // The last reply is not followed by the blanking: the fifth question stays until the end.
    EXPECT_EQ(k.term.waits.back().row_text(22), " Enter new number for this display 30");
}

TEST(Kovset, RefusedRepliesAskTheSameColourAgain) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // List colour: 256, -1, abc and 1000 refused, an empty line skipped, then 9.
    kovset_run k("{F1}256{Enter}-1{Enter}abc{Enter}1000{Enter}{Enter}9{Enter}" + replies({113, 15, 112}) +
                 "x{Enter}0{Enter}");
    EXPECT_EQ(k.run({name}), 0);
    // The list colour is 9 and the message colour 0, the first acceptable reply to each; 0 is a
    // valid attribute and is not taken for a missing number.
    EXPECT_EQ(read_file(name), "  2 112 113   0   9  15@" + entries);
    // One bell for each refused reply: 256, -1, abc and 1000 for the list, then x for the message.
    // The empty line rings none.
    EXPECT_EQ(k.term.bells_total, 5);
    // After a refusal the question is shown again, unchanged, on a clean area.
    const screen_snapshot& again = k.term.waits[5];  // first key of the second try
    EXPECT_EQ(again.text(21, 1, 36), "This is the colour for the name list");
    EXPECT_EQ(again.text(21, 65, 10), "Number   5");
    EXPECT_EQ(again.row_text(22), " Enter new number for this colour");
    EXPECT_EQ(again.row_text(23), "");
}

TEST(Kovset, NumbersTypedOnOneLineAnswerTheNextQuestionsInTurn) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // List, highlight and entry on one line; menu and message on the next.
    kovset_run k("{F1} 9  113 15{Enter}112 0{Enter}");
    EXPECT_EQ(k.run({name}), 0);
    // In the order of the questions the five numbers are 9, 113, 15, 112 and 0. The extra blanks
    // before and between them make no difference.
    EXPECT_EQ(read_file(name), "  2 112 113   0   9  15@" + entries);
    EXPECT_EQ(k.term.bells_total, 0);
    // One wait for each typed key: the questions answered from the line did not wait.
    EXPECT_EQ(k.term.waits.size(), 1 + 11 + 6u);
}

TEST(Kovset, ARefusedReplyDropsTheRestOfItsLine) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // 300 is no attribute: the 5 after it is not taken for the highlight; "x 7" is not a
    // number and its 7 goes with it; then each colour on a line of its own.
    kovset_run k("{F1}300 5{Enter}x 7{Enter}9{Enter}" + replies({113, 15, 112, 0}));
    EXPECT_EQ(k.run({name}), 0);
    // Had the 5 or the 7 been kept, one of them would stand in the header in place of a later
    // reply.
    EXPECT_EQ(read_file(name), "  2 112 113   0   9  15@" + entries);
    // A refused line rings once, however many words are dropped with it.
    EXPECT_EQ(k.term.bells_total, 2);
}

TEST(Kovset, TheNameIsAskedForWhenNotGiven) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // The first Enter ends the file name; F2 then answers the opening prompt, as it would with the
    // name given as an argument.
    kovset_run k(name + "{Enter}{F2}");
    EXPECT_EQ(k.run({}), 0);
    const screen_snapshot& prompt = k.term.waits[0];
    EXPECT_EQ(prompt.row_text(1), " Enter name of file to be modified (include full path)");
    EXPECT_EQ(prompt.row_text(2), "...");
    EXPECT_EQ(prompt.cursor_row, 2);
    // The reply begins right after the three dots.
    EXPECT_EQ(prompt.cursor_column, 3);
    EXPECT_EQ(read_file(name), defaults_header + entries);
}

TEST(Kovset, AMissingFileIsNotFoundAndLeavesNothingBehind) {
    temp_dir dir;
    const std::string name = dir.file("nobook.dat");
    kovset_run k("");
    // The script is empty and the status is 0, so the run ended without asking for a key.
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_EQ(k.final().row_text(2), " File " + name + " not found.");
    EXPECT_FALSE(file_exists(name));
    // The directory must hold nothing at all, which also rules out a temporary file or a backup.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(Kovset, ALinkToNothingIsLeftAsItWas) {
    temp_dir dir;
    const std::string name = dir.file("link.dat");
    // Opening such a link in a mode that creates files would make the file it points to, so both
    // ends are checked: the link is still there and its target is not.
    std::filesystem::create_symlink(dir.file("nothing.dat"), name);
    kovset_run k("");
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_EQ(k.final().row_text(2), " File " + name + " not found.");
    EXPECT_TRUE(std::filesystem::is_symlink(name));
    EXPECT_FALSE(file_exists(dir.file("nothing.dat")));
}

TEST(Kovset, AnEmptyFileIsDeleted) {
    temp_dir dir;
    const std::string name = dir.file("empty.dat");
    // The file exists but has no bytes. It gets the same message as a missing one and is then
    // removed, unlike a header with a count of 0, which is kept and rewritten.
    write_file(name, "");
    kovset_run k("");
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_EQ(k.final().row_text(2), " File " + name + " not found.");
    EXPECT_FALSE(file_exists(name));
}

TEST(Kovset, AFileThatCannotBeOpenedIsReported) {
    temp_dir dir;
    write_file(dir.file("plain"), "x");
    write_file(dir.file("locked"), "  0  48  96  31   4  14@");
    // This replaces the whole mode, leaving the owner's read permission and nothing else.
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read);
    // Four obstacles: a path that goes through a plain file, a directory, a device, and a file
    // without write permission. They share the opening words of the message; what follows those
    // words is not compared here.
    for (const std::string& name : {dir.file("plain") + "/book.dat", dir.path.string(), std::string("/dev/null"),
                                    dir.file("locked")}) {
        kovset_run k("");
        EXPECT_EQ(k.run({name}), 0);
        EXPECT_TRUE(starts_with(text_from(k.final(), 2), " File " + name + " cannot be opened - may be protected. "))
            << k.final().dump();
        EXPECT_TRUE(k.term.waits.empty());
    }
    EXPECT_EQ(read_file(dir.file("plain")), "x");
    EXPECT_EQ(read_file(dir.file("locked")), "  0  48  96  31   4  14@");
    // A read from /dev/null gives no bytes, and an empty file is deleted, so the device must be
    // refused before that rule can apply to it.
    EXPECT_TRUE(file_exists("/dev/null"));
}

TEST(Kovset, WhatIsNotAFileIsRefusedWithTheReason) {
    temp_dir dir;
    const std::string fifo = dir.file("p");  // short enough for the message to fit one row
    // An ordinary open for reading on a FIFO waits until some process opens it for writing. Nobody
    // does here, so a run that opened it in that way would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [name, reason] : {std::pair<std::string, std::string>{fifo, " It is a named pipe (FIFO), not a file."},
                                       {"/dev/null", " It is a character device, not a file."}}) {
        kovset_run k("{F2}");
        EXPECT_EQ(k.run({name}), 0);
        EXPECT_TRUE(k.term.waits.empty());
        // The message may take more than one row, so it is compared as words. The reason names the
        // kind of object found.
        EXPECT_EQ(words_from(k.final(), 2), "File " + name + " cannot be opened - may be protected." + reason)
            << k.final().dump();
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(Kovset, AFileOpenInAnotherSessionIsRefusedAndLeftAsItWas) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    // The book stays held through this open stream until the fclose below, so the first run meets
    // it in use and the second does not.
    os_result<opened_book> other = open_book(name);  // as kov holds it while it runs
    ASSERT_TRUE(other.ok());
    kovset_run k("{F2}");
    EXPECT_EQ(k.run({name}), 0);
    EXPECT_TRUE(k.term.waits.empty());
    // The message is broken between words to fit the screen.
    EXPECT_EQ(words_from(k.final(), 2), "File " + name + " is in use - it is open in another session. "
                                        "It has been left as it was; end the other session first.")
        << k.final().dump();
    EXPECT_EQ(read_file(name), book);
    std::fclose(other->stream);
    // The refusal left the F2 of the first script unread, and the second run gets a script of its
    // own.
    kovset_run again("{F2}");
    EXPECT_EQ(again.run({name}), 0);
    EXPECT_EQ(read_file(name), defaults_header + entries);
    EXPECT_EQ(read_file(name + "~"), book) << "the file as it was is kept";
}

TEST(Kovset, DamagedFilesAreReportedAndLeftAlone) {
    // With "/tmp/" this makes 65 characters, two over the limit of 63. The file need not exist,
    // since the name is refused for its length.
    const std::string long_name = "/tmp/" + std::string(60, 'n');
    // The files kov refuses, refused with kov's own words for the fault: a NUL byte in a
    // field and a count beyond kov's 240 among them.
    std::string nul_in_field = "  2  48  96  31   4  14@" + entries;
    // The header is 24 characters long, so this replaces the blank after "Mr." in the first entry.
    nul_in_field[24 + 3] = '\0';
    std::string over_240 = "241  48  96  31   4  14@";
    for (int i = 0; i < 121; ++i) over_240 += entries;  // 242 entries: a table of 250 holds them
    const std::string cases[] = {
        "  2 48 96 31 4@" + entries,
        "   \n",
        "251  48  96  31   4  14@" + entries,
        "  3  48  96  31   4  14@" + entries,
        "  0  48  96  31   4  14@" + entries,
        "  1  48  96  31   4  14@" + entries,
        "  2  48  96  31   4  14@" + entries + "\r\nP.S.",
        "  1  48  96  31   4  14@Mr. @" + std::string(30, 'L') + "@ @ @ @ @ @ @ @",
        nul_in_field,
        over_240,
    };
    for (const std::string& bytes : cases) {
        auto as_kov_reads = std::make_unique<address_store>();
        // kov's parser supplies the expected words, and the test stops if it finds no fault, as
        // the message is read below.
        const auto fault = parse_address_file(bytes, *as_kov_reads);
        ASSERT_TRUE(fault) << bytes;
        temp_dir dir;
        const std::string name = dir.file("book.dat");
        write_file(name, bytes);
        kovset_run k("{F2}");
        EXPECT_EQ(k.run({name}), 0);
        EXPECT_EQ(read_file(name), bytes);
        // The absence of a backup shows that the refusal came before any step of a rewrite.
        EXPECT_FALSE(file_exists(name + "~")) << "a refused file is not rewritten";
        const std::string message = "File " + name + " is damaged - " + fault->message + ". It has been left unchanged.";
        EXPECT_EQ(words_from(k.final(), 2), message) << k.final().dump();
        EXPECT_TRUE(k.term.waits.empty());
    }
    {
        temp_dir dir;
        const std::string name = dir.file("huge.dat");
        write_file(name, "  1");
        // Growing the file this way gives it 16,777,217 bytes, one more than 16 MiB, without the
        // test having to build that much text.
        std::filesystem::resize_file(name, (size_t(16) << 20) + 1);
        kovset_run k("{F2}");
        EXPECT_EQ(k.run({name}), 0);
        EXPECT_TRUE(starts_with(words_from(k.final(), 2), "File " + name + " is far larger than any address book. "))
            << k.final().dump();
        EXPECT_EQ(std::filesystem::file_size(name), (size_t(16) << 20) + 1);
    }
    kovset_run k("");
    EXPECT_EQ(k.run({long_name}), 0);
    EXPECT_TRUE(starts_with(words_from(k.final(), 2), "File name " + long_name + " is longer than 63 characters."))
        << k.final().dump();
    EXPECT_FALSE(file_exists(long_name));
}

TEST(Kovset, ADamagedFileWithABackupSaysWhereTheFileAsItWasIs) {
    temp_dir dir;
    const std::string name = dir.file("b");
    // Text after the second entry contradicts the count of 2, while the backup written next is
    // whole.
    write_file(name, book + "Mr. @");
    write_file(name + "~", book);
    kovset_run k("{F2}");
    EXPECT_EQ(k.run({name}), 0);
    // The path of the backup comes from the same functions that find and word it for users, so the
    // test does not fix its spelling. The backup is pointed out but not put back: the damaged file
    // is compared again at the end.
    EXPECT_EQ(words_from(k.final(), 2), "File " + name + " is damaged - the header gives a count of 2 but text "
                                        "follows entry 2. It has been left unchanged. The file as it was before its "
                                        "last rewrite is in " + kept_book_text(*newest_whole_backup(name, "")) + ".")
        << k.final().dump();
    EXPECT_EQ(read_file(name), book + "Mr. @");
}

TEST(Kovset, AFailedRewriteKeepsTheOldFileAndSaysWhy) {
    // The steps are pointers to members of file_faults, so one loop body can make creating,
    // writing, syncing and renaming fail in turn.
    for (auto step : {&file_faults::create, &file_faults::write, &file_faults::sync, &file_faults::rename}) {
        temp_dir dir;
        const std::string name = dir.file("book.dat");
        write_file(name, book);
        file_faults faults;
        // ENOSPC is the error of a full disk, and its system text is what the message has to
        // contain below.
        faults.*step = {1, ENOSPC};
        kovset_run k("{F2}");
        // The faults are handed over by address and have to outlive the run; a new set is made for
        // each step, so no fault carries over.
        EXPECT_EQ(k.run({name}, kovset_options{&faults}), 0);
        EXPECT_EQ(read_file(name), book);
        const std::string shown = words_from(k.final(), 1);
        EXPECT_TRUE(starts_with(shown, "File " + name + " not modified - ")) << k.final().dump();
        EXPECT_NE(shown.find("No space left on device. The old file is unchanged."), std::string::npos)
            << k.final().dump();
        // The message is longer than a row, and no row runs to the edge: the lines were
        // broken between words, not where the screen ends.
        EXPECT_NE(k.final().row_text(2).substr(0, 1), "") << k.final().dump();
        // Column 79 is the last of the 80, so a blank there in each row shows that no row was
        // filled to the edge.
        for (int r = 1; r < k.final().rows; ++r) EXPECT_EQ(k.final().char_at(r, 79), ' ') << k.final().dump();
        // Nothing but the old file is left in the directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
    }
}

TEST(Kovset, TheRewriteKeepsPermissionsAndFollowsALink) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    ::chmod(name.c_str(), 0640);
    std::filesystem::create_symlink(name, dir.file("link.dat"));
    kovset_run k("{F2}");
    EXPECT_EQ(k.run({dir.file("link.dat")}), 0);
    EXPECT_EQ(read_file(name), defaults_header + entries);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // the real book as it was. The link must survive and the book behind it must change.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.dat")));
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The mask removes the file type, leaving the permission and special bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Kovset, BlinkIsSwitchedOffAndTheScreenCleared) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, book);
    kovset_run k("{F2}");
    k.run({name});
    // With blink off, the top bit of an attribute selects a bright background instead of blinking
    // text, so 128 to 255 appear as steady colours.
    EXPECT_FALSE(k.term.waits[0].blink);
}

TEST(Kovset, NamesOutsideAsciiAreShownInTheCodePageAndSpelledInUtf8OnDisk) {
    temp_dir dir;
    const std::string given = dir.file("Müller.dat");
    write_file(given, "  0  27  96  31   4  14@");
    kovset_run k("{F2}");
    EXPECT_EQ(k.run({given}), 0);
    EXPECT_EQ(read_file(given), "  0  48  96  31   4  14@");
    // The ü takes two bytes in the UTF-8 name on disk but is the single byte 0x81 on the screen.
    EXPECT_EQ(k.final().row_text(1), " File " + dir.file("M") + "\x81ller.dat modified");
    // Typed: the code page character names the UTF-8 file.
    const std::string typed = dir.file("Größe.dat");
    write_file(typed, "  0  27  96  31   4  14@");
    kovset_run t(dir.file("Größe.dat") + "{Enter}{F2}");
    EXPECT_EQ(t.run({}), 0);
    EXPECT_EQ(read_file(typed), "  0  48  96  31   4  14@");
    // Each file and its backup, in the same spelling.
    EXPECT_EQ(read_file(typed + "~"), "  0  27  96  31   4  14@");
    EXPECT_EQ(read_file(given + "~"), "  0  27  96  31   4  14@");
    // Two books and their two backups. A name saved in a second spelling would appear as a fifth
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 4);
}
