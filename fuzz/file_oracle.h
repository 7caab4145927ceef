// What a data file should read as, worked out a second way: the header through the C
// library's own sscanf with the program's scan template, the entries by splitting at "@".
// The fuzz targets hold the readers to it.
#pragma once
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace oracle {

// Capacities in file order (terminator included).
inline constexpr std::array<size_t, 9> capacity = {19, 21, 39, 39, 39, 31, 36, 26, 13};

struct reading {
    bool header_ok = false;      // six numbers and the "@"
    int numbers[6] = {};
    bool entries_ok = false;     // count in range, every field there, non-empty, fits its capacity,
                                 // only white space after the last entry
    bool zero_byte_in_field = false;
    std::string rewrite;         // the file as a writer must give it back (when both are ok)
};

inline reading read(std::string_view bytes, int max_count) {
    reading r;
    // The header is at the very start; sscanf needs a terminated copy, which ends at a
    // zero byte just as a reader finds no number there.
    std::string text(bytes.substr(0, bytes.find('\0')));
    char end_char = 0;
    int used = 0;
    int matched = std::sscanf(text.c_str(), "%3d %3d %3d %3d %3d %3d%c%n", &r.numbers[0], &r.numbers[1], &r.numbers[2],
                              &r.numbers[3], &r.numbers[4], &r.numbers[5], &end_char, &used);
    if (matched != 7 || end_char != '@') return r;
    r.header_ok = true;
    const int count = r.numbers[0];
    if (count < 0 || count > max_count) return r;

    char header[64];
    std::snprintf(header, sizeof header, "%3d %3d %3d %3d %3d %3d@", r.numbers[0], r.numbers[1], r.numbers[2],
                  r.numbers[3], r.numbers[4], r.numbers[5]);
    size_t pos = size_t(used);
    for (int field = 0; field < 9 * count; ++field) {
        size_t at = bytes.find('@', pos);
        if (at == std::string_view::npos) return r;
        size_t length = at - pos;
        if (length == 0 || length >= capacity[size_t(field % 9)]) return r;
        if (bytes.substr(pos, length).find('\0') != std::string_view::npos) r.zero_byte_in_field = true;
        pos = at + 1;
    }
    // Only white space (blanks, line ends, the end-of-file byte 26) may follow the last entry.
    for (unsigned char c : bytes.substr(pos))
        if (!(c == ' ' || (c >= '\t' && c <= '\r') || c == 26)) return r;
    r.entries_ok = true;
    r.rewrite = header + std::string(bytes.substr(size_t(used), pos - size_t(used)));
    return r;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace oracle
