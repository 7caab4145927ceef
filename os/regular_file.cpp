/*
 * Opens first and judges the type afterwards on the descriptor itself, so a name that changes in
 * between cannot swap the file that was checked; the name is looked up again only to explain a
 * failed open.
 */
#include "os/regular_file.h"

#include <cerrno>

#include <sys/stat.h>

std::string not_a_file_step(mode_t mode) {
    if (S_ISFIFO(mode)) return "It is a named pipe (FIFO), not a file.";
    if (S_ISCHR(mode)) return "It is a character device, not a file.";
    if (S_ISBLK(mode)) return "It is a block device, not a file.";
    if (S_ISSOCK(mode)) return "It is a socket, not a file.";
    if (S_ISDIR(mode)) return "It is a directory, not a file.";
    return "It is not a regular file.";
}

os_result<unique_fd> open_regular_file(const std::string& path, int flags) {
    if (path.empty()) return os_failure{"opening", ENOENT, path};
    // The 0666 counts only when the flags create a file, and the umask cuts it: 022 leaves 0644.
    unique_fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd) {
        // A directory opened for writing says EISDIR, a socket ENXIO: what is there is no file.
        const int error = errno;
        // This stat may overwrite errno, hence the copy; for a missing file it fails too, and the
        // open's ENOENT is reported.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return os_failure{not_a_file_step(st.st_mode), 0, path};
        return os_failure{"opening", error, path};
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return os_failure{"opening", errno, path};
    if (!S_ISREG(st.st_mode)) return os_failure{not_a_file_step(st.st_mode), 0, path};
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status >= 0) (void)::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}
