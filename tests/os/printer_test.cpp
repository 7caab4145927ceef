#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "os/printer.h"
#include "support/kov_test.h"

namespace {

TEST(PrinterDeviceName, TheThreeNamesInAnyCaseWithOrWithoutColon) {
    struct {
        const char* typed;
        const char* device;  // nullptr: a file name
    } cases[] = {
        {"PRN", "PRN"},   {"prn", "PRN"},   {"Lpt1", "LPT1"}, {"LPT1:", "LPT1"}, {"lpt2:", "LPT2"},
        {"LPT3", nullptr}, {"PRN::", nullptr}, {"", nullptr},   {":", nullptr},   {"LPT1 ", nullptr},
        {"./PRN", nullptr}, {"|lp", nullptr},
    };
    for (const auto& c : cases) {
        auto device = printer_device_name(c.typed);
        if (c.device) {
            ASSERT_TRUE(device.has_value()) << c.typed;
            EXPECT_EQ(*device, c.device) << c.typed;
        } else {
            EXPECT_FALSE(device.has_value()) << c.typed;
        }
    }
}

// A directory with an executable `lp` in it, for the default of PRN and LPT1.
struct fake_lp {
    fake_lp() {
        write_file(dir.file("lp"), "#!/bin/sh\nexec /bin/cat > '" + dir.file("job") + "'\n");
        chmod(dir.file("lp").c_str(), 0755);
    }
    temp_dir dir;
};

TEST(PrinterRoute, SettingsAndDefaults) {
    fake_lp lp;
    environment with_lp = {{"PATH", "/nonexistent:" + lp.dir.path.string()}};
    environment without_lp = {{"PATH", "/nonexistent"}};
    using kind = printer_route::kind;
    struct {
        environment env;
        const char* device;
        kind how;
        std::string target;
    } cases[] = {
        {{{"KOV_LPT1", "/tmp/out.prn"}}, "LPT1", kind::path, "/tmp/out.prn"},
        {{{"KOV_LPT2", "|lp -d office"}}, "LPT2", kind::command, "lp -d office"},
        {{{"KOV_PRN", "/dev/usb/lp0"}}, "PRN", kind::path, "/dev/usb/lp0"},
        {{{"KOV_PRN", "|"}}, "PRN", kind::none, ""},
        {{{"KOV_LPT1", ""}, {"PATH", with_lp.at("PATH")}}, "LPT1", kind::none, ""},  // set empty: switched off
        {with_lp, "PRN", kind::cups, ""},  // the default destination
        {with_lp, "LPT1", kind::cups, ""},
        // A CUPS queue by name, on the same route; "lp:" alone is the default destination.
        {{{"KOV_LPT2", "lp:office"}, {"PATH", with_lp.at("PATH")}}, "LPT2", kind::cups, "office"},
        {{{"KOV_PRN", "lp:"}, {"PATH", with_lp.at("PATH")}}, "PRN", kind::cups, ""},
        {{{"KOV_LPT1", "lp:office"}, {"PATH", "/nonexistent"}}, "LPT1", kind::none, ""},
        {{{"KOV_LPT1", "./lp:office"}}, "LPT1", kind::path, "./lp:office"},
        {with_lp, "LPT2", kind::none, ""},
        {without_lp, "PRN", kind::none, ""},
        {{}, "LPT1", kind::none, ""},
        {{{"KOV_LPT1", "/tmp/x"}}, "LPT2", kind::none, ""},
    };
    for (const auto& c : cases) {
        printer_route r = route_for_device(c.device, c.env);
        EXPECT_EQ(r.how, c.how) << c.device;
        EXPECT_EQ(r.target, c.target) << c.device;
    }
}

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
    environment env = {{"KOV_LPT2", "|cat > '" + dir.file("job") + "'"}};
    auto out = open_printer("LPT2", env);
    ASSERT_TRUE(out);
    (*out)->write("line\r\n");
    (*out)->write("\tx\f");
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
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    EXPECT_FALSE(open_named_output(name, {}));
    EXPECT_FALSE(open_printer("LPT1", {{"KOV_LPT1", name}}));
    EXPECT_EQ(read_file(name), "kept");
    ::chmod(name.c_str(), 0644);
}

TEST(PrinterOutput, AWriteFailureIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto out = open_printer("PRN", {{"KOV_PRN", "/dev/full"}});
    ASSERT_TRUE(out);
    (*out)->write("x");
    job_result r = (*out)->close();
    EXPECT_EQ(r.what, job_result::failure::write);
    EXPECT_EQ(r.cause.error, ENOSPC);
}

}  // namespace
