#include "os/files.h"

#include <cstring>
#include <sys/stat.h>

std::string system_reason(int error_number) { return std::strerror(error_number); }

std::string file_failure::reason() const { return error == 0 ? step : step + ": " + system_reason(error); }

bool is_same_file(int fd, const std::string& path) {
    struct stat open_st, path_st;
    if (fd < 0 || path.empty() || ::fstat(fd, &open_st) != 0 || ::stat(path.c_str(), &path_st) != 0) return false;
    return open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

bool is_read_only_file(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}
