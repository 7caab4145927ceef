// Start-up: the screen size check, the file name, the open, the load, the colours and the
// empty-book screen, run through run_kov on a scripted terminal.
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "book/startup.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"

namespace {

// One run of kov on a scripted terminal.
struct kov_run {
    // The defaults are a screen of 25 rows and 80 columns in colour, which the size check accepts;
    // tests with long file names ask for 132 columns.
    explicit kov_run(int rows = 25, int columns = 80, bool colour = true) : term(rows, columns, colour) {}
    // The whole program runs inside this call, so the keys have to be queued before run_kov
    // starts. The arguments leave out the program's name: the first one is the file. The status is
    // both returned and kept for tests that look at it later.
    int start(std::vector<std::string> args, const std::string& keys, environment env = {}, file_faults faults = {}) {
        term.add_keys(keys);
        status = run_kov(args, env, term, faults);
        return status;
    }
    // The screen as the program left it. What stood there while it waited for a key is found in
    // term.waits instead.
    const screen_snapshot& screen() const { return term.final_screen; }
    scripted_terminal term;
    // Stays -1 until run_kov returns, so an unfinished run cannot pass for status 0.
    int status = -1;
};

// Typing one entry on the entry form: last name, first name, then seven skipped fields.
const std::string type_jones = "Jones{Enter}Ann{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

}  // namespace

TEST(Startup, ScreenSizeLimits) {
    struct size_case {
        int rows, columns;
        bool colour;
        environment env;
        bool refused;
        int colour_of_refusal;
    };
    // The largest accepted sizes are 67 rows and 132 columns; 68 rows or 133 columns are refused.
    // The refusal is drawn in 31 on a colour screen and in 112 without colour, but QELPRG brings
    // 31 back even when its value is empty. For accepted sizes the last number is not looked at.
    const size_case cases[] = {
        {67, 132, true, {}, false, 0},          {25, 80, true, {}, false, 0},
        {25, 133, true, {}, true, 31},          {68, 80, true, {}, true, 31},
        {68, 132, false, {}, true, 112},        {25, 133, false, {{"QELPRG", ""}}, true, 31},
    };
    for (const size_case& c : cases) {
        temp_dir dir;
        std::string name = dir.file("book.dat");
        kov_run run(c.rows, c.columns, c.colour);
        EXPECT_EQ(run.start({name}, "{Esc}", c.env), 0);
        const screen_snapshot& s = run.screen();
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.columns) + " columns");
        // An accepted size leads to the empty-book screen, since the file did not exist, and the
        // single Esc ends the run there. The checks below apply to refusals.
        if (!c.refused) {
            EXPECT_EQ(s.text(10, 12, 18), "No names on file  ");
            EXPECT_FALSE(file_exists(name)) << "Esc on the empty book deletes the new file";
            continue;
        }
        // The size is checked before the file is opened: a refusal that came later would leave a
        // new, empty file behind.
        EXPECT_TRUE(run.term.waits.empty()) << "nothing is asked";
        EXPECT_FALSE(file_exists(name)) << "nothing is opened";
        EXPECT_EQ(s.text(10, 0, 41), "  Program will not operate with          ");
        EXPECT_EQ(s.text(11, 1, 39), " more than 132 columns or more than    ");
        EXPECT_EQ(s.text(12, 1, 39), " 66 lines - switch to appropriate mode ");
        // The coloured block spans columns 1 to 39. Column 40 must be back to attribute 7, which
        // catches a text that is one cell too wide.
        for (int row = 10; row <= 12; ++row) {
            EXPECT_EQ(s.attr(row, 1), c.colour_of_refusal);
            EXPECT_EQ(s.attr(row, 39), c.colour_of_refusal);
            EXPECT_EQ(s.attr(row, 40), 7);
        }
        EXPECT_EQ(s.cursor_row, 15);
        EXPECT_EQ(s.cursor_column, 1);
    }
}

TEST(Startup, AsksForTheFileNameWhenNoneIsGiven) {
    temp_dir dir;
    std::string name = dir.file("asked.dat");
    kov_run run;
    // The x is pressed on the empty-book screen, where a key other than Ins ends the program and
    // removes the file just created.
    run.start({}, name + "{Enter}x");
    ASSERT_GE(run.term.waits.size(), 2u);
    EXPECT_EQ(run.term.waits[0].row_text(0), "Enter name of file wanted ...");
    // The prompt has 29 characters and a blank follows it, so the name starts at column 30.
    EXPECT_EQ(run.term.waits[0].cursor_column, 30);
    EXPECT_EQ(run.term.last().row_text(10), "            No names on file  " + name);
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(run.status, 0);
}

