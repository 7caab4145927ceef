/*
 * Opens, writes and closes one output stream, keeping the first failure until the caller asks for
 * it. An open goes through the refusals first and only then touches the file, so a refused file is
 * not emptied. Writes after a failure do nothing, and close() reports that failure, so a caller
 * has to call it to learn whether the bytes arrived.
 */
#include "os/output_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "os/files.h"
#include "os/made_name.h"

namespace {

// Stdio can fail without setting errno, so EIO stands in for 0. Callers clear errno first, or a
// stale value would be reported.
int last_error() { return errno ? errno : EIO; }

}  // namespace

os_result<std::unique_ptr<output_file>> output_file::open(const std::string& path, mode how, name_from chosen) {
    auto refuse = [&](const char* step, int error) { return os_failure{step, error, path}; };
    if (path.empty()) return refuse("opening", ENOENT);
    const bool made = chosen == name_from::program;
    if (made && !may_follow_final_link(path)) return refuse(foreign_link_refused, 0);
    if (is_read_only_file(path)) return refuse("opening", EACCES);
    errno = 0;
    std::FILE* f = nullptr;
    if (made) {
        os_result<unique_fd> fd =
            open_made_name(path, O_WRONLY | O_CREAT | (how == mode::append ? O_APPEND : O_TRUNC), 0666);
        if (!fd) return fd.failure();
        f = ::fdopen(fd->get(), how == mode::append ? "ab" : "wb");
        if (!f) return refuse("opening", last_error());
        fd->release();  // the stream owns it now
    } else {
        f = std::fopen(path.c_str(), how == mode::append ? "abe" : "wbe");
    }
    if (!f) return refuse("opening", last_error());
    return std::unique_ptr<output_file>(new output_file(f, path));
}

output_file::~output_file() {
    if (file_) std::fclose(file_);
}

void output_file::write(std::string_view bytes) {
    if (!file_ || failure_ || bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failure_ = os_failure{"writing", last_error(), path_};
}

os_result<void> output_file::close() {
    if (file_) {
        std::FILE* f = file_;
        // Cleared before closing, so the destructor does not close the stream again and a second
        // close() just repeats the stored result.
        file_ = nullptr;
        errno = 0;
        // Flushed apart from fclose, so that buffered bytes that cannot be written count as a
        // "writing" failure.
        if (std::fflush(f) != 0 && !failure_) failure_ = os_failure{"writing", last_error(), path_};
        errno = 0;
        if (std::fclose(f) != 0 && !failure_) failure_ = os_failure{"closing", last_error(), path_};
    }
    if (failure_) return *failure_;
    return {};
}
