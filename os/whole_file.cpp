#include "os/whole_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/regular_file.h"

namespace {

// The bytes of the open file to its end, at most `limit` of them.
os_result<std::string> read_to_end(int fd, const std::string& path, size_t limit) {
    std::string bytes;
    // A regular file's length is known: read into room made once, rather than copied as it grows.
    if (struct stat st {}; ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= limit)
        bytes.reserve(size_t(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_failure{"reading", errno, path};
        if (n == 0) return bytes;
        bytes.append(buffer, size_t(n));
        if (bytes.size() > limit) return os_failure{"reading", EFBIG, path};
    }
}

}  // namespace

os_result<std::string> read_whole_file(const std::string& path, size_t limit) {
    unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return os_failure{"opening", errno, path};
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) return os_failure{"opening", EISDIR, path};
    return read_to_end(fd.get(), path, limit);
}

os_result<std::string> read_regular_file(const std::string& path, size_t limit) {
    os_result<unique_fd> fd = open_regular_file(path);
    if (!fd) return fd.failure();
    return read_to_end(fd->get(), path, limit);
}
