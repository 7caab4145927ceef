#include "os/output_file.h"

#include <cerrno>

namespace {

int last_error() { return errno ? errno : EIO; }

}  // namespace

std::unique_ptr<output_file> output_file::open(const std::string& path, mode how, file_failure* why) {
    auto refuse = [&](int error) -> std::unique_ptr<output_file> {
        if (why) *why = {"opening", error};
        return nullptr;
    };
    if (path.empty()) return refuse(ENOENT);
    if (is_read_only_file(path)) return refuse(EACCES);
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), how == mode::append ? "abe" : "wbe");
    if (!f) return refuse(last_error());
    return std::unique_ptr<output_file>(new output_file(f));
}

output_file::~output_file() {
    if (file_) std::fclose(file_);
}

void output_file::write(std::string_view bytes) {
    if (!file_ || failure_ || bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failure_ = file_failure{"writing", last_error()};
}

std::optional<file_failure> output_file::close() {
    if (!file_) return failure_;
    std::FILE* f = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fflush(f) != 0 && !failure_) failure_ = file_failure{"writing", last_error()};
    errno = 0;
    if (std::fclose(f) != 0 && !failure_) failure_ = file_failure{"closing", last_error()};
    return failure_;
}
