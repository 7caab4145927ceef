// Running a printer command: a program given a job on its standard input, waited for, and
// how it ended.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "os/failure.h"

// How a finished job went.
struct job_result {
    enum class failure {
        none,
        write,        // a write, the flush or the close of the file or device failed (cause)
        not_started,  // the command could not be run (cause, or the shell's status 126/127)
        status,       // the command ended with a non-zero exit status (status)
        signal,       // the command was ended by a signal (status holds its number)
        time_limit,   // the command had not ended when its time was up, and was stopped
        interrupted,  // the program was asked to end while the command ran, and it was stopped
    } what = failure::none;
    os_failure cause;  // the system's part of a write or not_started failure (error 0 otherwise)
    int status = 0;
    std::string command;       // for the command failures
    std::string error_output;  // the first line the command wrote to its error output
    bool ok() const { return what == failure::none; }
};

// Asked every few hundredths of a second while a command runs: true when the program is to
// end (the terminal hung up, or SIGTERM came) and is not to wait for the command any longer.
using stop_check = std::function<bool()>;

// Runs argv[0] (a path, or a name looked up on env's PATH) with the arguments and the
// environment, the job on its standard input, its output thrown away and the first line
// of its error output kept (with `output`, what it writes on its standard output is kept
// there too). `shown` is the command as a failure reports it. The command
// runs in a process group of its own. With a time limit (seconds, more than 0) a command
// still running then is stopped (its group is killed). When `stop` says so, the group is
// sent SIGTERM and, when the command has not ended after a short grace, SIGKILL: nothing
// of it is left running when this returns.
job_result run_command(const std::vector<std::string>& argv, const environment& env, std::string_view job,
                       const std::string& shown, int time_limit = 0, const stop_check& stop = {}, std::string* output = nullptr);

// True when an executable of that name is in one of the PATH folders of env.
bool on_search_path(std::string_view program, const environment& env);

// A command line of the user's own, run with /bin/sh -c.
job_result run_shell_command(const std::string& command, const environment& env, std::string_view job,
                             int time_limit = 0, const stop_check& stop = {});


// How a program run as a part of this one ended.
struct part_end {
    int status = 0;              // its exit status (127 when it could not be started)
    int signal = 0;              // the signal that ended it, or 0
    bool said_something = false; // it wrote to its standard error
};
// Runs the program at `path` with `argv` (argv[0] first) as a part of this process: it
// shares the standard input and output, the terminal and the environment, and what it
// writes to its standard error passes on to ours as it comes. SIGTERM and SIGHUP sent to
// this process are passed on to it; SIGINT and SIGQUIT, which the terminal sends to both,
// are left to it. When it cannot be started, it says so itself on the standard error
// ("kov: PATH cannot be run: REASON") and ends with status 127. The failure is that of the
// fork or the pipe.
os_result<part_end> run_as_part(const std::string& path, const std::vector<std::string>& argv);
