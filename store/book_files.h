// The files kov keeps for a book, and the refusal of every output onto one of them.
#pragma once
#include <optional>
#include <string>
#include <vector>

// What to say when an output would go onto one of them (the line below a could-not-open
// message on the screen; the command-line modes say it after the output's name).
inline constexpr const char* output_is_the_book = "It is the address book itself.";
inline constexpr const char* output_is_the_backup = "It is the address book's backup copy.";
inline constexpr const char* output_is_the_side_file = "It is the address book's file of UIDs and cards.";  // or of their bodies

// A file that belongs to a book, and what it is.
struct book_file_kept {
    std::string path;
    const char* what;  // one of the sentences above
};

// Every file kov keeps for the book at `book_path`, the book first: the book itself, its
// copy as it was before the last save (NAME~ beside it, and in `state_directory` when that
// is not ""), and the side files of its UIDs and cards (NAME.cards, NAME.bodies). A file that
// kov comes to keep beside a book is added here: every output refuses it, and no save of
// another of them goes through a link onto it.
std::vector<book_file_kept> files_of_book(const std::string& book_path, const std::string& state_directory);

// Why nothing may be written to `output_path` (the file an output writes to): it is one of
// the files of the book, by any name or link (the same file, by device and inode; for a
// file not there yet, the same place once links, "." and ".." are taken out). With
// `book_fd` (the book open for the run) the book is also the file open there, wherever its
// name now leads. Nothing when the output may be written.
std::optional<std::string> output_onto_book_files(const std::string& output_path, const std::string& book_path,
                                                  const std::string& state_directory, int book_fd = -1);

// The same for an open output (the standard output, say): the file open at `fd` is one of
// the files of the book. Which one, by the file's path as files_of_book gives it, and why;
// nothing when it is none of them.
std::optional<book_file_kept> output_fd_onto_book_files(int fd, const std::string& book_path,
                                                        const std::string& state_directory);
