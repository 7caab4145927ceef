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
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_start.h"

namespace {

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
    // The keys that end the peer: FOOTPRINT_PEER_QUIT (abook's is q), else Esc as for kov.
    const char* quit = std::getenv("FOOTPRINT_PEER_QUIT");
    const std::string peer_quit = quit && *quit ? quit : "\x1b";
    std::vector<std::string> peer_command;
    std::istringstream words(command);
    for (std::string w; words >> w;) peer_command.push_back(w);
    book_dir kov_book, peer_book;
    series kov, peer;
    for (auto _ : state) {
        start_figures k = measure_start(kov_command, kov_book.dir.path);
        start_figures p = measure_start(peer_command, peer_book.dir.path, "", {}, peer_quit);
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
