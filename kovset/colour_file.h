// kovset's own reader and writer of the address data file: the header's count and five
// colours, and the entries kept as the nine texts read, never looked into.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovset {

// Longest name the program takes for the data file.
inline constexpr size_t max_name_length = 63;
// Entries the program's table holds.
inline constexpr int max_entries = 250;
// Fields of an entry, in file order: first name, last name, address lines 1 to 4,
// telephone, greeting, postal code. Capacity in bytes, terminator included.
inline constexpr int field_count = 9;
inline constexpr std::array<size_t, field_count> field_capacity = {19, 21, 39, 39, 39, 31, 36, 26, 13};
inline constexpr std::array<const char*, field_count> field_name = {
    "first name", "last name", "address line 1", "address line 2", "address line 3",
    "address line 4", "telephone number", "greeting", "postal code"};

// The header's colours by name; their positions in the header follow the count.
enum colour_slot { menu = 0, highlight = 1, message = 2, list = 3, entry = 4 };
inline constexpr std::array<int16_t, 5> default_colours = {48, 96, 31, 4, 14};

struct entry_texts {
    std::array<std::string, field_count> fields;  // each shorter than its capacity
};

struct colour_file {
    int16_t entry_count = 0;
    std::array<int16_t, 5> colours = default_colours;  // header order: menu, highlight, message, list, entry
    std::vector<entry_texts> entries;
};

enum class read_status {
    ok,
    empty,          // the file holds nothing at all
    bad_header,     // the header is not six numbers ended by "@"
    bad_count,      // the count is below 0 or above max_entries
    short_file,     // the file ends before the count's entries are complete
    empty_field,    // two "@" in a row
    long_field,     // a field longer than its capacity allows
    extra_text,     // more than white space after the entries the header counts
};

struct read_result {
    read_status status = read_status::ok;
    std::string fault;  // what is wrong, for the screen; empty when status is ok or empty
};

// Reads a whole data file. On anything but ok, `file` is not to be used.
read_result read_colour_file(std::string_view bytes, colour_file& file);

// The file's bytes: the header with its normal spacing, then every entry in order.
std::string write_colour_file(const colour_file& file);

}  // namespace kovset
