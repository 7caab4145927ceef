#include "os/whole_file.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

std::variant<std::string, int> read_whole_file(const std::string& path, size_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return errno;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return EISDIR;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            std::fclose(f);
            return EFBIG;
        }
        if (n < sizeof buffer) break;
    }
    const int error = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    if (error) return error;
    return bytes;
}
