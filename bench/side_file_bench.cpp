// What the side file costs a session: the real kov started in an 80x25 pseudo-terminal on a
// book of 240 entries imported from cards with a photo of 50 KB each (so a NAME.bodies of
// some 12.6 MB beside the book and its small NAME.cards), against the same book without any
// side file, the two started in turn so that both meet the same load. Each start deletes
// the first entry (Del) and ends with Esc, which saves the book (and the side file's index);
// the files are put back before every start.
//
// Counters (medians of the runs; with_ for the book with its side file, without_ for the
// book alone, and their ratios):
//   start_ms     time to the first idle screen
//   VmHWM_MiB    peak resident memory at that moment
//   run_peak_MiB peak resident memory of the whole run, the save included (ru_maxrss)
//   save_ms      from Esc to the end of the process (the save; the escape delay is 1 ms)
// The time per iteration is the start of the book with its side file.
//
// BM_bodies_file_of_one_large_card: the bodies file written for a side file whose one card
// is 42 MB, in the process; peak_ratio is the peak resident memory the writing adds, over
// the card's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "peak_memory.h"
#include "pty_start.h"
#include "store/side_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int people = 240;
constexpr size_t photo_bytes = 50 * 1024;

// One card of a phone's export: a name, an address, a telephone and a photo, its base64
// folded as phones fold it.
std::string photo_card(int i) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:photo-" + std::to_string(i) + "\r\nN:Person" +
                       std::to_string(i) + ";Anne;;;\r\nADR;TYPE=home:;;" + std::to_string(1 + i) +
                       " High Street;Northampton;;NN1 1AB;\r\nTEL;TYPE=cell:01604 " + std::to_string(100000 + i) +
                       "\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t column = 27;
    for (size_t n = 0; n < photo_bytes; ++n) {
        if (column == 75) {
            card += "\r\n ";
            column = 1;
        }
        card += alphabet[(n * 7 + size_t(i)) % 64];
        ++column;
    }
    return card + "\r\nEND:VCARD\r\n";
}

void copy_files(const fs::path& from, const fs::path& to) {
    for (const auto& f : fs::directory_iterator(from))
        fs::copy_file(f.path(), to / f.path().filename(), fs::copy_options::overwrite_existing);
}

// The book made by kov's own import, in `made`; `alone` holds the same book.dat alone.
struct books {
    scratch_dir made, alone, with_run, without_run;
    std::string error;
    books() {
        {
            std::ofstream cards(made.path / "cards.vcf", std::ios::binary);
            for (int i = 0; i < people; ++i) cards << photo_card(i);
        }
        const std::string command = std::string("cd '") + made.path.string() + "' && '" + KOV_PROGRAM +
                                    "' --import cards.vcf book.dat >/dev/null";
        if (std::system(command.c_str()) != 0) error = "kov --import of the photo cards failed";
        fs::remove(made.path / "cards.vcf");
        fs::copy_file(made.path / "book.dat", alone.path / "book.dat");
    }
    uintmax_t side_bytes() const {
        std::error_code ec;
        return fs::file_size(made.path / "book.dat.cards", ec) + fs::file_size(made.path / "book.dat.bodies", ec);
    }
};

struct figures {
    std::vector<double> start_ms, hwm_mib, run_peak_mib, save_ms;
    void add(const start_figures& f) {
        start_ms.push_back(f.seconds * 1000);
        hwm_mib.push_back(double(f.hwm_kib) / 1024);
        run_peak_mib.push_back(double(f.run_hwm_kib) / 1024);
        save_ms.push_back(f.end_seconds * 1000);
    }
};

const std::vector<std::string> kov_on_book = {KOV_PROGRAM, "book.dat"};
const std::vector<std::string> short_escape = {"ESCDELAY=1"};
const std::string del_key = "\x1b[3~";

// The session on the book of `b.made` and on that of `b.alone` in turn, each deleting the
// first entry and saving, once an iteration; their medians and ratios as the counters.
void sessions_in_turn(benchmark::State& state, const books& b) {
    figures with, without;
    for (auto _ : state) {
        copy_files(b.made.path, b.with_run.path);
        copy_files(b.alone.path, b.without_run.path);
        const start_figures w = measure_start(kov_on_book, b.with_run.path, del_key, short_escape);
        const start_figures o = measure_start(kov_on_book, b.without_run.path, del_key, short_escape);
        for (const start_figures* f : {&w, &o})
            if (!f->error.empty()) {
                state.SkipWithError(f->error.c_str());
                return;
            }
        state.SetIterationTime(w.seconds);
        with.add(w);
        without.add(o);
    }
    auto put = [&](const char* name, const std::vector<double>& a, const std::vector<double>& o) {
        state.counters[std::string("with_") + name] = median(a);
        state.counters[std::string("without_") + name] = median(o);
        state.counters[std::string(name) + "_ratio"] = median(a) / median(o);
    };
    put("start_ms", with.start_ms, without.start_ms);
    put("VmHWM_MiB", with.hwm_mib, without.hwm_mib);
    put("run_peak_MiB", with.run_peak_mib, without.run_peak_mib);
    put("save_ms", with.save_ms, without.save_ms);
}

