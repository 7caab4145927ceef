// The copies of a book that its saves keep (NAME~ beside it, or in the user's state
// directory), and which of them gives the book back.
#pragma once
#include <ctime>
#include <optional>
#include <string>

// A copy of a book and its modification time (when the copy was made; for a NAME~ that is
// the old file itself, when that was last written).
struct kept_book {
    std::string path;
    std::time_t dated = 0;
    long dated_ns = 0;
};

// The newest whole copy of the book at `book_path`: of NAME~ beside the file the path leads
// to and its copy in `state_directory` ("" for none), those that load as a book with at least
// its header, the one modified last. Nothing when there is none.
std::optional<kept_book> newest_whole_backup(const std::string& book_path, const std::string& state_directory);

// "PATH (dated 2026-12-25 17:40)": the copy's name as given and its time in local time.
std::string kept_book_text(const kept_book& copy);
