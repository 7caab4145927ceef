// The book a command-line mode works on, checked as start-up checks it.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "os/failure.h"
#include "store/entry_table.h"

// A book open for an import: read, and held under the lock of a full-screen session, so
// that no session has it open while the import saves it.
struct locked_book {
    std::FILE* stream = nullptr;  // the lock lasts while it is open
    bool created = false;         // the book did not exist: the open made it, empty
    locked_book() = default;
    locked_book(const locked_book&) = delete;
    locked_book& operator=(const locked_book&) = delete;
    ~locked_book() {
        if (stream) std::fclose(stream);
    }
};

// Opens (creating when missing), locks and reads the book at `path` into the store. Any
// path the system takes will do (the full-screen program's 63 characters hold only there).
// Returns what stands in the way, as one sentence without "kov: ": a book that cannot be
// opened (read-only, not a file, in use in
// another session), or a damaged one (left as it is; the sentence names the newest whole
// copy kept by a save, beside it or in `backup_directory`, the book's saves' own).
std::optional<std::string> open_book_to_change(const std::string& path, address_store& store, locked_book& book,
                                               const std::string& backup_directory = "");

// Reads the book at `path` into the store without changing anything, under the shared lock
// of a reader (os/book_file.h): a book open in a session is refused at once, and so are a
// missing book, one that is no regular file and a damaged one.
std::optional<std::string> read_book(const std::string& path, address_store& store,
                                     const std::string& backup_directory = "");
// The same, the shared lock kept in `held` until it is closed: an export that saves the side
// file after reading the book keeps every session out until the side file is in place.
std::optional<std::string> read_book(const std::string& path, address_store& store, locked_book& held,
                                     const std::string& backup_directory = "");

// The line a command ends with (on the standard error, with status 1) when the UIDs and
// cards beside the book could not be saved.
std::string side_file_not_saved(const os_failure& failure);
