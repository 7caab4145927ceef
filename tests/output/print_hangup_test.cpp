// The terminal goes away while a printer command has the job: kov does not wait for the
// command, saves the book as after any hang-up and ends.
#include <gtest/gtest.h>

#include <string>

#include "book/startup.h"
#include "store/data_file.h"
#include "support/kov_test.h"

TEST(PrintHangUp, TheBookIsSavedWithoutWaitingForThePrinterCommand) {
    const std::string book =
        "  2  48  96  31   4  14@Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @"
        "Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @";
    const std::string after_delete =
        "  1  48  96  31   4  14@Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @";
    struct hangup_case {
        const char* what;
        std::string keys;  // after the deletion of the first name (Smith)
    } cases[] = {
        {"the telephone directory to LPT1", "{F2}{F6}{F1}{Enter}{HUP}"},
        {"quick print to PRN", "p{HUP}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string name = dir.file("book.dat"), ran = dir.file("ran");
        write_file(name, book);
        const std::string command = "|touch '" + ran + "'; sleep 600";
        scripted_terminal term;
        term.add_keys("{Del}" + c.keys);
        EXPECT_EQ(run_kov({name}, {{"KOV_LPT1", command}, {"KOV_PRN", command}}, term), 0);
        EXPECT_EQ(read_file(name), after_delete);
        EXPECT_EQ(term.keys_left(), 1u) << "the hang-up is noticed by the print, not at a later key";
        EXPECT_FALSE(file_exists(ran)) << "a command was started for a program that is ending";
    }
}