void BM_session_with_a_side_file_against_none(benchmark::State& state) {
    books b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    sessions_in_turn(state, b);
    state.counters["side_file_MB"] = double(b.side_bytes()) / 1e6;
}
BENCHMARK(BM_session_with_a_side_file_against_none)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The same book after 15 sessions that each deleted an entry: its index holds the changes of
// 15 saves at its end (one short of the saves after which a save makes it anew), which every
// start reads; against the same book of 225 entries without a side file.
void BM_session_with_changes_at_the_index_end_against_none(benchmark::State& state) {
    books b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (int save = 0; save < 15; ++save)
        if (const start_figures f = measure_start(kov_on_book, b.made.path, del_key, short_escape); !f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
    fs::copy_file(b.made.path / "book.dat", b.alone.path / "book.dat", fs::copy_options::overwrite_existing);
    sessions_in_turn(state, b);
    std::error_code ec;
    state.counters["index_kB"] = double(fs::file_size(b.made.path / "book.dat.cards", ec)) / 1e3;
}
BENCHMARK(BM_session_with_changes_at_the_index_end_against_none)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The same book with its side file in the earlier format, which held the cards in the index
// itself: what a session cost before the bodies went to a file of their own (and what the
// first save of such a book costs now, as it writes today's format).
void BM_session_with_a_side_file_of_the_earlier_format(benchmark::State& state) {
    books b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    scratch_dir former;
    fs::copy_file(b.made.path / "book.dat", former.path / "book.dat");
    {
        auto tagged = [](std::string_view tag, const std::string& value) {
            return std::string(tag) + " " + std::to_string(value.size()) + "\n" + value + "\n";
        };
        std::ofstream out(former.path / "book.dat.cards", std::ios::binary);
        out << "kov cards 1\n";
        for (const side_record& r : read_side_file((b.made.path / "book.dat").string()).records)
            out << tagged("uid", r.uid) << tagged("fields", r.fields) << tagged("card", r.card)
                << tagged("card-fields", r.card_fields);
    }
    const std::vector<std::string> kov = {KOV_PROGRAM, "book.dat"};
    figures f;
    for (auto _ : state) {
        fs::remove(b.with_run.path / "book.dat.bodies");
        copy_files(former.path, b.with_run.path);
        const start_figures w = measure_start(kov, b.with_run.path, "\x1b[3~", {"ESCDELAY=1"});
        if (!w.error.empty()) {
            state.SkipWithError(w.error.c_str());
            return;
        }
        state.SetIterationTime(w.seconds);
        f.add(w);
    }
    state.counters["start_ms"] = median(f.start_ms);
    state.counters["VmHWM_MiB"] = median(f.hwm_mib);
    state.counters["run_peak_MiB"] = median(f.run_peak_mib);
    state.counters["save_ms"] = median(f.save_ms);
}
BENCHMARK(BM_session_with_a_side_file_of_the_earlier_format)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_bodies_file_of_one_large_card(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // a freed block of megabytes given back, as in the import's process
    const fs::path dir = fs::temp_directory_path() / ("kov-bodies-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string book = (dir / "book.dat").string();
    side_file side;
    side_record& r = side.records.emplace_back();
    r.uid = "large";
    r.card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Large;Ann;;;\r\nNOTE:" + std::string(42u << 20, 'x') + "\r\nEND:VCARD\r\n";
    double worst = 0;
    for (auto _ : state) {
        side.bodies_on_disk.clear();
        const bool peak = reset_peak();
        const long before = status_kib("VmRSS");
        if (!write_card_bodies(book, side).ok()) state.SkipWithError("the bodies file could not be written");
        if (peak) worst = std::max(worst, double(status_kib("VmHWM") - before) * 1024 / double(r.card.size()));
    }
    if (worst > 0) state.counters["peak_ratio"] = worst;
    fs::remove_all(dir);
}
BENCHMARK(BM_bodies_file_of_one_large_card)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
