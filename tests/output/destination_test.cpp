// The destinations of each printer route: a file or device, a command, the default lp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "output/destination.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"

namespace {

// Each pass opens the printer anew, so the second job would be alone in the file if opening
// emptied it.
TEST(PrinterOutput, AFileSettingGetsEveryJobAppended) {
    temp_dir dir;
    environment env = {{"KOV_LPT1", dir.file("lpt1.txt")}};
    for (const char* job : {"first\r\n", "second\f"}) {
        auto out = open_printer("LPT1", env);
        ASSERT_TRUE(out);
        (*out)->write(job);
        EXPECT_TRUE((*out)->close().ok());
    }
    EXPECT_EQ(read_file(dir.file("lpt1.txt")), "first\r\nsecond\f");
}

TEST(PrinterOutput, NoWorkingDestinationFailsToOpen) {
    temp_dir dir;
    EXPECT_FALSE(open_printer("LPT2", {}));
    EXPECT_FALSE(open_printer("LPT1", {{"KOV_LPT1", dir.path.string()}}));  // a directory
    EXPECT_FALSE(open_printer("LPT1", {{"KOV_LPT1", dir.file("missing/x")}}));
}

TEST(PrinterOutput, ACommandReceivesTheJobOnItsInput) {
    temp_dir dir;
    // The leading bar turns the setting into a shell command. The quotes keep the path one word
    // should it hold a blank.
    environment env = {{"KOV_LPT2", "|cat > '" + dir.file("job") + "'"}};
    auto out = open_printer("LPT2", env);
    ASSERT_TRUE(out);
    (*out)->write("line\r\n");
    (*out)->write("\tx\f");
    // The file is read right after this, so close must not return before the command has ended.
    job_result r = (*out)->close();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(read_file(dir.file("job")), "line\r\n\tx\f");
}

TEST(PrinterOutput, TheDefaultLpIsFoundOnThePath) {
    fake_lp lp;
    auto out = open_printer("PRN", {{"PATH", lp.dir.path.string()}});
    ASSERT_TRUE(out);
    (*out)->write("hello\r\n");
    EXPECT_TRUE((*out)->close().ok());
    EXPECT_EQ(read_file(lp.dir.file("job")), "hello\r\n");
}

TEST(PrinterOutput, AFailingCommandIsReported) {
    // A null error_output means that some text must be there but its wording, which differs
    // between shells, is not compared. The status is the exit code, except for a signal, where it
    // is the signal's number, 9 for kill -9. The shell itself answers 127 for a command it cannot
    // find.
    struct {
        const char* command;
        job_result::failure what;
        int status;
        const char* error_output;
    } cases[] = {
        {"|exit 3", job_result::failure::status, 3, ""},
        {"|cat >/dev/null; echo 'lp: no default destination' >&2; exit 1", job_result::failure::status, 1,
         "lp: no default destination"},
        {"|no-such-printer-command-here", job_result::failure::not_started, 127, nullptr},
        {"|kill -9 $$", job_result::failure::signal, 9, ""},
    };
    for (const auto& c : cases) {
        auto out = open_printer("LPT1", {{"KOV_LPT1", c.command}});
        ASSERT_TRUE(out);
        (*out)->write(std::string(100000, 'x'));  // more than a pipe holds: the command need not read it
        // The first command exits without reading, so the rest of the 100000 bytes meets a closed
        // pipe. That broken write must neither end the test process nor hide the exit status: the
        // result still says status 3.
        job_result r = (*out)->close();
        EXPECT_EQ(r.what, c.what) << c.command;
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.command, std::string(c.command + 1));
        if (c.error_output) EXPECT_EQ(r.error_output, c.error_output) << c.command;
        else EXPECT_FALSE(r.error_output.empty()) << c.command;  // the shell says why
    }
}

TEST(PrinterOutput, AnEmptyJobRunsNoCommand) {
    temp_dir dir;
    auto out = open_printer("LPT1", {{"KOV_LPT1", "|touch '" + dir.file("ran") + "'"}});
    ASSERT_TRUE(out);
    EXPECT_TRUE((*out)->close().ok());
    EXPECT_FALSE(file_exists(dir.file("ran")));

    // Let go without close: nothing is sent either.
    auto dropped = open_printer("LPT1", {{"KOV_LPT1", "|touch '" + dir.file("ran") + "'"}});
    (*dropped)->write("x");
    // This resets the pointer inside the result, so the output goes away with one byte written and
    // no close called.
    dropped->reset();
    EXPECT_FALSE(file_exists(dir.file("ran")));
}

TEST(PrinterOutput, ATypedNameIsAFileOrADeviceNeverACommand) {
    temp_dir dir;
    std::string typed = dir.file("|touch ran");
    auto out = open_named_output(typed, {});
    ASSERT_TRUE(out);
    (*out)->write("a");
    EXPECT_TRUE((*out)->close().ok());
    EXPECT_EQ(read_file(typed), "a");
    EXPECT_FALSE(file_exists(dir.file("ran")));

    // A named file is emptied, not appended to.
    write_file(dir.file("old.txt"), "old contents");
    out = open_named_output(dir.file("old.txt"), {});
    ASSERT_TRUE(out);
    (*out)->write("new");
    (*out)->close();
    EXPECT_EQ(read_file(dir.file("old.txt")), "new");

    // "lpt1:" is the device.
    environment env = {{"KOV_LPT1", dir.file("device")}};
    // Lower case and the colon still lead to the KOV_LPT1 setting.
    out = open_named_output("lpt1:", env);
    ASSERT_TRUE(out);
    (*out)->write("d");
    (*out)->close();
    EXPECT_EQ(read_file(dir.file("device")), "d");
    EXPECT_FALSE(open_named_output("", {}));
    EXPECT_FALSE(open_named_output(dir.path.string(), {}));
}

TEST(PrinterOutput, AReadOnlyFileIsNotOpenedEvenForRoot) {
    temp_dir dir;
    std::string name = dir.file("locked.txt");
    write_file(name, "kept");
    // Permission bits do not stop root from opening a file for writing, so the refusal has to come
    // from looking at the mode, not from a failed open.
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    EXPECT_FALSE(open_named_output(name, {}));
    EXPECT_FALSE(open_printer("LPT1", {{"KOV_LPT1", name}}));
    EXPECT_EQ(read_file(name), "kept");
    ::chmod(name.c_str(), 0644);
}

TEST(PrinterOutput, AWriteFailureIsReported) {
    // /dev/full opens normally and fails each write with ENOSPC, so the error can only turn up
    // after opening. It exists on Linux but not everywhere.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto out = open_printer("PRN", {{"KOV_PRN", "/dev/full"}});
    ASSERT_TRUE(out);
    (*out)->write("x");
    job_result r = (*out)->close();
    EXPECT_EQ(r.what, job_result::failure::write);
    EXPECT_EQ(r.cause.error, ENOSPC);
}

}  // namespace
