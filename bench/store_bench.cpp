// Loading and saving a full book of 240 entries with every field filled to its capacity:
// parsing the bytes, formatting them, and the safe rewrite of the file on disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "store/data_file.h"

namespace {

// Times four operations on the same full book: parsing and formatting in memory, loading and
// saving on disk. full_book makes the entries outside the timed loops, and the disk benchmarks
// work on a file named by bench_file, which they remove after the loop. Each reports the size of
// the formatted book as file_bytes.
std::unique_ptr<address_store> full_book() {
    auto store = std::make_unique<address_store>();
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        address_entry e;
        for (field_id id : file_field_order) {
            std::string text;
            // Stops one short of the capacity: a capacity of 10 gives 9 letters. Writing c + 1 on
            // the left avoids the unsigned wrap that capacity - 1 would have at 0. The start
            // letter shifts with the entry, so entry 25 begins Z, A, B.
            for (size_t c = 0; c + 1 < field_capacity(id); ++c) text += char('A' + (i + int(c)) % 26);
            set_field(e, id, text);
        }
        store->append_entry(e);
    }
    return store;
}

// The process id keeps simultaneous runs apart, and the suffix keeps the load and save files
// apart.
std::string bench_file(const char* what) {
    return (std::filesystem::temp_directory_path() / ("kov-bench-" + std::to_string(getpid()) + "-" + what)).string();
}

void BM_parse_full_book(benchmark::State& state) {
    std::string bytes = format_address_file(*full_book());
    // One store serves all iterations, so its allocation is not timed.
    auto store = std::make_unique<address_store>();
    for (auto _ : state) {
        auto error = parse_address_file(bytes, *store);
        benchmark::DoNotOptimize(error);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_parse_full_book);

void BM_format_full_book(benchmark::State& state) {
    auto store = full_book();
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = format_address_file(*store);
        // Carries the size out of the loop, where bytes no longer exists.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_format_full_book);

void BM_load_full_book_from_disk(benchmark::State& state) {
    std::string name = bench_file("load.dat");
    std::string bytes = format_address_file(*full_book());
    if (os_result<void> failure = replace_file(name, bytes); !failure.ok()) {
        state.SkipWithError(failure.failure().reason().c_str());
        return;
    }
    auto store = std::make_unique<address_store>();
    for (auto _ : state) {
        // Mode a+ reads and appends, and creates a missing file. Opening and closing are inside
        // the loop, so they count as part of a load.
        std::FILE* stream = std::fopen(name.c_str(), "a+");
        auto error = load_address_file(stream, *store);
        benchmark::DoNotOptimize(error);
        std::fclose(stream);
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_load_full_book_from_disk);

// The save as save_and_exit does it: temporary file, flushed to disk, renamed over.
void BM_save_full_book_to_disk(benchmark::State& state) {
    std::string name = bench_file("save.dat");
    auto store = full_book();
    for (auto _ : state) {
        if (os_result<void> failure = write_address_file(name, *store); !failure.ok()) {
            state.SkipWithError(failure.failure().reason().c_str());
            // Leaves by break rather than return so that the file is still removed below.
            break;
        }
    }
    std::remove(name.c_str());
    state.counters["file_bytes"] = double(format_address_file(*store).size());
}
BENCHMARK(BM_save_full_book_to_disk)->Unit(benchmark::kMillisecond);

}  // namespace