TEST(Startup, EmptyBookScreen) {
    // Esc is not special here: keys that mean something elsewhere, such as Enter, F1 and Del, end
    // the run in the same way.
    for (std::string key : {"{Esc}", "x", "{Enter}", "{F1}", "{Del}"}) {
        temp_dir dir;
        std::string name = dir.file("new.dat");
        kov_run run;
        EXPECT_EQ(run.start({name}, key), 0);
        // A single wait shows that the key was taken at once, without a second question.
        ASSERT_EQ(run.term.waits.size(), 1u);
        const screen_snapshot& s = run.term.waits[0];
        EXPECT_EQ(s.row_text(10), "            No names on file  " + name);
        EXPECT_EQ(s.row_text(12), "         Press Ins to add name or Esc to exit to DOS");
        // row_text drops the blank after the text, so this line checks the exact 45 cells: columns
        // 8 to 52, with a coloured blank at both ends.
        EXPECT_EQ(s.text(12, 8, 45), " Press Ins to add name or Esc to exit to DOS ");
        EXPECT_EQ(s.attr(10, 12), 31);
        // The label takes 18 cells from column 12 and the name follows, so the last coloured cell
        // is 12 + 18 + name - 1.
        EXPECT_EQ(s.attr(10, 12 + 18 + int(name.size()) - 1), 31);
        EXPECT_EQ(s.attr(12, 8), 31);
        EXPECT_EQ(s.attr(12, 52), 31);
        EXPECT_EQ(s.attr(12, 53), 7) << "the two blanks go through the console";
        EXPECT_EQ(s.cursor_row, 12);
        // The coloured text ends at column 52 and two plain blanks fill columns 53 and 54, which
        // puts the cursor at 55.
        EXPECT_EQ(s.cursor_column, 55);
        EXPECT_FALSE(file_exists(name)) << key << " deletes the file";
    }
    // A file that holds a header and no entries is deleted the same way.
    temp_dir dir;
    std::string name = dir.file("empty.dat");
    write_file(name, "  0  48  96  31   4  14@");
    kov_run run;
    run.start({name}, "{Esc}");
    EXPECT_FALSE(file_exists(name));
}

