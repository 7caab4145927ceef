#include "interchange/book_file.h"

#include <cerrno>
#include <variant>

#include <sys/stat.h>

#include "os/book_file.h"
#include "os/cp437.h"
#include "os/files.h"
#include "os/whole_file.h"
#include "store/data_file.h"

namespace {

// The longest data file name kov takes (as shown, in code page 437).
constexpr size_t longest_name = 63;
constexpr size_t largest_book = 1u << 20;

std::optional<std::string> name_too_long(const std::string& path) {
    const size_t length = utf8_to_cp437(path).size();
    if (length <= longest_name) return std::nullopt;
    return path + ": file name too long - at most " + std::to_string(longest_name) + " characters, this one has " +
           std::to_string(length);
}

std::string damaged(const std::string& path, const data_file_error& damage) {
    std::string what = damage.message;
    if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = char(what[0] - 'a' + 'A');
    return path + ": " + what + ". The file is damaged or not an address book; it has been left as it was";
}

}  // namespace

std::optional<std::string> open_book_to_change(const std::string& path, address_store& store, locked_book& book) {
    if (auto too_long = name_too_long(path)) return too_long;
    opened_book opened = open_book(path);
    switch (opened.result) {
    case opened_book::outcome::opened: break;
    case opened_book::outcome::in_use:
        return path + " is in use - it is open in another session; it has been left as it was";
    case opened_book::outcome::not_a_file:
    case opened_book::outcome::cannot_open:
        return path + " cannot be opened - may be protected" + (opened.reason.empty() ? "" : ". " + opened.reason);
    }
    book.stream = opened.stream;
    book.created = opened.created;
    if (auto damage = load_address_file(book.stream, store)) return damaged(path, *damage);
    return std::nullopt;
}

std::optional<std::string> read_book(const std::string& path, address_store& store) {
    if (auto too_long = name_too_long(path)) return too_long;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return path + " is not a regular file, so no book";
    const auto bytes = read_whole_file(path, largest_book);
    if (const int* error = std::get_if<int>(&bytes)) return "cannot read " + path + ": " + system_reason(*error);
    if (auto damage = parse_address_file(std::get<std::string>(bytes), store)) return damaged(path, *damage);
    return std::nullopt;
}
