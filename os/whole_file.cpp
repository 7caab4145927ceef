/*
 * Reads a file into one string under a size limit. Both entry points open the file their own way
 * and share one read loop, which reports EFBIG rather than cutting the content short.
 */
#include "os/whole_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/regular_file.h"

namespace {

// The bytes of the open file to its end, at most `limit` of them, read straight into the
// string (sized by the file's length where it has one), so that a file is held once.
os_result<std::string> read_to_end(int fd, const std::string& path, size_t limit) {
    std::string bytes;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    // The extra byte lets the end be seen without growing: 10 bytes with limit 100 give room 11,
    // and the second read returns 0. With limit 4, room is 5, and a fifth byte proves the file too
    // long.
    size_t room = sized ? std::min(size_t(st.st_size), limit) + 1 : 65536, used = 0;
    bytes.resize(room);
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) return os_failure{"reading", EFBIG, path};
            bytes.resize(std::min(used * 2, limit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_failure{"reading", errno, path};
        if (n == 0) break;
        used += size_t(n);
    }
    // Needed for input without a length: its first 65536 bytes of room can exceed a small limit
    // without being filled.
    if (used > limit) return os_failure{"reading", EFBIG, path};
    bytes.resize(used);
    return bytes;
}

}  // namespace

os_result<std::string> read_whole_file(const std::string& path, size_t limit) {
    unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return os_failure{"opening", errno, path};
    struct stat st {};
    // A directory opens for reading without error, so it is turned away here.
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) return os_failure{"opening", EISDIR, path};
    return read_to_end(fd.get(), path, limit);
}

os_result<std::string> read_regular_file(const std::string& path, size_t limit, file_identity* read) {
    os_result<unique_fd> fd = open_regular_file(path);
    if (!fd) return fd.failure();
    os_result<std::string> bytes = read_to_end(fd->get(), path, limit);
    struct stat st {};
    // The size is that of the bytes returned, not st_size, which may have changed meanwhile.
    if (read && bytes && ::fstat(fd->get(), &st) == 0) *read = {st.st_dev, st.st_ino, off_t(bytes->size())};
    return bytes;
}