TEST(Startup, WhatIsNotAFileIsRefusedBeforeAnythingIsDrawn) {
    temp_dir dir;
    const std::string fifo = dir.file("pipe.dat");
    // Opening a named pipe for reading normally blocks until a writer appears, so a program that
    // opened the file before looking at its kind could hang this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.file("link.dat");
    // The link must be judged by its target: the reason expected below speaks of a character
    // device, not of a link.
    std::filesystem::create_symlink("/dev/null", link);
    struct refusal {
        std::string name, reason;
    };
    const refusal cases[] = {
        {"/dev/null", " It is a character device, not a file."},
        {fifo, " It is a named pipe (FIFO), not a file."},
        {link, " It is a character device, not a file."},
    };
    for (const refusal& c : cases) {
        // The wide screen keeps the message with its temporary path on one row.
        kov_run run(25, 132);
        EXPECT_EQ(run.start({c.name}, "{Esc}"), 0);
        EXPECT_TRUE(run.term.waits.empty()) << "nothing is asked";
        EXPECT_EQ(run.screen().row_text(2), " File " + c.name + " cannot be opened - may be protected.");
        EXPECT_EQ(run.screen().row_text(3), c.reason);
        // Row 10 would show "No names on file" if the run had gone on to the empty-book screen.
        EXPECT_EQ(run.screen().row_text(10), "");
    }
    // Leaving an empty book deletes its file, so the refusal has to come before that path. These
    // checks show that the device, the pipe and the link itself are still there with their kinds
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(Startup, InsOnTheEmptyBookAddsNamesAndSavesThem) {
    temp_dir dir;
    std::string name = dir.file("new.dat");
    kov_run run;
    // After the form, the first Esc declines to add another name and the second ends the program
    // from the list.
    EXPECT_EQ(run.start({name}, "{Ins}" + type_jones + "{Esc}{Esc}"), 0);
    EXPECT_EQ(read_file(name), "  1  48  96  31   4  14@Ann @Jones @ @ @ @ @ @ @ @");
    EXPECT_EQ(run.screen().row_text(5), "             1  names on file  " + name);
    EXPECT_EQ(run.screen().row_text(6), "             1  name(s) added");
}

TEST(Startup, ColoursByVideoModeAndQELPRG) {
    // The file's colours: message colour 27 where the default has 31.
    const std::string header = "  0  48  96  27   2  14@";
    struct colour_case {
        bool colour;
        environment env;
        int message;
    };
    // The file's colours give way to the fixed ones in a single combination: no colour and no
    // QELPRG. The variable counts by being present, so an empty value changes nothing for a colour
    // screen.
    const colour_case cases[] = {
        {true, {}, 27}, {false, {}, 112}, {false, {{"QELPRG", "anything"}}, 27}, {true, {{"QELPRG", ""}}, 27}};
    for (const colour_case& c : cases) {
        temp_dir dir;
        std::string name = dir.file("colours.dat");
        write_file(name, header);
        kov_run run(25, 80, c.colour);
        run.start({name}, "{Ins}" + type_jones + "{Esc}{Esc}", c.env);
        ASSERT_FALSE(run.term.waits.empty());
        // The header counts 0 entries, so the first wait is on the empty-book screen, whose two
        // lines use the message colour.
        EXPECT_EQ(run.term.waits[0].attr(10, 12), c.message);
        EXPECT_EQ(run.term.waits[0].attr(12, 8), c.message);
        // The summary is in the list colour: the file's 2, or 7 in mode 7 without QELPRG.
        EXPECT_EQ(run.screen().attr(5, 10), c.message == 112 ? 7 : 2);
        // The header goes back as it was, whatever colours were in effect.
        EXPECT_EQ(read_file(name).substr(0, 24), "  1  48  96  27   2  14@");
    }
}

TEST(Startup, FilesThatCannotBeOpenedOrNamed) {
    temp_dir dir;
    struct name_case {
        std::string name;
        bool typed;
        std::string row2, row3;
    };
    // The filler makes up for the length of the temporary path, so the total is 64, one above the
    // limit. With a prefix of 20 characters, 44 letters are added.
    const std::string long_name = dir.file(std::string(64 - dir.file("").size(), 'n'));
    ASSERT_EQ(long_name.size(), 64u);
    const std::string missing_dir = dir.file("nowhere/book.dat");
    const std::string read_only = dir.file("locked.dat");
    write_file(read_only, one_entry_file);
    // The file can be read but not written, and this is already enough for a refusal: the book is
    // not opened for viewing alone.
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
    const name_case cases[] = {
        {read_only, false, " File " + read_only + " cannot be opened - may be protected.", ""},
        {missing_dir, false, " File " + missing_dir + " cannot be opened - may be protected.", ""},
        {missing_dir, true, " File " + missing_dir + " cannot be opened - may be protected.", ""},
        {dir.path.string(), false, " File " + dir.path.string() + " cannot be opened - may be protected.",
         " It is a directory, not a file."},
        {long_name, false, " File name too long - at most 63 characters, this one has 64:", " " + long_name},
        {long_name, true, " File name too long - at most 63 characters, this one has 64:", " " + long_name},
    };
    for (const name_case& c : cases) {
        kov_run run(25, 132);
        if (c.typed) run.start({}, c.name + "{Enter}");
        else run.start({c.name}, "");
        EXPECT_EQ(run.status, 0);
        // A typed name costs one wait per character and one for Enter; a name given as an argument
        // costs none. More waits would mean that the program asked again after the refusal.
        EXPECT_EQ(run.term.waits.size(), c.typed ? c.name.size() + 1 : 0u);
        // The name prompt stands on row 0, so it must be gone when the message is shown.
        EXPECT_EQ(run.screen().row_text(0), "");
        EXPECT_EQ(run.screen().row_text(2), c.row2);
        EXPECT_EQ(run.screen().row_text(3), c.row3);
        if (c.name.size() > 63) {
            // A name cut to 63 characters would create or open a different file without a word to
            // the user.
            EXPECT_FALSE(file_exists(c.name.substr(0, 63))) << "a name is never cut";
        }
    }
    // The missing directory must not be created on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "nowhere"));
    EXPECT_EQ(read_file(read_only), one_entry_file);
}

TEST(Startup, DamagedFilesAreReportedAndLeftAsTheyWere) {
    const std::string header1 = "  1  48  96  31   4  14@";
    struct damaged {
        std::string bytes, what;
    };
    // The cases are put together from pieces of one valid book: the count is bytes 0 to 2, the
    // header ends at byte 24 and the eight-byte first field at byte 32. "Mr. J. Smithsonian " has
    // 19 characters with its closing blank, one more than the field allows. An empty field needs
    // that blank, so two @ in a row count as damage.
    const damaged cases[] = {
        {header1, "The header gives a count of 1 but no entry follows it"},
        {"241  48  96  31   4  14@" + one_entry_file.substr(24), "The header gives a count of 241; a book holds 0 to 240"},
        {"  2" + one_entry_file.substr(3), "The header gives a count of 2 but the file ends after entry 1"},
        {header1 + "Mr. J. Smithsonian @" + one_entry_file.substr(32),
         "Entry 1, field 1 (title and first name) is longer than 18 characters"},
        {header1 + "Mr. J. @@12 High Street @Newtown @ @ @01 @Dear @NT1 @",
         "Entry 1, field 2 (last name) is empty (two @ in a row)"},
        {"Dear John,\nthanks for the letter.\n", "The header is not six numbers: item 1 is not a number"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "The header is not six numbers: item 1 is not a number"},
        {"  1  48  96", "The file ends inside the header, after 3 of its six numbers"},
        // A count below the entries present, or text after them.
        {"  0" + one_entry_file.substr(3) + one_entry_file.substr(24), "The header gives a count of 0 but the file holds 2 entries"},
        {one_entry_file + one_entry_file.substr(24), "The header gives a count of 1 but the file holds 2 entries"},
        {one_entry_file + "\r\nx", "The header gives a count of 1 but text follows entry 1"},
        // Blanks and line ends alone are no book, not an empty one.
        {"   ", "The header is not six numbers: the file holds only blanks and line ends"},
        {"\r\n\r\n" + std::string(3000, ' '), "The header is not six numbers: the file holds only blanks and line ends"},
    };
    for (const damaged& c : cases) {
        temp_dir dir;
        std::string name = dir.file("book.dat");
        write_file(name, c.bytes);
        kov_run run;
        // The two Esc keys are there in case a question comes up; the next check shows that they
        // stay unused.
        EXPECT_EQ(run.start({name}, "{Esc}{Esc}"), 0);
        EXPECT_TRUE(run.term.waits.empty()) << "the program ends without asking anything";
        const screen_snapshot& s = run.screen();
        EXPECT_EQ(s.row_text(2), " File " + name + ":");
        EXPECT_EQ(s.row_text(3), " " + c.what + ".");
        EXPECT_EQ(s.row_text(4), " The file is damaged or not an address book; it has been left as it was.");
        // The comparison covers the whole contents, so neither a repair nor a rewrite of the
        // header would go unnoticed.
        EXPECT_EQ(read_file(name), c.bytes);
    }
    // Line breaks, blanks and the end-of-file byte after the last entry are no damage.
    for (std::string tail : {"\r\n", "  \r\n\x1a", "\x1a"}) {
        temp_dir dir;
        std::string name = dir.file("book.dat");
        write_file(name, one_entry_file + tail);
        kov_run run;
        run.start({name}, "{Esc}");
        EXPECT_EQ(run.screen().row_text(4).find("damaged"), std::string::npos);
        // Nothing was changed in the book, so the file is not rewritten and even the odd tail
        // stays.
        EXPECT_EQ(read_file(name), one_entry_file + tail);
    }
}

TEST(Startup, ABookWithEntriesEndsUntouchedWhenNothingChanged) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, one_entry_file);
    kov_run run;
    EXPECT_EQ(run.start({name}, "{Esc}"), 0);
    EXPECT_EQ(read_file(name), one_entry_file);
    // The last screen is blank from top to bottom: the list has been cleared and no summary
    // replaces it.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(run.screen().row_text(row), "") << "no summary";
}

