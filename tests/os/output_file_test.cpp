/*
 * Checks how output files are opened, written and closed, how file names are converted between
 * code page 437 and UTF-8, and how commands are run under a time limit. An output file reports
 * failure at two points: open gives the step, the error number and the path, while a failed write
 * is kept until close. Callers therefore have to look at the result of close before they take the
 * bytes as stored.
 */
#include "os/output_file.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os/file_name.h"
#include "os/run_command.h"
#include "support/kov_test.h"

namespace {

TEST(OutputFile, ReplaceEmptiesAndAppendAdds) {
    temp_dir dir;
    std::string path = dir.file("out.txt");
    write_file(path, "old");
    // The order matters: replace first drops "old", then append adds to "one". The other way round
    // would leave just "one".
    for (auto [how, bytes] : {std::pair{output_file::mode::replace, "one"}, std::pair{output_file::mode::append, "two"}}) {
        auto f = output_file::open(path, how);
        ASSERT_TRUE(f);
        (*f)->write(bytes);
        EXPECT_TRUE((*f)->close().ok());
    }
    EXPECT_EQ(read_file(path), "onetwo");
}

TEST(OutputFile, WhatCannotBeOpenedSaysWhy) {
    temp_dir dir;
    write_file(dir.file("locked"), "kept");
    ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0444), 0);
    struct {
        std::string path;
        int error;
    } cases[] = {
        {"", ENOENT},
        {dir.path.string(), EISDIR},
        {dir.file("missing/x"), ENOENT},
        {dir.file("locked"), EACCES},  // also for root
    };
    for (const auto& c : cases) {
        auto f = output_file::open(c.path, output_file::mode::append);
        ASSERT_FALSE(f) << c.path;
        EXPECT_EQ(f.failure().step, "opening") << c.path;
        EXPECT_EQ(f.failure().error, c.error) << c.path;
        // The path comes back exactly as given, even when it was empty, so a message can name it.
        EXPECT_EQ(f.failure().what, c.path);
    }
    EXPECT_EQ(read_file(dir.file("locked")), "kept");
    ::chmod(dir.file("locked").c_str(), 0644);
}

// The write itself reports nothing here. /dev/full refuses every write with ENOSPC, and the error
// is first seen in the result of close.
TEST(OutputFile, AFullDiskIsTheCloseResult) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto f = output_file::open("/dev/full", output_file::mode::append);
    ASSERT_TRUE(f);
    (*f)->write("x");
    os_result<void> closed = (*f)->close();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.failure().error, ENOSPC);
    EXPECT_EQ(closed.failure().reason(), "writing: No space left on device");
}

TEST(FileName, TypedAndGivenNames) {
    file_name typed = file_name::typed("M\x81LLER.DAT");
    EXPECT_EQ(typed.shown, "M\x81LLER.DAT");
    EXPECT_EQ(typed.path, "M\xc3\xbcLLER.DAT");
    // The shown form may lose letters, as € turns into a question mark, so the file has to be
    // opened by path, which keeps the given bytes.
    file_name given = file_name::given("M\xc3\xbcller-\xe2\x82\xac.dat");  // ü is in the code page, € is not
    EXPECT_EQ(given.shown, "M\x81ller-?.dat");
    EXPECT_EQ(given.path, "M\xc3\xbcller-\xe2\x82\xac.dat");
}

TEST(RunCommand, ACommandStillRunningWhenItsTimeIsUpIsStopped) {
    auto start = std::chrono::steady_clock::now();
    job_result r = run_command({"sleep", "30"}, {{"PATH", "/usr/bin:/bin"}}, "job", "sleep 30", 1);
    EXPECT_EQ(r.what, job_result::failure::time_limit);
    // Well under the 30 seconds of the sleep, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // cat ends only when its input does, so success shows that the command is not left waiting for
    // input.
    r = run_command({"cat"}, {{"PATH", "/usr/bin:/bin"}}, "job", "cat", 5);
    EXPECT_TRUE(r.ok());
    // A program that cannot be found is told apart from one that ran and failed, and the cause
    // keeps the error number.
    r = run_command({"no-such-program-here"}, {{"PATH", "/usr/bin:/bin"}}, "job", "no-such-program-here");
    EXPECT_EQ(r.what, job_result::failure::not_started);
    EXPECT_EQ(r.cause.error, ENOENT);
}

}  // namespace
