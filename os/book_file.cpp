#include "os/book_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/file_replace.h"
#include "os/files.h"
#include "os/regular_file.h"

namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process that made a temporary file "<prefix><pid>-<number>" is gone.
bool owner_gone(std::string_view rest) {
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !all_digits(rest.substr(0, dash)) || !all_digits(rest.substr(dash + 1)))
        return false;
    if (dash > 9) return false;
    const pid_t pid = pid_t(std::atol(std::string(rest.substr(0, dash)).c_str()));
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes in `directory`, in one pass over it, the regular files whose name `rest_of` takes
// for a temporary file's (it gives the "<pid>-<number>" at its end) and whose maker is gone.
void remove_stale_in(const std::string& directory, const std::function<std::string_view(std::string_view)>& rest_of) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        const std::string_view rest = rest_of(name);
        if (rest.empty() || !owner_gone(rest)) continue;
        const std::string path = directory + "/" + std::string(name);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

void remove_stale_temporaries_in(const std::string& folder, const std::string& suffix) {
    // ".NAME" + suffix + ".new-" + "<pid>-<n>", as temporary_prefix makes them.
    const std::string marker = suffix + ".new-";
    remove_stale_in(folder, [&](std::string_view name) {
        const size_t at = name.find(marker);
        if (name.empty() || name[0] != '.' || at == std::string_view::npos || at < 2) return std::string_view();
        return name.substr(at + marker.size());
    });
}

void remove_stale_temporaries(const std::string& target, const std::string& backup_directory) {
    std::vector<std::string> names = {target, backup_name(target)};
    if (!backup_directory.empty()) names.push_back(backup_name_in(backup_directory, target));
    // Each directory read once, for all the prefixes of the names in it.
    std::vector<std::pair<std::string, std::vector<std::string>>> directories;
    for (const std::string& name : names) {
        const std::string prefix = temporary_prefix(name);
        const size_t slash = prefix.find_last_of('/');
        const std::string directory = prefix.substr(0, slash);
        auto same = std::find_if(directories.begin(), directories.end(), [&](const auto& d) { return d.first == directory; });
        if (same == directories.end()) same = directories.insert(directories.end(), {directory, {}});
        same->second.push_back(prefix.substr(slash + 1));
    }
    for (const auto& [directory, prefixes] : directories)
        remove_stale_in(directory, [&prefixes = prefixes](std::string_view name) {
            for (const std::string& prefix : prefixes)
                if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
            return std::string_view();
        });
}

namespace {


// Opens the book at `path` and takes its lock: the exclusive one of a session (the file
// made when missing, opened for appending updates) or the shared one of a reader.
os_result<opened_book> open_locked(const std::string& path, bool reader, const std::string& backup_directory) {
    auto refused = [&](int error) { return os_failure{"opening", error, path}; };
    auto not_a_file = [&](mode_t mode) { return os_failure{not_a_file_step(mode), 0, path}; };
    if (path.empty()) return refused(ENOENT);
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat before;
        const bool existed = ::stat(path.c_str(), &before) == 0;
        if (!existed && reader) return refused(errno);
        // Only a regular file is a book: a pipe would hang the program, a device swallow the book.
        if (existed && !S_ISREG(before.st_mode)) return not_a_file(before.st_mode);
        // A read-only book stays closed also for root, whom the system would let write it.
        if (!reader && is_read_only_file(path)) return refused(EACCES);
        const int flags = reader ? O_RDONLY : O_RDWR | O_CREAT | O_APPEND;
        os_result<unique_fd> opened = open_regular_file(path, flags);
        if (!opened) return opened.failure();
        unique_fd fd = std::move(*opened);
        struct stat st;
        if (::fstat(fd.get(), &st) != 0) return refused(errno);
        ::fcntl(fd.get(), F_SETFL, reader ? 0 : O_APPEND);
        if (::flock(fd.get(), (reader ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR))
            return os_failure{book_in_use, EWOULDBLOCK, path};
        // (A file system without locks gives another error: the run goes on without one.)
        // The name must still lead to the file locked: a save of another session may have
        // put a new file in its place in the meantime.
        struct stat now;
        if (::stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
        opened_book book;
        book.stream = ::fdopen(fd.get(), reader ? "r" : "a+");
        if (!book.stream) return refused(errno);
        fd.release();  // the stream owns it now
        book.created = !existed;
        if (!reader) remove_stale_temporaries(resolve_links(path), backup_directory);
        return book;
    }
    return refused(EAGAIN);
}

}  // namespace

os_result<opened_book> open_book(const std::string& path, const std::string& backup_directory) {
    return open_locked(path, false, backup_directory);
}

os_result<opened_book> open_book_to_read(const std::string& path) { return open_locked(path, true, ""); }
