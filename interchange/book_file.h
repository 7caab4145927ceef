// The book a command-line mode works on, read whole and checked as start-up checks it.
#pragma once
#include <optional>
#include <string>

#include "store/entry_table.h"

// Reads the book at `path` into the store. A missing book is an empty one when `create`
// is set. Returns what stands in the way, as one sentence without "kov: ": a name too long
// for the full-screen program, a book that cannot be read or (for a write) is read-only,
// or a damaged one (left as it is).
std::optional<std::string> open_book(const std::string& path, address_store& store, bool create);
