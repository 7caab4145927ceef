#include "os/new_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_descriptor.h"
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

// Opens a new file under the path or the first free other name, `name` the last one tried.
os_result<unique_fd> create_new(const std::string& path, std::string& name) {
    int error = EEXIST;
    for (int n = 0; n <= most_other_names && error == EEXIST; ++n) {
        name = n == 0 ? path : path + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        unique_fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd) return fd;
        error = errno;
    }
    return os_failure{"creating the file", error, name};
}

}  // namespace

std::optional<unsigned> permission_bits(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return unsigned(st.st_mode & 0777);
}

os_result<std::string> write_new_file(const std::string& path, std::string_view bytes, unsigned mode,
                                      file_faults* faults) {
    int error = 0;
    if (file_faults::take(faults ? &faults->create : nullptr, error)) return os_failure{"creating the file", error, path};
    std::string name;
    os_result<unique_fd> fd = create_new(path, name);
    if (!fd) return fd.failure();

    auto give_up = [&](const char* step, int err) {
        fd->reset();
        ::unlink(name.c_str());
        return os_failure{step, err, name};
    };
    mode = (mode & 0777) | S_IRUSR | S_IWUSR;  // a copy its owner could not read would be no use
    if (others_may_add_files(directory_of(name))) mode &= 0600;
    if (::fchmod(fd->get(), mode) != 0) return give_up("setting the permissions", errno);
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return give_up("writing", error);
    if (os_result<void> written = write_all(fd->get(), bytes); !written.ok()) return give_up("writing", written.failure().error);
    if (file_faults::take(faults ? &faults->sync : nullptr, error) || (::fsync(fd->get()) != 0 && (error = errno)))
        return give_up("flushing to disk", error);
    if (int closing = fd->close()) return give_up("closing", closing);
    return name;
}
