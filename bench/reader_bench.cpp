// The import's readers on files of any length and shape.
//
//   BM_read_cards/N          vCard cards of an ordinary phone export (N, FN, ADR, TEL, EMAIL,
//                            UID) read and added to an empty book in the process, as
//                            kov --import does without the files: 240, 2,400 and 24,000 cards
//                            (the time should grow with N, not faster)
//   BM_read_csv_rows/N       the same people as Google Contacts' CSV
//   BM_import_beside_abook   kov --import of the 24,000 cards and abook --convert of the same
//                            file to CSV, each a process of its own, taken in turn; counters
//                            kov_ms, abook_ms (medians) and ratio (kov's over abook's)
//   BM_read_shape/S          a 40 MB file of one shape read in the process: one long line,
//                            millions of folded lines, a name of millions of ";", a million
//                            cards, a CSV row of millions of fields; counter peak_ratio is the
//                            peak resident memory while reading (the file's bytes included)
//                            over the file's length
//   BM_import_million_cards  kov --import of a file of 1,000,000 cards, a process of its own
//                            (the report names every person left out); counter peak_MiB, the
//                            peak of kov and its helper (by GNU time, /usr/bin/time)
//
// See bench/README.md for the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "peak_memory.h"
#include "interchange/adding_people.h"
#include "interchange/import.h"

extern char** environ;

namespace {

std::string card(int i) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:%08d-5f2c-4b1e-9a3d-%012d\r\n"
                  "N:Family%d;Given%d;;Mr.;\r\nFN:Mr. Given%d Family%d\r\n"
                  "ADR;TYPE=home:;;%d High Street;Northampton;Northants;NN%d 1AB;United Kingdom\r\n"
                  "TEL;TYPE=cell:+44 7700 %06d\r\nEMAIL;TYPE=home:given%d@example.org\r\nEND:VCARD\r\n",
                  i, i, i, i, i, i, 1 + i % 97, i % 10, i, i);
    return text;
}

std::string cards(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += card(i);
    return out;
}

std::string csv_rows(int n) {
    std::string out = "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Address 1 - Street,Address 1 - City,"
                      "Address 1 - Postal Code,E-mail 1 - Value\r\n";
    for (int i = 0; i < n; ++i)
        out += "Given" + std::to_string(i) + " Family" + std::to_string(i) + ",Given" + std::to_string(i) + ",Family" +
               std::to_string(i) + ",Mobile,+44 7700 " + std::to_string(100000 + i) + "," + std::to_string(1 + i % 97) +
               " High Street,Northampton,NN1 1AB,given" + std::to_string(i) + "@example.org\r\n";
    return out;
}

// The people of the bytes added to an empty book, as the import adds them.
int64_t read_and_add(const std::string& bytes) {
    auto book = std::make_unique<address_store>();
    people_import adding(*book, nullptr);
    const read_handler to{[&](contact&& c) { adding.add(c); }, [](std::string&&) {},
                          [&](const contact& c) { return adding.needs_all(c); }};
    benchmark::DoNotOptimize(read_people(bytes, to));
    return adding.report().added;
}

