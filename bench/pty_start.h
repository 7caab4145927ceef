// Starting the real programs in a pseudo-terminal for the benchmarks that measure what a
// user's start (and save) costs: the time to the first idle screen, peak memory, and the
// 240-entry book they start on.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A book as a user keeps it: 240 people with names, addresses and telephone numbers of
// ordinary lengths, as the data file holds it.
std::string book_bytes();

// A fresh directory under the system's temporary one, removed with everything in it.
struct scratch_dir {
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::filesystem::path path;
};

struct start_figures {
    double seconds = 0;       // to the first idle screen
    long hwm_kib = -1;        // peak resident memory at that moment (VmHWM)
    size_t screen_bytes = 0;  // what the program sent to the terminal up to then
    double end_seconds = 0;   // from Esc to the end of the process (the save, when there is one)
    long run_hwm_kib = -1;    // peak resident memory of the whole run, the end included
    std::string error;
};

// Starts `argv` in `dir` on a new 80x25 pseudo-terminal (TERM xterm-256color, HOME the
// directory), waits for its first idle screen and reads its memory figures; then sends
// `keys` (when any) and waits until it is idle again, sends `quit` (Esc, which ends kov) and
// times the end (SIGKILL by its id if it is still there after ten seconds). `env` holds
// further NAME=VALUE settings.
start_figures measure_start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                            const std::string& keys = "", const std::vector<std::string>& env = {},
                            const std::string& quit = "\x1b");

double median(std::vector<double> v);
