// A printer command runs in a process group of its own; when the program is to end while
// it runs, the whole group is stopped (SIGTERM, SIGKILL after a short grace) and nothing of
// it is left running.
#include "os/run_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/kov_test.h"

namespace {

// The number in a file the command wrote (0 while it is not there).
int number_now(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    return in >> n && n > 0 ? n : 0;
}

// The same, waiting for it a while.
int number_in(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (int n = number_now(path)) return n;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// A process's state letter and process group from /proc ('?' when there is no such process).
char state_of(int pid, int* group = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return '?';
    if (group) {
        int parent = 0;
        char state = 0;
        std::istringstream rest(line.substr(close + 2));
        rest >> state >> parent >> *group;
    }
    return line[close + 2];
}

// Gone: no such process, or one that has ended and waits only to be reaped by its parent.
bool gone(int pid) { return ::kill(pid, 0) != 0 || state_of(pid) == 'Z'; }

// No process of the group runs any more.
bool group_gone(int pgid) {
    if (::kill(-pgid, 0) != 0) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        int pid = std::atoi(entry.path().filename().c_str());
        int group = 0;
        if (pid > 0 && state_of(pid, &group) != 'Z' && group == pgid && state_of(pid) != '?') return false;
    }
    return true;
}

// True once the condition holds, asked every 10 ms for up to 5 s.
template <typename condition>
bool eventually(condition holds) {
    for (int i = 0; i < 500; ++i) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return holds();
}

}  // namespace

TEST(CommandStop, TheCommandsGroupIsStoppedWhenTheProgramIsToEnd) {
    temp_dir dir;
    const std::string pid_file = dir.file("pid"), kid_file = dir.file("kid"), group_file = dir.file("group");
    struct command_case {
        const char* what;
        std::string command;
    } cases[] = {
        {"a command that waits", "sleep 600"},
        {"a command that ignores SIGTERM", "trap '' TERM; sleep 600"},
        {"a command with a child of its own", "sleep 600 & echo $! > '" + kid_file + "'; wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(pid_file.c_str());
        std::remove(kid_file.c_str());
        std::string line = "echo $$ > '" + pid_file + "'; cut -d' ' -f5 /proc/$$/stat > '" + group_file +
                           "'; " + c.command;
        int pid = 0;
        auto stop = [&] {
            // The program is asked to end once the command is under way.
            if (!pid) pid = number_now(pid_file);
            return pid > 0 && (!std::string(c.what).ends_with("own") || number_now(kid_file) > 0);
        };
        job_result r = run_shell_command(line, environment{{"PATH", "/usr/bin:/bin"}}, "the job", 0, stop);
        EXPECT_EQ(r.what, job_result::failure::interrupted);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(number_in(group_file), pid) << "the command leads a group of its own";
        EXPECT_NE(pid, int(getpgrp()));
        // A killed process may take a moment to end: each is given a few seconds.
        EXPECT_TRUE(eventually([&] { return gone(pid); }));
        EXPECT_TRUE(eventually([&] { return group_gone(pid); })) << "something of the command's group still runs";
        if (int kid = number_now(kid_file)) {
            EXPECT_TRUE(eventually([&] { return gone(kid); })) << "the command's own child still runs";
        }
    }
}

TEST(CommandStop, NoCommandIsStartedOnceTheProgramIsEnding) {
    temp_dir dir;
    const std::string trace = dir.file("ran");
    job_result r = run_shell_command("touch '" + trace + "'", environment{{"PATH", "/usr/bin:/bin"}}, "the job", 0,
                                     [] { return true; });
    EXPECT_EQ(r.what, job_result::failure::interrupted);
    EXPECT_FALSE(file_exists(trace));
}

TEST(CommandStop, ACommandThatEndsIsWaitedForAsUsual) {
    int asked = 0;
    job_result r = run_shell_command("cat >/dev/null; sleep 0.2; exit 4", environment{{"PATH", "/usr/bin:/bin"}},
                                     "the job", 0, [&] { return ++asked < 0; });
    EXPECT_EQ(r.what, job_result::failure::status);
    EXPECT_EQ(r.status, 4);
    EXPECT_GT(asked, 0) << "the wait asked whether to stop";
}

// A program run as a part of this one ends with its own status or signal, and whether it
// said anything on its standard error is known (kov names a helper that failed silently).
TEST(RunAsPart, ItsStatusSignalAndWordsComeBack) {
    const struct {
        const char* script;
        int status, signal;
        bool said;
    } cases[] = {
        {"exit 0", 0, 0, false},
        {"exit 3", 3, 0, false},
        {"echo why >&2; exit 1", 1, 0, true},
        {"kill -TERM $$", 0, SIGTERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const os_result<part_end> ran = run_as_part("/bin/sh", {"sh", "-c", c.script});
        ASSERT_TRUE(ran.ok());
        EXPECT_EQ(ran->status, c.status);
        EXPECT_EQ(ran->signal, c.signal);
        EXPECT_EQ(ran->said_something, c.said);
    }
    const os_result<part_end> missing = run_as_part("/nonexistent/kov-sheet", {"kov-sheet"});
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing->status, 127);
    EXPECT_TRUE(missing->said_something);
}
