#include "os/new_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/files.h"

namespace {

// Names taken beside the plain one before giving up on a directory.
constexpr int most_other_names = 100;

// A directory where others may create files (or one that cannot be looked at).
bool others_may_add_files(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return true;
    return (st.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) != 0;
}

// Opens a new file under the path or the first free other name; -1 with `error` set when
// none could be made.
int create_new(const std::string& path, std::string& name, int& error) {
    for (int n = 0; n <= most_other_names; ++n) {
        name = n == 0 ? path : path + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        error = errno;
        if (error != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

std::optional<unsigned> permission_bits(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return unsigned(st.st_mode & 0777);
}

std::optional<file_failure> write_new_file(const std::string& path, std::string_view bytes, unsigned mode,
                                           std::string& written, file_faults* faults) {
    int error = 0;
    if (file_faults::take(faults ? &faults->create : nullptr, error)) return file_failure{"creating the file", error};
    std::string name;
    int fd = create_new(path, name, error);
    if (fd < 0) return file_failure{"creating the file", error};

    auto give_up = [&](const char* step, int err, bool still_open) {
        if (still_open) ::close(fd);
        ::unlink(name.c_str());
        return file_failure{step, err};
    };
    mode = (mode & 0777) | S_IRUSR | S_IWUSR;  // a copy its owner could not read would be no use
    if (others_may_add_files(directory_of(name))) mode &= 0600;
    if (::fchmod(fd, mode) != 0) return give_up("setting the permissions", errno, true);
    if (file_faults::take(faults ? &faults->write : nullptr, error) || !write_all(fd, bytes, error))
        return give_up("writing", error, true);
    if (file_faults::take(faults ? &faults->sync : nullptr, error) || (::fsync(fd) != 0 && (error = errno)))
        return give_up("flushing to disk", error, true);
    if (::close(fd) != 0) return give_up("closing", errno, false);
    written = name;
    return std::nullopt;
}
