#include "kovset/colour_file.h"

#include <algorithm>
#include <cstdio>

namespace kovset {
namespace {

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// A reading position in the file's bytes.
struct cursor {
    std::string_view bytes;
    size_t pos = 0;
    bool at_end() const { return pos >= bytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(bytes[pos]); }
};

enum class number_read { ok, end, no_number };

// One header number: white space skipped, then at most three characters of an optional
// sign and digits (the width of the header's fields).
number_read read_number(cursor& in, int& value) {
    while (!in.at_end() && is_white(in.peek())) ++in.pos;
    if (in.at_end()) return number_read::end;
    size_t width = 3;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        ++in.pos;
        --width;
    }
    if (in.at_end() || !is_digit(in.peek())) return number_read::no_number;
    value = 0;
    for (; width > 0 && !in.at_end() && is_digit(in.peek()); --width, ++in.pos) value = value * 10 + (in.peek() - '0');
    if (negative) value = -value;
    return number_read::ok;
}

std::string entry_place(int entry, int field) {
    return "entry " + std::to_string(entry + 1) + ", " + field_name[size_t(field)];
}

}  // namespace

read_result read_colour_file(std::string_view bytes, colour_file& file) {
    file = colour_file{};
    if (bytes.empty()) return {read_status::empty, {}};
    cursor in{bytes};

    int numbers[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (read_number(in, numbers[i]) != number_read::ok)
            return {read_status::bad_header, "the header is not six numbers"};
    }
    if (in.at_end() || in.peek() != '@') return {read_status::bad_header, "the header does not end with @"};
    ++in.pos;
    if (numbers[0] < 0 || numbers[0] > max_entries)
        return {read_status::bad_count,
                "the header counts " + std::to_string(numbers[0]) + " entries (at most " + std::to_string(max_entries) + ")"};

    file.entry_count = int16_t(numbers[0]);
    for (int i = 0; i < 5; ++i) file.colours[size_t(i)] = int16_t(numbers[i + 1]);
    file.entries.reserve(size_t(file.entry_count));

    for (int e = 0; e < file.entry_count; ++e) {
        entry_texts entry;
        for (int f = 0; f < field_count; ++f) {
            if (in.at_end() && f == 0)
                return {read_status::short_file, "the file ends after " + std::to_string(e) + " of " +
                                                     std::to_string(file.entry_count) + " entries"};
            size_t end = bytes.find('@', in.pos);
            if (end == std::string_view::npos)
                return {read_status::short_file, "the file ends inside " + entry_place(e, f)};
            size_t length = end - in.pos;
            if (length == 0) return {read_status::empty_field, entry_place(e, f) + " is empty"};
            if (length >= field_capacity[size_t(f)])
                return {read_status::long_field, entry_place(e, f) + " is longer than " +
                                                     std::to_string(field_capacity[size_t(f)] - 1) + " characters"};
            entry.fields[size_t(f)] = std::string(bytes.substr(in.pos, length));
            in.pos = end + 1;
        }
        file.entries.push_back(std::move(entry));
    }
    // Only white space (or the end-of-file byte 26) may follow the last entry the header counts.
    for (size_t p = in.pos; p < bytes.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(bytes[p]);
        if (is_white(c) || c == 26) continue;
        const auto more = std::count(bytes.begin() + std::ptrdiff_t(in.pos), bytes.end(), '@') / field_count;
        const std::string counted = "the header counts " + std::to_string(file.entry_count) + " entries";
        if (more > 0)
            return {read_status::extra_text, counted + " but the file holds " + std::to_string(file.entry_count + more)};
        return {read_status::extra_text, counted + " but more text follows them"};
    }
    return {};
}

std::string write_colour_file(const colour_file& file) {
    char header[64];
    std::snprintf(header, sizeof header, "%3d %3d %3d %3d %3d %3d@", file.entry_count, file.colours[0], file.colours[1],
                  file.colours[2], file.colours[3], file.colours[4]);
    std::string out = header;
    for (const entry_texts& entry : file.entries) {
        for (const std::string& field : entry.fields) {
            out += field;
            out += '@';
        }
    }
    return out;
}

}  // namespace kovset
