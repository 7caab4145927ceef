// Adding the people of a vCard or CSV file to a book: `kov --import FILE BOOK`.
#pragma once
#include <string>
#include <string_view>

#include "interchange/command_result.h"
#include "interchange/contact.h"
#include "os/file_replace.h"

// The people of a file's bytes, read as vCard when it opens with a card, else as CSV.
read_result read_people(std::string_view bytes);
// The same, each person handed on as they are read; a failure comes before anyone is.
std::optional<read_failure> read_people(std::string_view bytes, const read_handler& to);

// The whole command: reads FILE whole, opens and locks BOOK (a missing book is a new one)
// as the full-screen program does, adds the people, sorts by name and saves the book as kov
// saves it, with `save_options` (the old contents kept as NAME~). Nothing is written on
// failure. `faults` makes the save fail (tests). `in_pieces`: the report's lines, held in a
// scratch file beyond a block or two, are given after `out` by the result's more_out, a
// piece at a time, rather than in `out` (the same bytes).
command_result run_import(const std::string& file, const std::string& book, const replace_options& save_options,
                          file_faults* faults = nullptr, bool in_pieces = false);
