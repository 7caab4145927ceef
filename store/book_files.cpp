/*
 * Lists the paths that belong to a book and tests an output against them. Both tests walk the list
 * from files_of_book, so a path added there is refused by both; the first match gives the answer.
 */
#include "store/book_files.h"

#include "os/file_replace.h"
#include "os/files.h"
#include "store/side_file.h"

std::vector<book_file_kept> files_of_book(const std::string& book_path, const std::string& state_directory) {
    // The copies are kept beside the file the book's name leads to, the side file beside the name itself.
    const std::string book = resolve_links(book_path);
    std::vector<book_file_kept> files = {{book_path, output_is_the_book}, {backup_name(book), output_is_the_backup}};
    if (!state_directory.empty()) files.push_back({backup_name_in(state_directory, book), output_is_the_backup});
    // When the book's name is a link, side files under both names are listed. When it is not, the
    // two names are equal and the break avoids listing them twice.
    for (const std::string& name : {book_path, book}) {
        files.push_back({side_file_name(name), output_is_the_side_file});
        files.push_back({card_bodies_name(name), output_is_the_side_file});
        if (book == book_path) break;
    }
    return files;
}

std::optional<std::string> output_onto_book_files(const std::string& output_path, const std::string& book_path,
                                                  const std::string& state_directory, int book_fd) {
    if (output_path.empty()) return std::nullopt;
    // The open descriptor is asked first, as it still identifies the book after its name has come
    // to lead elsewhere.
    if (book_fd >= 0 && is_same_file(book_fd, output_path)) return std::string(output_is_the_book);
    for (const book_file_kept& f : files_of_book(book_path, state_directory))
        if (leads_to(output_path, f.path)) return std::string(f.what);
    return std::nullopt;
}

std::optional<book_file_kept> output_fd_onto_book_files(int fd, const std::string& book_path,
                                                        const std::string& state_directory) {
    for (const book_file_kept& f : files_of_book(book_path, state_directory))
        if (is_same_file(fd, f.path)) return f;
    return std::nullopt;
}