TEST(Startup, HangUpOnTheEmptyBookDeletesTheNewFileAsEscWould) {
    temp_dir dir;
    std::string name = dir.file("new.dat");
    kov_run run;
    // A hang-up at this point ends with status 0, the same as Esc.
    EXPECT_EQ(run.start({name}, "{HUP}"), 0);
    EXPECT_FALSE(file_exists(name));
    EXPECT_TRUE(run.term.ended);
}

TEST(Startup, HangUpWhileTypingTheNameLeavesNothingBehind) {
    kov_run run;
    EXPECT_EQ(run.start({}, "unfinished-name{HUP}"), 0);
    // The name is relative, so a file made from the unfinished text would turn up in the current
    // directory. What was typed counts as a name after Enter and not before.
    EXPECT_FALSE(file_exists("unfinished-name"));
}

TEST(Startup, HangUpAfterAddingSavesTheNewName) {
    temp_dir dir;
    std::string name = dir.file("new.dat");
    kov_run run;
    // The hang-up comes at the "Press Ins to add another" question, after the entry was added.
    EXPECT_EQ(run.start({name}, "{Ins}" + type_jones + "{HUP}"), 0);
    EXPECT_EQ(read_file(name), "  1  48  96  31   4  14@Ann @Jones @ @ @ @ @ @ @ @");
}

