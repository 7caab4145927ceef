#include "os/file_append.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/files.h"

bool one_ordered_journal(int fd, dev_t other_device) {
    constexpr unsigned long ext4_magic = 0xEF53, xfs_magic = 0x58465342;
    struct stat st;
    struct statfs system;
    if (::fstat(fd, &st) != 0 || st.st_dev != other_device || ::fstatfs(fd, &system) != 0) return false;
    const auto type = static_cast<unsigned long>(system.f_type);
    return type == ext4_magic || type == xfs_magic;
}

os_result<void> append_to_file_read(const std::string& path, const file_identity& read, std::string_view bytes,
                                    const std::string& renamed_in, file_faults* faults) {
    auto failed = [&](const char* step, int error) { return os_failure{step, error, path}; };
    // Neither a link nor anything but a regular file is opened for it: a FIFO or a device put
    // at the name meanwhile is not waited on, and fails the comparison below.
    unique_fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno == ELOOP || errno == ENXIO ? failed(not_the_file_read, 0) : failed("opening", errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return failed("opening", errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_dev != read.device || st.st_ino != read.inode ||
        st.st_size != read.size)
        return failed(not_the_file_read, 0);
    int error = 0;
    // What a failure left at the end goes again: the file is as it was read.
    auto cut_back = [&](const char* step) {
        (void)::ftruncate(fd.get(), read.size);
        return failed(step, error);
    };
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return cut_back("writing");
    if (os_result<void> written = write_all(fd.get(), bytes); !written.ok()) {
        error = written.failure().error;
        return cut_back("writing");
    }
    if (file_faults::take(faults ? &faults->sync : nullptr, error) || (::fdatasync(fd.get()) != 0 && (error = errno)))
        return cut_back("flushing to disk");
    struct stat renamed_st;
    const std::string directory = directory_of(renamed_in);
    if (::stat(directory.c_str(), &renamed_st) != 0 || !one_ordered_journal(fd.get(), renamed_st.st_dev))
        flush_directory_of(renamed_in);
    if (int closing = fd.close()) return failed("closing", closing);
    return {};
}
