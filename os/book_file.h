// Opening a data file for a whole run: only a regular file, held under a lock so that a
// second session on the same book is refused, with the leftovers of killed saves removed;
// and for a command-line mode that only reads it, under a shared lock.
#pragma once
#include <cstdio>
#include <string>

struct opened_book {
    enum class outcome {
        opened,       // `stream` is the file, open in append-update mode (read-only for a reader),
                      // locked where the system locks
        cannot_open,  // the system refused it (or it is read-only): `reason` is empty, `error` the errno
        not_a_file,   // a pipe, a device, a directory...: `reason` says which
        in_use,       // another session holds the lock; nothing was changed
    };
    outcome result = outcome::cannot_open;
    std::FILE* stream = nullptr;
    std::string reason;  // a sentence for the line below the open-failure message
    bool created = false;  // the file did not exist and the open made it (empty)
    int error = 0;         // the system's error number of a refused open, when it gave one
};

// Opens (creating when missing) the data file at `path` as "a+" does, for reading through
// the stream. A read-only file is refused also for root, whom the system would let write it.
// Once the lock is taken, temporary files that killed saves of this book left behind are
// removed, beside it and in `backup_directory` (where its saves keep their copy when its
// directory takes none; "" for none). Closing the stream drops the lock; so does the end
// of the process.
opened_book open_book(const std::string& path, const std::string& backup_directory = "");

// Opens the data file at `path` for reading only, under a shared lock: readers never wait
// for each other, and a book open in a session (which holds the exclusive lock) is refused
// at once as in_use. A missing file is not made (cannot_open, error ENOENT); only a regular
// file is opened. Closing the stream drops the lock.
opened_book open_book_to_read(const std::string& path);

// Removes, beside `target`, the temporary files that a save of it (or of its backup copy)
// makes and that no running process owns, and those of its copy in `backup_directory`
// ("" for none). Nothing else is ever removed.
void remove_stale_temporaries(const std::string& target, const std::string& backup_directory = "");
