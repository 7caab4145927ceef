// kovset's view of the address data file: the header's five colours over the book as kov's
// own reader reads it (store/data_file.h), so that both programs take and refuse the same
// files; the entries are written back as read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/entry_table.h"

namespace kovset {

// Longest name the program takes for the data file.
inline constexpr size_t max_name_length = 63;

// The header's colours by name; their positions in the header follow the count.
enum colour_slot { menu = 0, highlight = 1, message = 2, list = 3, entry = 4 };
inline constexpr std::array<int16_t, 5> default_colours = default_display_colours;

struct colour_file {
    int16_t entry_count = 0;
    std::array<int16_t, 5> colours = default_colours;  // header order: menu, highlight, message, list, entry
    std::unique_ptr<address_store> book;                // the entries, as kov reads them
};

enum class read_status {
    ok,
    empty,    // the file holds nothing at all
    damaged,  // kov's reader refuses it: `fault` says what is wrong and where
};

struct read_result {
    read_status status = read_status::ok;
    std::string fault;  // what is wrong, for the screen; empty when status is ok or empty
};

// Reads a whole data file by kov's rules. On anything but ok, `file` is not to be used.
read_result read_colour_file(std::string_view bytes, colour_file& file);

// The file's bytes: the header with its normal spacing and the colours, then every entry
// as read.
std::string write_colour_file(const colour_file& file);

}  // namespace kovset
