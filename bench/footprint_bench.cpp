// What a user's start costs: the real kov binary started on a book of 240 entries in an
// 80x25 pseudo-terminal (TERM xterm-256color), timed from the start of the process to the
// first idle screen (the list drawn, the program waiting for a key), and its peak resident
// memory read from /proc/<pid>/status (VmHWM) at that moment. Esc then ends it.
//
// Counters:
//   VmHWM_MiB        peak resident memory, MiB (median of the runs)
//   VmHWM_min_MiB    the smallest of the runs
//   VmHWM_max_MiB    the largest of the runs
//   start_ms_median  time to the first idle screen, ms (median of the runs)
//   screen_bytes     what the program sent to the terminal up to that moment
// The time per iteration is the time to the first idle screen.
//
// With FOOTPRINT_PEER set to a command line (words separated by blanks), kov and that
// command are measured in turn, for a side-by-side comparison with another program on its
// own copy of the book (see bench/README.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/data_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A book as a user keeps it: 240 people with names, addresses and telephone numbers of
// ordinary lengths.
std::string book_bytes() {
    const char* last[] = {"Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
                          "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts"};
    const char* first[] = {"Anne", "Peter", "Mary", "John", "Susan", "David", "Helen", "Paul"};
    address_store store;
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        address_entry e;
        auto put = [&](field_id id, const std::string& text) { set_field(e, id, text + " "); };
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

struct scratch_dir {
    scratch_dir() {
        std::random_device rd;
        for (;;) {
            path = std::filesystem::temp_directory_path() /
                   ("kov-footprint-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path)) break;
        }
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A field of /proc/<pid>/status in kB; -1 when it is not there.
long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t n = std::strlen(field);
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
    size_t paren = all.rfind(')');
    if (paren == std::string::npos || paren + 2 >= all.size() || all[paren + 2] != 'S') return false;
    std::ifstream sc(proc + "/syscall");
    long number = -1;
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
    while (poll(&p, 1, timeout_ms) > 0) {
        char buffer[8192];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, size_t(n));
        timeout_ms = 0;
    }
    return true;
}

struct start_figures {
    double seconds = 0;
    long hwm_kib = -1;
    size_t screen_bytes = 0;
    std::string error;
};

// Starts `argv` in `dir` on a new 80x25 pseudo-terminal, waits for its first idle screen,
// reads its memory figures, then ends it (Esc, and SIGKILL by its id if it is still there).
start_figures measure_start(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    start_figures f;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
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
        execvp(args[0], args.data());
        _exit(127);
    }
    std::string seen;
    auto deadline = started + std::chrono::seconds(10);
    bool idle = false;
    while (clock_type::now() < deadline) {
        if (!drain(master, seen, 0)) break;
        if (!seen.empty() && waiting_for_input(pid)) {
            // Nothing more on its way: the screen is complete.
            if (!drain(master, seen, 0)) break;
            if (waiting_for_input(pid)) {
                f.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
                f.hwm_kib = status_kib(pid, "VmHWM");
                f.screen_bytes = seen.size();
                idle = true;
                break;
            }
        }
        usleep(100);
    }
    if (!idle) f.error = "the program showed no idle screen within 10 seconds";
    (void)!write(master, "\x1b", 1);
    for (int i = 0; i < 200; ++i) {
        drain(master, seen, 10);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(master);
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The figures of many starts. Which pages of the shared C library a start touches varies
// from run to run by some tens of KiB, and the time with the machine's load: medians.
struct series {
    std::vector<double> hwm_mib, start_ms;
    double screen_bytes = 0;
    void add(const start_figures& f) {
        hwm_mib.push_back(double(f.hwm_kib) / 1024);
        start_ms.push_back(f.seconds * 1000);
        screen_bytes = double(f.screen_bytes);
    }
    void put(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "VmHWM_MiB"] = median(hwm_mib);
        state.counters[prefix + "VmHWM_min_MiB"] = hwm_mib.empty() ? 0 : *std::min_element(hwm_mib.begin(), hwm_mib.end());
        state.counters[prefix + "VmHWM_max_MiB"] = hwm_mib.empty() ? 0 : *std::max_element(hwm_mib.begin(), hwm_mib.end());
        state.counters[prefix + "start_ms"] = median(start_ms);
        state.counters[prefix + "screen_bytes"] = screen_bytes;
    }
};

struct book_dir {
    book_dir() { std::ofstream(dir.path / "book.dat", std::ios::binary) << book_bytes(); }
    scratch_dir dir;
};

const std::vector<std::string> kov_command = {KOV_PROGRAM, "book.dat"};

void BM_kov_start_on_240_entries(benchmark::State& state) {
    book_dir book;
    series kov;
    for (auto _ : state) {
        start_figures f = measure_start(kov_command, book.dir.path);
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.SetIterationTime(f.seconds);
        kov.add(f);
    }
    kov.put(state, "");
}
BENCHMARK(BM_kov_start_on_240_entries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// kov and the command in FOOTPRINT_PEER started in turn, so that both meet the same load;
// the peer runs in a directory holding kov's book.dat (for another build of kov) and
// finds its own book where its command line says. The time is kov's.
void BM_side_by_side(benchmark::State& state) {
    const char* command = std::getenv("FOOTPRINT_PEER");
    if (!command || !*command) {
        state.SkipWithError("FOOTPRINT_PEER is not set");
        return;
    }
    std::vector<std::string> peer_command;
    std::istringstream words(command);
    for (std::string w; words >> w;) peer_command.push_back(w);
    book_dir kov_book, peer_book;
    series kov, peer;
    for (auto _ : state) {
        start_figures k = measure_start(kov_command, kov_book.dir.path);
        start_figures p = measure_start(peer_command, peer_book.dir.path);
        for (const start_figures* f : {&k, &p}) {
            if (!f->error.empty()) {
                state.SkipWithError(f->error.c_str());
                return;
            }
        }
        state.SetIterationTime(k.seconds);
        kov.add(k);
        peer.add(p);
    }
    kov.put(state, "kov_");
    peer.put(state, "peer_");
    state.counters["memory_ratio"] = median(kov.hwm_mib) / median(peer.hwm_mib);
    state.counters["start_ratio"] = median(kov.start_ms) / median(peer.start_ms);
}
BENCHMARK(BM_side_by_side)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
