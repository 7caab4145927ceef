#include "os/made_name.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string base_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory of a name, open for looking up the name in it (and for nothing else).
unique_fd directory_handle(const std::string& path) {
    return unique_fd(::open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The link at `name` in the directory, when it is one that may be followed.
bool trusted_link(int directory, const std::string& name, struct stat& link) {
    struct stat dir;
    if (::fstat(directory, &dir) != 0 || ::fstatat(directory, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(link.st_mode)) return false;
    return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

}  // namespace

bool may_follow_final_link(const std::string& path) {
    if (path.empty()) return true;
    unique_fd dir = directory_handle(path);
    if (!dir) return true;  // nothing there to follow
    struct stat st;
    if (::fstatat(dir.get(), base_of(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
    return trusted_link(dir.get(), base_of(path), st);
}

std::optional<std::string> planted_by_another_user(const std::string& path) {
    if (path.empty()) return std::nullopt;
    unique_fd dir = directory_handle(path);
    struct stat folder, file;
    if (!dir || ::fstat(dir.get(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0 ||
        ::fstatat(dir.get(), base_of(path).c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(file.st_mode) ||
        file.st_uid == ::geteuid() || file.st_uid == folder.st_uid)
        return std::nullopt;
    return std::string("it belongs to another user, in a folder where anyone may add files");
}

os_result<unique_fd> open_made_name(const std::string& path, int flags, mode_t mode) {
    auto refuse = [&](const char* step, int error) { return os_failure{step, error, path}; };
    if (path.empty()) return refuse("opening", ENOENT);
    unique_fd dir = directory_handle(path);
    if (!dir) return refuse("opening", errno);
    const std::string name = base_of(path);
    const bool truncate = (flags & O_TRUNC) != 0;
    // Never waits at the open: a FIFO with no reader at the name fails (ENXIO) rather than
    // hanging the program; the descriptor blocks as usual once it is open.
    flags = (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

    unique_fd fd(::openat(dir.get(), name.c_str(), flags | O_NOFOLLOW, mode));
    if (!fd) {
        // A final link gives ELOOP (or EACCES, where the system guards links in shared
        // directories itself). It is followed only when it is this user's or the directory
        // owner's, and only when the name still holds that same link once the file is open.
        const int error = errno;
        struct stat before, after;
        if (::fstatat(dir.get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(before.st_mode))
            return refuse("opening", error);
        if (!trusted_link(dir.get(), name, before)) return refuse(foreign_link_refused, 0);
        fd.reset(::openat(dir.get(), name.c_str(), flags, mode));
        if (!fd) return refuse("opening", errno);
        if (!trusted_link(dir.get(), name, after) || after.st_ino != before.st_ino || after.st_dev != before.st_dev)
            return refuse(foreign_link_refused, 0);
    }
    struct stat st;
    if (truncate && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)
        return refuse("opening", errno);
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status >= 0) (void)::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}
