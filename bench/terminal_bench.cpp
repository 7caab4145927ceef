// The curses terminal alone, on an 80x25 xterm-256color written to a file: bytes sent and
// time for one highlight move (two names of 30 characters rewritten in other colours) and
// for a full-screen redraw (every cell changes character and colour).
//
// Counters per screen shown:
//   bytes          bytes the terminal wrote
//   minimal_bytes  what any terminal must be sent: a cursor positioning for each run of
//                  changed cells, a colour change where the colour changes, the characters
//   ratio          bytes / minimal_bytes   (highlight move: goal 1.5 at most)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "os/cp437.h"
#include "console/curses_terminal.h"

namespace {

constexpr int rows = 25, columns = 80;

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ row ; column H
int cup_bytes(int row, int column) { return 2 + digits(row + 1) + 1 + digits(column + 1) + 1; }

// ESC [ 3x or 9x ; 4x or 10x m for a new attribute (only the parts that change).
int sgr_bytes(uint8_t from, uint8_t to) {
    if (from == to) return 0;
    int fg = (from & 0x0F) != (to & 0x0F) ? 2 : 0;
    int bg = ((from >> 4) & 0x0F) != ((to >> 4) & 0x0F) ? ((to & 0x80) ? 3 : 2) : 0;
    return 2 + fg + bg + (fg && bg ? 1 : 0) + 1;
}

long minimal_bytes(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after) {
    long total = 0;
    uint8_t attr = 7;
    for (int r = 0; r < rows; ++r) {
        int last = -2;
        for (int c = 0; c < columns; ++c) {
            size_t i = size_t(r) * columns + c;
            if (before[i] == after[i]) continue;
            if (last != c - 1) total += cup_bytes(r, c);
            total += sgr_bytes(attr, uint8_t(after[i] >> 8));
            attr = uint8_t(after[i] >> 8);
            total += long(utf8_encode(cp437_to_unicode(uint8_t(after[i] & 0xFF))).size());
            last = c;
        }
    }
    return total;
}

void put(std::vector<uint16_t>& cells, int row, int column, uint8_t attr, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        cells[size_t(row) * columns + column + i] = make_cell(attr, uint8_t(text[i]));
}

// A list screen: header and footer bars, a frame, two columns of names.
std::vector<uint16_t> list_screen() {
    std::vector<uint16_t> cells(size_t(rows) * columns, 0x1720);
    put(cells, 0, 0, 0x1F, std::string(80, ' '));
    put(cells, 0, 2, 0x1F, "Address book   book.dat   240 names");
    put(cells, 24, 0, 0x4E, std::string(80, ' '));
    put(cells, 24, 2, 0x4E, "F1 Help  Ins Add  Del Delete  F2 Sort  Esc End");
    for (int r = 2; r < 22; ++r) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%-30s", ("Lastname" + std::to_string(r) + " Firstname").c_str());
        std::snprintf(b, sizeof b, "%-30s", ("Othername" + std::to_string(r) + " Given").c_str());
        put(cells, r, 5, 0x17, a);
        put(cells, r, 43, 0x17, b);
    }
    put(cells, 1, 0, 0x1F, "\xDA" + std::string(78, '\xC4') + "\xBF");
    return cells;
}

struct measured_terminal {
    std::FILE* in = std::fopen("/dev/null", "r");
    std::FILE* out = std::tmpfile();
    std::unique_ptr<terminal> term;
    std::string error;

    measured_terminal() {
        setenv("LC_ALL", "C.UTF-8", 0);  // the glyphs as a UTF-8 terminal gets them
        environment env;
        if (in && out) term = open_curses_terminal_on(in, out, "xterm-256color", rows, columns, env, error);
    }
    ~measured_terminal() {
        term.reset();
        if (out) std::fclose(out);
        if (in) std::fclose(in);
    }
    // Shows the screen and gives the bytes it took.
    long show(const std::vector<uint16_t>& cells) {
        screen_image img;
        img.rows = rows;
        img.columns = columns;
        img.cells = cells.data();
        img.cursor_row = rows + 5;  // parked, as the programs wait
        img.cursor_visible = true;
        std::fflush(out);
        lseek(fileno(out), 0, SEEK_SET);
        term->show(img);
        std::fflush(out);
        return long(lseek(fileno(out), 0, SEEK_CUR));
    }
};

// Shows the two screens in turn, one per iteration, and reports the bytes against the minimal.
void alternate(benchmark::State& state, measured_terminal& m, const std::vector<uint16_t>& a,
               const std::vector<uint16_t>& b) {
    m.show(a);
    long minimal = (minimal_bytes(a, b) + minimal_bytes(b, a)) / 2, bytes = 0, shows = 0;
    bool to_b = true;
    for (auto _ : state) {
        bytes += m.show(to_b ? b : a);
        ++shows;
        to_b = !to_b;
    }
    if (shows == 0 || minimal == 0) return;
    double per = double(bytes) / double(shows);
    state.counters["bytes"] = per;
    state.counters["minimal_bytes"] = double(minimal);
    state.counters["ratio"] = per / double(minimal);
}

void BM_terminal_highlight_move(benchmark::State& state) {
    measured_terminal m;
    if (!m.term) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    // The highlight moves from the name in row 5 to the one beside it, and back.
    std::vector<uint16_t> a = list_screen(), b = a;
    for (int c = 5; c < 35; ++c) a[5 * columns + c] = make_cell(0x70, cell_char(a[5 * columns + c]));
    for (int c = 43; c < 73; ++c) b[5 * columns + c] = make_cell(0x70, cell_char(b[5 * columns + c]));
    alternate(state, m, a, b);
}
BENCHMARK(BM_terminal_highlight_move);

void BM_terminal_full_redraw(benchmark::State& state) {
    measured_terminal m;
    if (!m.term) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    // Two screens that differ in every cell: the list, and a form of other letters in
    // other colours (rows in two colours, a field in a third across the middle).
    std::vector<uint16_t> a = list_screen(), b(a.size());
    for (size_t i = 0; i < b.size(); ++i) {
        size_t row = i / columns, column = i % columns;
        uint8_t ch = uint8_t('A' + i % 26);
        uint8_t attr = column >= 20 && column < 60 ? 0x70 : row % 2 ? 0x3F : 0x2E;
        if (ch == cell_char(a[i])) ++ch;
        b[i] = make_cell(attr, ch);
    }
    alternate(state, m, a, b);
}
BENCHMARK(BM_terminal_full_redraw);

}  // namespace
