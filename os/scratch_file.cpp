/*
 * Keeps appended pieces end to end in one temporary file and reads them back by offset. The end
 * mark size_ moves only after a whole piece is written, so offsets already given out stay good.
 */
#include "os/scratch_file.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

bool scratch_file::append(std::string_view bytes, size_t& at) {
    if (unusable_) return false;
    if (!file_) file_.reset(std::tmpfile());  // unlinked as it is made
    if (!file_) {
        unusable_ = true;
        return false;
    }
    const int fd = fileno(file_.get());
    for (size_t done = 0; done < bytes.size();) {
        // A short write goes on from size_ + done; after a failure the next reads still find all
        // earlier pieces.
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(size_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            unusable_ = true;  // what was written before stays readable
            return false;
        }
        done += size_t(n);
    }
    at = size_;
    size_ += bytes.size();
    return true;
}

bool scratch_file::read(size_t at, size_t length, std::string& into) const {
    into.resize(length);
    if (!file_) return length == 0;
    const int fd = fileno(file_.get());
    for (size_t done = 0; done < length;) {
        const ssize_t n = ::pread(fd, into.data() + done, length - done, off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file counts as failure too, with `into` partly filled.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}