TEST(Startup, ScriptRunningOutEndsWith125) {
    temp_dir dir;
    std::string name = dir.file("new.dat");
    kov_run run;
    // A script without keys differs from a hang-up: the run ends with 125 and the new file,
    // created when it was opened, stays.
    EXPECT_EQ(run.start({name}, ""), 125);
    EXPECT_TRUE(run.term.ended);
    EXPECT_TRUE(file_exists(name)) << "nothing is decided without a key";
}

TEST(Startup, NamesOutsideAsciiAreShownInTheCodePageAndSpelledInUtf8OnDisk) {
    temp_dir dir;
    // Typed: "é" arrives as its code page character and names the file in UTF-8.
    {
        kov_run run;
        run.start({}, dir.file("café.dat") + "{Enter}{Esc}");
        EXPECT_TRUE(run.term.waits.back().text(10, 12, 18) == "No names on file  ");
        // On screen the é takes one cell, so the tail "\x82.dat" is 5 characters, although the
        // same letter takes two bytes in the UTF-8 name on disk. The escape ends at the dot; a
        // hexadecimal digit right after it would be read as part of it.
        EXPECT_EQ(run.term.waits.back().text(10, 30, int(dir.file("caf").size()) + 5),
                  dir.file("caf") + "\x82.dat");
        EXPECT_FALSE(file_exists(dir.file("café.dat"))) << "Esc on an empty book deletes it again";
    }
    // Given: a UTF-8 argument opens that file and shows its name in the code page.
    const std::string given = dir.file("Müller.dat");
    write_file(given, one_entry_file);
    kov_run run;
    run.start({given}, "{Del}{Esc}");
    // The width is the path up to the M plus 13: one for the ü, four for "ller", four for ".dat"
    // and four for " has".
    EXPECT_EQ(run.term.waits[0].text(0, 0, int(dir.file("M").size()) + 13), dir.file("M") + "\x81ller.dat has");
    // Deleting the only entry empties the book: the file of that spelling is deleted, its last
    // contents kept as its backup.
    EXPECT_FALSE(file_exists(given));
    EXPECT_EQ(read_file(given + "~"), one_entry_file);
    // The one entry is the backup. This also shows that the first run left nothing behind in the
    // shared directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no file in another spelling";
}

TEST(Startup, QuickPrintsLpRefusesAtTheEndAreNamedOnTheExitScreen) {
    fake_cups cups("PageSize/Page Size: *A4", 1);
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, one_entry_file);
    kov_run run;
    // The quick print asked for with p is still pending when Esc ends the program, so its result
    // can no longer appear on the list and goes to the exit screen.
    EXPECT_EQ(run.start({book}, "p{Esc}", cups.env()), 0);
    ASSERT_EQ(cups.calls(), 1);  // after the book: nothing to save here, the job still goes
    EXPECT_EQ(run.screen().text(11, 10, 45), " The last quick prints could not be printed: ");
    EXPECT_EQ(run.screen().text(12, 10, 42), " lp: The printer or class does not exist. ");
    EXPECT_EQ(run.screen().attr(11, 10), 31);  // the book's message colour
    // Printing does not count as a change to the book.
    EXPECT_EQ(read_file(book), one_entry_file);
}

