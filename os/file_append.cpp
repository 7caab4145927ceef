#include "os/file_append.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/files.h"

namespace {

// Whether the ext2/3/4 file system on `device` keeps a journal now: they share one magic
// number, and ext4 mounts a file system without a journal too. The kernel names each
// journal it runs under /proc/fs/jbd2 (DEVICE-8 for one held in inode 8) and the journal's
// task under /sys/fs/ext4/DEVICE; where neither can be read, no journal is counted on.
bool ext_journal_on(dev_t device) {
    char block[64];
    std::snprintf(block, sizeof block, "/sys/dev/block/%u:%u", ::major(device), ::minor(device));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(block, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    const std::string name = slash ? slash + 1 : target;
    if (name.empty() || name == "." || name == "..") return false;
    struct stat st;
    if (::stat(("/proc/fs/jbd2/" + name + "-8").c_str(), &st) == 0) return true;
    // A journal on a device of its own is named after that device: the task tells it.
    unique_fd task(::open(("/sys/fs/ext4/" + name + "/journal_task").c_str(), O_RDONLY | O_CLOEXEC));
    if (!task) return false;
    char text[32] = {};
    const ssize_t got = ::read(task.get(), text, sizeof text - 1);
    return got > 0 && text[0] >= '0' && text[0] <= '9';
}

}  // namespace

bool one_ordered_journal(int fd, dev_t other_device) {
    constexpr unsigned long ext_magic = 0xEF53, xfs_magic = 0x58465342;
    struct stat st;
    struct statfs system;
    if (::fstat(fd, &st) != 0 || st.st_dev != other_device || ::fstatfs(fd, &system) != 0) return false;
    const auto type = static_cast<unsigned long>(system.f_type);
    return type == xfs_magic || (type == ext_magic && ext_journal_on(st.st_dev));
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
    // Where one ordered journal keeps this file and the one renamed into place, the flush of
    // what is added takes that rename to the disk with it. Elsewhere the rename is made
    // durable first, by a flush of its directory, and what is added is left to the system's
    // own writing: a record lost or cut short by a power cut reads as none, and the
    // entries are matched again, so that this file never runs ahead of the one renamed.
    struct stat renamed_st;
    const std::string directory = directory_of(renamed_in);
    const bool journal = ::stat(directory.c_str(), &renamed_st) == 0 && one_ordered_journal(fd.get(), renamed_st.st_dev);
    if (!journal) flush_directory_of(renamed_in);
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return cut_back("writing");
    if (os_result<void> written = write_all(fd.get(), bytes); !written.ok()) {
        error = written.failure().error;
        return cut_back("writing");
    }
    if (file_faults::take(faults ? &faults->sync : nullptr, error) ||
        (journal && ::fdatasync(fd.get()) != 0 && (error = errno)))
        return cut_back("flushing to disk");
    if (int closing = fd.close()) return failed("closing", closing);
    return {};
}
