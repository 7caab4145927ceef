#include "store/backups.h"

#include <memory>

#include <sys/stat.h>

#include "os/file_replace.h"
#include "os/made_name.h"
#include "os/whole_file.h"
#include "store/data_file.h"

namespace {

// A full book is some 63 000 bytes; a file far larger than that is no copy of one.
constexpr size_t largest_copy = size_t(16) << 20;

// The copy at `path` holds a book that loads whole.
std::optional<kept_book> whole_copy(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return std::nullopt;
    // A copy another user planted at its name is no copy of the book.
    if (planted_by_another_user(path)) return std::nullopt;
    const auto bytes = read_regular_file(path, largest_copy);
    if (!bytes) return std::nullopt;
    auto book = std::make_unique<address_store>();
    if (parse_address_file(*bytes, *book)) return std::nullopt;
    return kept_book{path, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool newer(const kept_book& a, const kept_book& b) {
    return a.dated != b.dated ? a.dated > b.dated : a.dated_ns > b.dated_ns;
}

}  // namespace

std::optional<kept_book> newest_whole_backup(const std::string& book_path, const std::string& state_directory) {
    const std::string target = resolve_links(book_path);
    std::optional<kept_book> newest = whole_copy(backup_name(target));
    // On equal times the copy beside the book stays chosen, since newer is strict.
    if (!state_directory.empty())
        if (auto there = whole_copy(backup_name_in(state_directory, target)); there && (!newest || newer(*there, *newest)))
            newest = there;
    return newest;
}

std::string kept_book_text(const kept_book& copy) {
    char when[32] = "";
    std::tm local {};
    if (::localtime_r(&copy.dated, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return copy.path + " (dated " + when + ")";
}
