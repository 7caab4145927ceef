// The name list screen with a full book of 240 entries on an 80x25 xterm-256color: what
// the curses terminal sends for one key and how long the key takes, for a highlight
// move (Down and Up in turn on a full page) and for a page turn (PgDn through the six
// pages; the last one starts again from the first page).
//
// Counters per key:
//   terminal_bytes  bytes the curses terminal wrote
//   changed_cells   cells whose character or colour differ from the screen before
//   diff_bytes      the characters that differ (as UTF-8) and the colour changes needed to
//                   write them in screen order: what any terminal must be sent
//   minimal_bytes   diff_bytes plus a cursor positioning for each run of changed cells
//   ratio_minimal   terminal_bytes / minimal_bytes   (highlight move: goal 1.5 at most)
//   ratio_diff      terminal_bytes / diff_bytes      (page turn: goal 1.2 at most)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "book/name_list.h"
#include "book/startup_steps.h"
#include "session/session.h"
#include "os/cp437.h"
#include "console/curses_terminal.h"
#include "os/program_exit.h"
#include "console/screen.h"

namespace {

constexpr int rows = 25, columns = 80;

// Bytes of the colour change from one PC attribute to another on a 256-colour xterm:
// ESC [ then "3x" or "9x" for the foreground, "4x" or "10x" for the background, ";"
// between them and "m" at the end; nothing when the attribute stays.
int sgr_bytes(uint8_t from, uint8_t to) {
    if (from == to) return 0;
    int fg = (from & 0x0F) != (to & 0x0F) ? 2 : 0;
    int bg = ((from >> 4) & 0x0F) != ((to >> 4) & 0x0F) ? ((to & 0x80) ? 3 : 2) : 0;
    return 2 + fg + bg + (fg && bg ? 1 : 0) + 1;
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
int cup_bytes(int row, int column) { return 2 + digits(row + 1) + 1 + digits(column + 1) + 1; }

struct screen_copy {
    std::vector<uint16_t> cells;
};

struct diff_cost {
    int changed = 0, diff = 0, minimal = 0;
};

// What the change from one screen to the next costs at the least.
diff_cost cost_of(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after) {
    diff_cost c;
    uint8_t attr = 7;
    for (int r = 0; r < rows; ++r) {
        int last_written = -2;
        for (int col = 0; col < columns; ++col) {
            uint16_t a = before[size_t(r * columns + col)], b = after[size_t(r * columns + col)];
            if (a == b) continue;
            ++c.changed;
            int glyph = int(utf8_encode(cp437_to_unicode(uint8_t(b & 0xFF))).size());
            int colour = sgr_bytes(attr, uint8_t(b >> 8));
            attr = uint8_t(b >> 8);
            c.diff += glyph + colour;
            c.minimal += glyph + colour;
            if (last_written != col - 1) c.minimal += cup_bytes(r, col);
            last_written = col;
        }
    }
    return c;
}

long file_size(std::FILE* f) {
    std::fflush(f);
    struct stat st{};
    fstat(fileno(f), &st);
    return long(st.st_size);
}

// Keys from a cycle, one per benchmark iteration; every screen is shown on the curses
// terminal first. The drawing counter is held down so that the safety save never ends
// the run.
class keyed_terminal : public terminal {
public:
    keyed_terminal(terminal& shown, std::FILE* out, benchmark::State& state, std::vector<key_event> cycle)
        : shown_(shown), out_(out), state_(state), cycle_(std::move(cycle)) {}
    session* s = nullptr;
    long bytes_before_first_key = -1;
    std::vector<screen_copy> first_screens;  // the screens at the first waits, for the costs

    int rows() const override { return ::rows; }
    int columns() const override { return ::columns; }
    bool has_colour() const override { return true; }
    key_event next_key(const screen_image& screen) override {
        shown_.show(screen);
        if (bytes_before_first_key < 0) bytes_before_first_key = file_size(out_);
        if (first_screens.size() < 13)
            first_screens.push_back({std::vector<uint16_t>(screen.cells, screen.cells + rows() * columns())});
        if (s) s->redisplay_count = 1;
        if (!state_.KeepRunning()) throw input_ended();
        return cycle_[next_++ % cycle_.size()];
    }
    void show(const screen_image& screen) override { shown_.show(screen); }
    void bell() override {}

private:
    terminal& shown_;
    std::FILE* out_;
    benchmark::State& state_;
    std::vector<key_event> cycle_;
    size_t next_ = 0;
};

void run_keys(benchmark::State& state, std::vector<key_event> cycle) {
    std::FILE* in = std::fopen("/dev/null", "r");
    std::FILE* out = std::tmpfile();
    std::string error;
    environment env;
    auto curses = open_curses_terminal_on(in, out, "xterm-256color", rows, columns, env, error);
    if (!curses) {
        state.SkipWithError(error.c_str());
        return;
    }
    keyed_terminal term(*curses, out, state, cycle);
    console con(term, env);
    auto s = std::make_unique<session>(con);
    prepare_display(*s);
    put_colours_in_effect(*s);
    s->name_data_file("book.dat");
    // Names of different lengths and letters, so that a page turn rewrites most cells.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    auto word = [&](int longest) {
        std::string w(1, char('A' + next(26)));
        for (int k = 0, n = 2 + next(longest - 2); k < n; ++k) w += char('a' + next(26));
        return w + " ";
    };
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        address_entry e;
        e.last_name.assign(word(14));
        e.first_name.assign(word(10));
        s->append_entry(e);
    }
    term.s = s.get();

    try {
        // The first screen is painted in full before the first key is timed.
        run_name_list(*s);
    } catch (const input_ended&) {
    } catch (const program_exit&) {
    }
    long sent = file_size(out) - term.bytes_before_first_key;

    double keys = double(state.iterations());
    diff_cost sum;
    int measured = 0;
    for (size_t i = 1; i < term.first_screens.size(); ++i, ++measured) {
        diff_cost c = cost_of(term.first_screens[i - 1].cells, term.first_screens[i].cells);
        sum.changed += c.changed;
        sum.diff += c.diff;
        sum.minimal += c.minimal;
    }
    curses.reset();
    std::fclose(out);
    std::fclose(in);
    if (measured == 0 || keys == 0) return;
    state.counters["changed_cells"] = double(sum.changed) / measured;
    state.counters["diff_bytes"] = double(sum.diff) / measured;
    state.counters["minimal_bytes"] = double(sum.minimal) / measured;
    double per_key = double(sent) / keys;
    state.counters["terminal_bytes"] = per_key;
    state.counters["ratio_minimal"] = per_key * measured / sum.minimal;
    state.counters["ratio_diff"] = per_key * measured / sum.diff;
}

void BM_list_highlight_move(benchmark::State& state) {
    run_keys(state, {key_event{scan::down, 0}, key_event{scan::up, 0}});
}
BENCHMARK(BM_list_highlight_move);

void BM_list_page_turn(benchmark::State& state) {
    run_keys(state, {key_event{scan::pgdn, 0}});
}
BENCHMARK(BM_list_page_turn);

}  // namespace
