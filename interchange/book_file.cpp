#include "interchange/book_file.h"

#include <cerrno>
#include <variant>

#include "os/cp437.h"
#include "os/files.h"
#include "os/whole_file.h"
#include "store/data_file.h"

namespace {

// The longest data file name kov takes (as shown, in code page 437).
constexpr size_t longest_name = 63;
constexpr size_t largest_book = 1u << 20;

}  // namespace

std::optional<std::string> open_book(const std::string& path, address_store& store, bool create) {
    if (const size_t length = utf8_to_cp437(path).size(); length > longest_name)
        return path + ": file name too long - at most " + std::to_string(longest_name) + " characters, this one has " +
               std::to_string(length);
    if (create && is_read_only_file(path)) return path + " cannot be written - may be protected";
    const auto bytes = read_whole_file(path, largest_book);
    if (const int* error = std::get_if<int>(&bytes)) {
        if (*error == ENOENT && create) return std::nullopt;
        return "cannot read " + path + ": " + system_reason(*error);
    }
    if (auto damage = parse_address_file(std::get<std::string>(bytes), store)) {
        std::string what = damage->message;
        if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = char(what[0] - 'a' + 'A');
        return path + ": " + what + ". The file is damaged or not an address book; it has been left as it was";
    }
    return std::nullopt;
}
