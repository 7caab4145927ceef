/*
 * Reads a file into memory in blocks, refusing directories and anything longer than the limit.
 */
#include "os/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

os_result<std::string> read_whole_file(const std::string& path, size_t limit) {
    auto failed = [&](const char* step, int error) { return os_failure{step, error, path}; };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!f) return failed("opening", errno);
    struct stat st {};
    // On Linux fopen opens a directory for reading, so it is turned away here.
    if (fstat(fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) return failed("opening", EISDIR);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        bytes.append(buffer, n);
        // Checked after each block, so at most one block is held beyond the limit; exactly the
        // limit is accepted.
        if (bytes.size() > limit) return failed("reading", EFBIG);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) return failed("reading", errno ? errno : EIO);
    return bytes;
}
