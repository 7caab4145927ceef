// The address data file: a header of count and colours, then the entries, nine fields
// each, every field and the header ended by "@", no line breaks. The bytes are code page
// 437 text and are kept exactly as they are.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_replace.h"
#include "store/entry_table.h"

// What is wrong with a data file, and where.
struct data_file_error {
    std::string message;  // one sentence without a final full stop, e.g.
                          // "entry 3, field 2 (last name) is longer than 20 characters"
    int entry = 0;        // entry number counted from 1; 0 when the fault is in the header
    int field = 0;        // field position in the file, 1 to 9; 0 when not about one field
};

// The fields in the order the file stores them (the greeting comes before the postal code).
inline constexpr field_id file_field_order[9] = {
    field_id::first_name, field_id::last_name, field_id::address_1,
    field_id::address_2,  field_id::address_3, field_id::address_4,
    field_id::telephone,  field_id::greeting,  field_id::postal_code,
};

// A field's name in words, as the damaged-file reports use it.
std::string field_description(field_id id);

// Reads a data file's bytes. On success fills entry_count, display_colours and the slots
// 0 to entry_count - 1 of the store (a file of no bytes is an empty book with the default
// colours) and returns nothing. A damaged file leaves the store unchanged and returns what is
// wrong and where. After the last entry only white space (and byte 26) may follow: anything
// else, like a file of blanks alone, is damage.
std::optional<data_file_error> parse_address_file(std::string_view bytes, address_store& store);

// Reads the rest of an open data file (from its start) and parses it as above.
std::optional<data_file_error> load_address_file(std::FILE* stream, address_store& store);

// The bytes of the data file for the store: header from entry_count and display_colours,
// then the entries in slot order.
std::string format_address_file(const address_store& store);

// Replaces the named file's contents with the store's, safely (see replace_file).
os_result<void> write_address_file(const std::string& file_name, const address_store& store,
                                   file_faults* faults = nullptr, const replace_options& options = {},
                                   replace_report* report = nullptr);
