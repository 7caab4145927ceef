/*
 * Opens a book's file, loads it into the caller's store and turns whatever fails into a sentence
 * for the user. Opening to change and opening to read take the same steps: open, hand the stream
 * to the locked_book, load through that stream. The result is empty only when the load succeeded.
 */
#include "interchange/book_file.h"

#include <cstdio>

#include "os/book_file.h"
#include "os/files.h"
#include "os/visible_text.h"
#include "store/backups.h"
#include "store/data_file.h"

namespace {

// The damage, and where the newest whole copy of the book as it was is (a save killed half
// way, say).
std::string damaged(const std::string& path, const data_file_error& damage, const std::string& backup_directory) {
    std::string what = damage.message;
    // The message begins a sentence after the path, so a first letter from a to z is raised: 'b' -
    // 'a' + 'A' is 'B'.
    if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = char(what[0] - 'a' + 'A');
    std::string text = path + ": " + what + ". The file is damaged or not an address book; it has been left as it was";
    if (auto copy = newest_whole_backup(path, backup_directory))
        text += "; the book as it was before its last save is in " + kept_book_text(*copy);
    return text;
}

}  // namespace

std::optional<std::string> open_book_to_change(const std::string& path, address_store& store, locked_book& book,
                                               const std::string& backup_directory) {
    os_result<opened_book> opened = open_book(path, backup_directory);
    if (!opened) {
        const os_failure& failure = opened.failure();
        if (failure.step == book_in_use)
            return path + " is in use - it is open in another session; it has been left as it was";
        // With error 0 the step itself tells the reason, so it is added as a sentence.
        return path + " cannot be opened - may be protected" + (failure.error == 0 ? ". " + failure.step : "");
    }
    // Handed over before the load, so that the locked_book closes the stream of a damaged book
    // too. It must hold none yet: the old one would stay open.
    book.stream = opened->stream;
    book.created = opened->created;
    if (auto damage = load_address_file(book.stream, store)) return damaged(path, *damage, backup_directory);
    return std::nullopt;
}

std::optional<std::string> read_book(const std::string& path, address_store& store, const std::string& backup_directory) {
    // Closes the stream on return, which ends the lock; only the store outlasts the call.
    locked_book held;
    return read_book(path, store, held, backup_directory);
}

std::optional<std::string> read_book(const std::string& path, address_store& store, locked_book& held,
                                     const std::string& backup_directory) {
    os_result<opened_book> opened = open_book_to_read(path);
    if (!opened) {
        const os_failure& failure = opened.failure();
        if (failure.step == book_in_use)
            return path + " is in use - it is open in another session; it has been left as it was";
        // Tested after book_in_use, which would otherwise be reported as this if its error were 0.
        if (failure.error == 0) return path + " is not a regular file, so no book";
        return "cannot read " + path + ": " + system_reason(failure.error);
    }
    held.stream = opened->stream;
    auto damage = load_address_file(held.stream, store);
    if (damage) return damaged(path, *damage, backup_directory);
    return std::nullopt;
}

// A finished line, with "kov: " and the line end, unlike the sentences returned above.
std::string side_file_not_saved(const os_failure& failure) {
    return "kov: " + visible_text(failure.what) + ": the UIDs and cards kept beside the book could not be saved (" +
           visible_text(failure.reason()) + "); the next run matches the entries to them again\n";
}