void BM_read_cards(benchmark::State& state) {
    const std::string bytes = cards(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read_and_add(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_read_cards)->Arg(240)->Arg(2400)->Arg(24000)->Unit(benchmark::kMillisecond);

void BM_read_csv_rows(benchmark::State& state) {
    const std::string bytes = csv_rows(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read_and_add(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_read_csv_rows)->Arg(240)->Arg(2400)->Arg(24000)->Unit(benchmark::kMillisecond);

struct scratch_dir {
    scratch_dir() {
        std::random_device rd;
        for (;;) {
            path = std::filesystem::temp_directory_path() /
                   ("kov-reader-bench-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path)) break;
        }
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct run_figures {
    double seconds = -1;  // -1: the program could not be started
    long peak_kib = 0;
    int status = -1;
};

// GNU time, which gives the peak of the program it starts and of what that program waits
// for. A child of this process counts the memory this process had when it was started in
// its own peak (the spawn shares it until the program is loaded), so that a program's
// own peak is only seen from a small process in between.
constexpr const char* gnu_time = "/usr/bin/time";

// Runs the program with its output to /dev/null; its time and peak memory (from wait4, or
// from GNU time when `tree_peak` and it is installed: the program's and its helpers').
run_figures run(const std::vector<std::string>& given, bool tree_peak = false) {
    std::vector<std::string> argv = given;
    char peak_file[] = "/tmp/kov-reader-bench-peak-XXXXXX";
    int peak_fd = -1;
    if (tree_peak && ::access(gnu_time, X_OK) == 0 && (peak_fd = ::mkstemp(peak_file)) >= 0)
        argv.insert(argv.begin(), {gnu_time, "-f", "%M", "-o", peak_file});
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    run_figures f;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return f;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peak_kib = usage.ru_maxrss;
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (peak_fd >= 0) {
        char text[64] = {};
        const ssize_t n = ::read(peak_fd, text, sizeof text - 1);
        ::close(peak_fd);
        ::unlink(peak_file);
        if (n > 0) f.peak_kib = std::atol(text);
    }
    return f;
}

// kov --import of `file` into a book made anew at `book` (its side files gone with it).
run_figures import_into_new_book(const std::string& file, const std::string& book, bool tree_peak = false) {
    for (const char* kept : {"", ".cards", ".bodies"}) std::filesystem::remove(book + kept);
    return run({KOV_PROGRAM, "--import", file, book}, tree_peak);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool has_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        if (::access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

void BM_import_beside_abook(benchmark::State& state) {
    scratch_dir dir;
    const std::string file = dir.file("cards.vcf"), book = dir.file("book.dat");
    write_bytes(file, cards(24000));
    const bool abook = has_program("abook");
    std::vector<double> kov_ms, abook_ms;
    for (auto _ : state) {
        const run_figures k = import_into_new_book(file, book);
        if (k.seconds < 0 || k.status != 0) {
            state.SkipWithError("kov --import failed");
            return;
        }
        kov_ms.push_back(k.seconds * 1000);
        state.SetIterationTime(k.seconds);
        if (abook) {
            const run_figures a = run({"abook", "--convert", "--informat", "vcard", "--infile", file, "--outformat",
                                       "csv", "--outfile", dir.file("abook.csv")});
            if (a.seconds >= 0) abook_ms.push_back(a.seconds * 1000);
        }
    }
    state.counters["kov_ms"] = median(kov_ms);
    if (!abook_ms.empty()) {
        state.counters["abook_ms"] = median(abook_ms);
        state.counters["ratio"] = median(kov_ms) / median(abook_ms);
    }
}
BENCHMARK(BM_import_beside_abook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The 40 MB shapes.
std::string shape(int which) {
    constexpr size_t size = 40u << 20;
    std::string out;
    out.reserve(size + 256);
    switch (which) {
    case 0:  // one long line
        out = "BEGIN:VCARD\r\nN:Long;Line\r\nNOTE:";
        out.append(size, 'x');
        out += "\r\nEND:VCARD\r\n";
        break;
    case 1:  // millions of folded lines
        out = "BEGIN:VCARD\r\nN:Fold;Ed\r\nNOTE:";
        while (out.size() < size) out += "abc\r\n ";
        out += "\r\nEND:VCARD\r\n";
        break;
    case 2:  // a name of millions of ";"
        out = "BEGIN:VCARD\r\nN:";
        out.append(size, ';');
        out += "\r\nEND:VCARD\r\n";
        break;
    case 3:  // a million cards (and more)
        for (int i = 0; out.size() < size; ++i) out += "BEGIN:VCARD\r\nN:F" + std::to_string(i) + ";G\r\nEND:VCARD\r\n";
        break;
    default:  // a CSV row of millions of fields
        out = "Last Name,First Name\r\nLong,Row";
        out.append(size, ',');
        out += "\r\n";
        break;
    }
    return out;
}

void BM_read_shape(benchmark::State& state) {
    // Blocks of the allocator's mapping size and more are given back when freed, as in the
    // import's own process: there the shapes' large blocks are its first, and the allocator
    // raises that size only after such a block is freed. Here earlier benchmarks have raised
    // it, and a freed block of megabytes would stay in the peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const char* names[] = {"one long line", "folds", "semicolons", "a million cards", "CSV fields"};
    state.SetLabel(names[state.range(0)]);
    double worst = 0;
    size_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool peak = reset_peak();
        const long before = status_kib("VmRSS");
        {
            const std::string bytes = shape(int(state.range(0)));  // the file's bytes, as read whole
            size = bytes.size();
            state.ResumeTiming();
            benchmark::DoNotOptimize(read_and_add(bytes));
            state.PauseTiming();
        }
        if (peak) worst = std::max(worst, double(status_kib("VmHWM") - before) * 1024 / double(size));
        state.ResumeTiming();
    }
    state.counters["MB"] = double(size) / 1e6;
    if (worst > 0) state.counters["peak_ratio"] = worst;
}
BENCHMARK(BM_read_shape)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_import_million_cards(benchmark::State& state) {
    scratch_dir dir;
    const std::string file = dir.file("million.vcf"), book = dir.file("book.dat");
    std::string bytes;
    for (int i = 0; i < 1000000; ++i) bytes += "BEGIN:VCARD\r\nN:F" + std::to_string(i) + ";G\r\nEND:VCARD\r\n";
    write_bytes(file, bytes);
    const double megabytes = double(bytes.size()) / 1e6;
    std::string().swap(bytes);
    long peak = 0;
    for (auto _ : state) {
        const run_figures k = import_into_new_book(file, book, true);
        if (k.seconds < 0 || k.status != 0) {
            state.SkipWithError("kov --import failed");
            return;
        }
        state.SetIterationTime(k.seconds);
        peak = std::max(peak, k.peak_kib);
    }
    state.counters["MB"] = megabytes;
    state.counters["peak_MiB"] = double(peak) / 1024;
}
BENCHMARK(BM_import_million_cards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
