/*
 * Starts a program in an 80x25 pseudo-terminal and measures the time and memory it takes to reach
 * its first screen at rest. measure_start forks the program; wait_until_idle then drains the
 * terminal and asks /proc in turn until the process sleeps for input. The figures are read at that
 * moment, before the quit keys go out and the process is reaped. A fixed book, a scratch directory
 * and the median complete the benchmarks' tools.
 */
#include "pty_start.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/data_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A field of /proc/<pid>/status in kB; -1 when it is not there.
long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t n = std::strlen(field);
    // The colon check makes the whole name match, not just its beginning. From "VmHWM:   5120 kB"
    // atol skips the blanks and stops at the unit, giving 5120.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// The process sleeps in a wait for input: state S, and the system call it sleeps in is
// one that waits for a file to become readable.
bool waiting_for_input(pid_t pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may hold blanks or parentheses itself, so the
    // last one is sought: in "12 (a) b) S 1" the state is two characters after it.
    size_t paren = all.rfind(')');
    if (paren == std::string::npos || paren + 2 >= all.size() || all[paren + 2] != 'S') return false;
    std::ifstream sc(proc + "/syscall");
    long number = -1;
    // A process that is not blocked shows the word "running" here, no number. That failed read
    // must return at once: it sets number to 0, which is SYS_read on x86-64.
    if (!(sc >> number)) return false;
    for (long waits : {long(SYS_read), long(SYS_ppoll), long(SYS_pselect6)
#ifdef SYS_poll
                       , long(SYS_poll)
#endif
#ifdef SYS_select
                       , long(SYS_select)
#endif
         })
        if (number == waits) return true;
    return false;
}

// Drains what the program wrote to the terminal; false when the terminal closed.
bool drain(int master, std::string& seen, int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    // Only the first poll waits; once something came, the rest is taken without waiting. When the
    // program's side is closed, Linux fails the read with EIO, which gives false.
    while (poll(&p, 1, timeout_ms) > 0) {
        char buffer[8192];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, size_t(n));
        timeout_ms = 0;
    }
    return true;
}

// Waits until the program at `pid` sleeps for input with nothing more on its way to the
// terminal: true then, false when it ended or ten seconds passed.
bool wait_until_idle(pid_t pid, int master, std::string& seen) {
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    // Output must grow past this mark, so a screen left from an earlier wait is not taken for the
    // answer to new keys.
    const size_t before = seen.size();
    while (clock_type::now() < deadline) {
        if (!drain(master, seen, 0)) return false;
        if (seen.size() > before && waiting_for_input(pid)) {
            // Nothing more on its way: the screen is complete.
            if (!drain(master, seen, 0)) return false;
            // Asked again after the drain, since the program may have woken and written between
            // the two looks.
            if (waiting_for_input(pid)) return true;
        }
        usleep(100);
    }
    return false;
}

}  // namespace

std::string book_bytes() {
    const char* last[] = {"Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
                          "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts"};
    const char* first[] = {"Anne", "Peter", "Mary", "John", "Susan", "David", "Helen", "Paul"};
    address_store store;
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        address_entry e;
        auto put = [&](field_id id, const std::string& text) { set_field(e, id, text + " "); };
        // Entry 0 is "Smith" and entry 15 "Smith15", so no last name occurs twice.
        put(field_id::last_name, std::string(last[i % 15]) + (i >= 15 ? std::to_string(i) : ""));
        put(field_id::first_name, first[i % 8]);
        put(field_id::address_1, std::to_string(1 + i % 97) + " High Street");
        put(field_id::address_2, "Flat " + std::to_string(1 + i % 9));
        put(field_id::address_3, "Northampton");
        put(field_id::address_4, "");
        put(field_id::postal_code, "NN" + std::to_string(1 + i % 9) + " " + std::to_string(1 + i % 9) + "AB");
        put(field_id::telephone, "01604 " + std::to_string(100000 + i * 37));
        put(field_id::greeting, std::string("Dear ") + first[i % 8]);
        store.append_entry(e);
    }
    return format_address_file(store);
}


scratch_dir::scratch_dir() {
    std::random_device rd;
    for (;;) {
        path = std::filesystem::temp_directory_path() /
               ("kov-bench-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // False means the directory exists already, and another number is drawn; other failures
        // throw, which ends the loop.
        if (std::filesystem::create_directory(path)) break;
    }
}

scratch_dir::~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}


start_figures measure_start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                            const std::string& keys, const std::vector<std::string>& env, const std::string& quit) {
    start_figures f;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    // Taken before the fork, so the time includes creating the process and loading the program.
    auto started = clock_type::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        f.error = "forkpty failed";
        return f;
    }
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("HOME", dir.c_str(), 1);
        // putenv keeps the pointer instead of copying, which works because exec follows while the
        // strings still exist. Coming last, a setting can replace TERM or HOME.
        for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
        execvp(args[0], args.data());
        _exit(127);
    }
    std::string seen;
    if (wait_until_idle(pid, master, seen)) {
        f.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
        f.hwm_kib = status_kib(pid, "VmHWM");
        f.screen_bytes = seen.size();
        if (!keys.empty()) {
            (void)!write(master, keys.data(), keys.size());
            if (!wait_until_idle(pid, master, seen)) f.error = "the program was not idle again after the keys";
        }
    } else {
        f.error = "the program showed no idle screen within 10 seconds";
    }
    const auto ending = clock_type::now();
    (void)!write(master, quit.data(), quit.size());
    // On a quiet terminal each round waits 10 ms, so 1000 rounds make about ten seconds. Draining
    // goes on meanwhile, or a program with much left to write would block and never end.
    for (int i = 0; i < 1000; ++i) {
        // Once the terminal is closed the program is ending: it is waited for.
        const bool open = drain(master, seen, 10);
        int status = 0;
        rusage usage {};
        if (wait4(pid, &status, open ? WNOHANG : 0, &usage) == pid) {
            f.end_seconds = std::chrono::duration<double>(clock_type::now() - ending).count();
            // The peak over the whole run, in KiB on Linux; hwm_kib stops at the first idle
            // screen.
            f.run_hwm_kib = usage.ru_maxrss;
            // Marks the process as reaped, so that the kill below is skipped.
            pid = -1;
            break;
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (f.error.empty()) f.error = "the program did not end within ten seconds of its quit keys";
    }
    close(master);
    return f;
}

// Takes a copy, so sorting leaves the caller's order alone. {3, 1, 2} gives 2, {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5, and no values give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
