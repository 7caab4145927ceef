// Opening a data file for a whole run: only a regular file, held under a lock so that a
// second session on the same book is refused, with the leftovers of killed saves removed;
// and for a command-line mode that only reads it, under a shared lock.
#pragma once
#include <cstdio>
#include <string>

#include "os/failure.h"

// A data file open for the run.
struct opened_book {
    std::FILE* stream = nullptr;  // append-update mode (read-only for a reader), locked where the
                                  // system locks; closing it drops the lock
    bool created = false;         // the file did not exist and the open made it (empty)
};

// The step of the failure when another session holds the book's lock (nothing was changed).
inline constexpr const char* book_in_use = "It is open in another session; it has been left as it was.";

// An open fails with the system's reason ({"opening", errno}, also for a read-only file),
// with {book_in_use, EWOULDBLOCK}, or, for a pipe, a device, a directory..., with no error
// number and a sentence that says which as the step. The failure names the path.

// Opens (creating when missing) the data file at `path` as "a+" does, for reading through
// the stream. A read-only file is refused also for root, whom the system would let write it.
// Once the lock is taken, temporary files that killed saves of this book left behind are
// removed, beside it and in `backup_directory` (where its saves keep their copy when its
// directory takes none; "" for none). Closing the stream drops the lock; so does the end
// of the process.
os_result<opened_book> open_book(const std::string& path, const std::string& backup_directory = "");

// Opens the data file at `path` for reading only, under a shared lock: readers never wait
// for each other, and a book open in a session (which holds the exclusive lock) is refused
// at once (book_in_use). A missing file is not made ({"opening", ENOENT}); only a regular
// file is opened. Closing the stream drops the lock.
os_result<opened_book> open_book_to_read(const std::string& path);

// Removes, beside `target`, the temporary files that a save of it (or of its backup copy)
// makes and that no running process owns, and those of its copy in `backup_directory`
// ("" for none). Nothing else is ever removed.
void remove_stale_temporaries(const std::string& target, const std::string& backup_directory = "");

// Removes in `folder` the temporary files that replacements of its files ending in `suffix`
// made (".NAME.vcf.new-<pid>-<n>" for ".vcf") and that no running process owns: those a
// killed export into a folder of cards left behind. Nothing else is ever removed.
void remove_stale_temporaries_in(const std::string& folder, const std::string& suffix);
