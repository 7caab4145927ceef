/*
 * Answers questions about paths and writes whole buffers, through POSIX calls and std::filesystem.
 * The path functions turn a system failure into a plain answer (false, or the path as given),
 * while write_all hands errno back in an os_failure. Nothing is kept between calls.
 */
#include "os/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "os/file_replace.h"

bool is_same_file(int fd, const std::string& path) {
    struct stat open_st, path_st;
    if (fd < 0 || path.empty() || ::fstat(fd, &open_st) != 0 || ::stat(path.c_str(), &path_st) != 0) return false;
    return open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

bool leads_to(const std::string& path, const std::string& file) {
    struct stat path_st, file_st;
    if (path.empty() || file.empty()) return false;
    // stat follows links, so a link whose target does not exist yet fails here and is compared by
    // place below.
    if (::stat(path.c_str(), &path_st) == 0)
        return ::stat(file.c_str(), &file_st) == 0 && path_st.st_dev == file_st.st_dev && path_st.st_ino == file_st.st_ino;
    std::error_code ec, ec2;
    // weakly_canonical accepts a path whose last parts do not exist, which canonical would report
    // as an error.
    const std::filesystem::path where = std::filesystem::weakly_canonical(resolve_links(path), ec);
    const std::filesystem::path what = std::filesystem::weakly_canonical(resolve_links(file), ec2);
    return !ec && !ec2 && where == what;
}

std::string real_path(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? path : real.string();
}

bool is_read_only_file(const std::string& path) {
    struct stat st;
    // 0222 covers the write bits of owner, group and others: mode 0444 is read-only, 0644 is not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

os_result<void> write_all(int fd, std::string_view bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write goes on from the descriptor's own position; pwrite leaves that position alone, so
        // `done` is added: after 4 bytes at offset 100, the next go to 104.
        ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                               : ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure{"writing", errno};
        }
        done += size_t(n);
    }
    return {};
}
