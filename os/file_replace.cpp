#include "os/file_replace.h"

#include <cerrno>
#include <climits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/files.h"

namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside the target with a name nobody else uses.
int create_temporary(const std::string& target, std::string& temp_name, file_faults* faults, int& error) {
    if (file_faults::take(faults ? &faults->create : nullptr, error)) return -1;
    std::random_device random;
    std::string dir = directory_of(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = dir + "/." + base_of(target) + ".new-" + std::to_string(getpid()) + "-" +
                    std::to_string(random() % 1000000);
        int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    return -1;
}

bool write_all(int fd, std::string_view bytes, file_faults* faults, int& error) {
    if (file_faults::take(faults ? &faults->write : nullptr, error)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string resolve_links(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buffer[PATH_MAX];
        ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0) break;
        std::string link(buffer, size_t(n));
        if (link[0] == '/' || target.find('/') == std::string::npos) target = link;
        else target = directory_of(target) + "/" + link;
    }
    return target;
}

std::optional<file_failure> replace_file(const std::string& path, std::string_view bytes, file_faults* faults) {
    const std::string target = resolve_links(path);
    struct stat old_st;
    bool had_old = ::stat(target.c_str(), &old_st) == 0;

    int error = 0;
    if (had_old && !S_ISREG(old_st.st_mode) && !S_ISDIR(old_st.st_mode)) {
        // A device or a pipe is written to, never replaced by a plain file.
        int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return file_failure{"opening", errno};
        bool written = write_all(fd, bytes, faults, error);
        if (::close(fd) != 0 && written) return file_failure{"closing", errno};
        if (!written) return file_failure{"writing", error};
        return std::nullopt;
    }
    std::string temp_name;
    int fd = create_temporary(target, temp_name, faults, error);
    if (fd < 0) return file_failure{"creating a temporary file beside it", error};

    auto give_up = [&](const char* step, int err, bool still_open) {
        if (still_open) ::close(fd);
        ::unlink(temp_name.c_str());
        return file_failure{step, err};
    };

    if (had_old) {
        // The replacement keeps the old file's owner (where allowed) and permission bits.
        if (::fchown(fd, old_st.st_uid, old_st.st_gid) != 0) { /* only the owner's group may differ */ }
        if (::fchmod(fd, old_st.st_mode & 07777) != 0) return give_up("keeping the permissions", errno, true);
    }
    if (!write_all(fd, bytes, faults, error)) return give_up("writing", error, true);
    if (file_faults::take(faults ? &faults->sync : nullptr, error) || (::fsync(fd) != 0 && (error = errno)))
        return give_up("flushing to disk", error, true);
    if (::close(fd) != 0) return give_up("closing", errno, false);
    if (file_faults::take(faults ? &faults->rename : nullptr, error) ||
        (::rename(temp_name.c_str(), target.c_str()) != 0 && (error = errno)))
        return give_up("putting the new file in place", error, false);

    // Make the rename itself durable; the new contents are in place whatever this says.
    int dir_fd = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        (void)::fsync(dir_fd);
        ::close(dir_fd);
    }
    return std::nullopt;
}

bool remove_plain_file(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    return ::unlink(path.c_str()) == 0;
}