TEST(Startup, WhatLpSaidOfTheLastQuickPrintsIsOnTheExitScreen) {
    fake_cups cups;
    // The queue's state and its address come from these options: state 5 with the reason "paused"
    // leads to the notice, and "office" is the last part of the address.
    cups.set_lpoptions("printer-state=5 printer-state-reasons=paused printer-uri-supported=ipp://localhost/printers/office",
                       "echo 'PageSize/Page Size: *A4'");
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, one_entry_file);
    kov_run run;
    EXPECT_EQ(run.start({book}, "p{Esc}", cups.env()), 0);
    // The job is handed over once even though the queue is paused; the notice tells the user that
    // it waits there.
    ASSERT_EQ(cups.calls(), 1);
    EXPECT_EQ(run.screen().text(11, 10, 44), " The last quick prints went to the printer: ");
    EXPECT_EQ(run.screen().text(12, 10, 42), " queue office is paused and holds the job ");
}

TEST(Startup, ARunThatRedrawsTheListShowsItsNoticeAtOnce) {
    // The marked-names run ends with a new drawing of the list: the paused queue is named
    // on the separator row of that drawing, before any key.
    fake_cups cups;
    cups.set_lpoptions("printer-state=5 printer-state-reasons=paused printer-uri-supported=ipp://localhost/printers/office",
                       "echo 'PageSize/Page Size: *A4'");
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, one_entry_file);
    kov_run run;
    // Mark, F4, LPT1, one copy, no blank labels, no leading spaces, Enter at the prompt.
    EXPECT_EQ(run.start({book}, "{F3}{F4}{F1}1{Enter}0{Enter}0{Enter}{Enter}{Esc}", cups.env()), 0);
    ASSERT_EQ(cups.calls(), 1);
    // The last wait is the one that the final Esc answers, so its snapshot shows the list before
    // that key could change it.
    const screen_snapshot& list = run.term.waits.back();
    EXPECT_EQ(list.text(22, 1, 42), " queue office is paused and holds the job ");
    EXPECT_GE(list.bells, 1);
}

namespace {

// A terminal on which the full screen cannot start: the first image that asks for it fails.
class unusable_terminal : public scripted_terminal {
public:
    // Both ways of putting up an image are overridden, because the first full-screen one may come
    // with a wait for a key or without. Images in plain lines pass through to the scripted
    // terminal, so the file name prompt still works.
    key_event next_key(const screen_image& screen) override {
        if (screen.full_screen) throw terminal_unusable("cannot set up the terminal: Too many open files");
        return scripted_terminal::next_key(screen);
    }
    void show(const screen_image& screen) override {
        if (screen.full_screen) throw terminal_unusable("cannot set up the terminal: Too many open files");
        scripted_terminal::show(screen);
    }
};

}  // namespace

TEST(Startup, AScreenThatCannotStartLeavesTheBookAsItWasFound) {
    temp_dir dir;
    // A book that did not exist is not left behind; one that did is not touched.
    for (const bool existed : {false, true}) {
        // Both rounds use the same path. The first must leave nothing there, and the second then
        // writes the book itself.
        const std::string name = dir.file("book.dat");
        if (existed) write_file(name, one_entry_file);
        unusable_terminal term;
        term.add_keys("{Esc}");
        EXPECT_THROW(run_kov({name}, environment{}, term), terminal_unusable);
        EXPECT_EQ(file_exists(name), existed);
        if (existed) {
            EXPECT_EQ(read_file(name), one_entry_file);
        }
        // A backup would mean that the book had been rewritten or deleted on the way out.
        EXPECT_FALSE(file_exists(name + "~"));
    }
    // The name typed at the prompt (plain lines) is asked for as ever, then the same.
    unusable_terminal typed;
    typed.add_keys("new.dat{Enter}{Esc}");
    // The typed name is relative, so the run has to take place inside the temporary directory for
    // the check below to look in the right spot.
    working_directory here(dir.path);
    EXPECT_THROW(run_kov({}, environment{}, typed), terminal_unusable);
    EXPECT_FALSE(file_exists(dir.file("new.dat")));
}
