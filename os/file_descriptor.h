// Open file descriptors and C streams with one owner, closed when the owner goes.
#pragma once
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include <unistd.h>

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held (its close failing unseen) and holds `fd` instead.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it now, for a writer that must know: 0, or the error number of the close.
    int close() {
        if (fd_ < 0) return 0;
        const int status = ::close(std::exchange(fd_, -1));
        return status == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

// A C stream (a temporary file, say) closed when its owner goes.
struct stream_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using unique_stream = std::unique_ptr<std::FILE, stream_closer>;
