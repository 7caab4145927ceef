// Opening a file without blocking, and keeping it only when it is a regular file: a FIFO, a
// device, a socket or a directory at a name is never waited on, read or written.
#pragma once
#include <string>

#include <fcntl.h>
#include <sys/types.h>

#include "os/failure.h"
#include "os/file_descriptor.h"

// Which file was read: its device and inode, and how many bytes were read from it, so
// that a later look at its name can tell whether it is still that file, as it was.
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
};

// The sentence that says what a file of this type is when it is no regular file ("It is a
// named pipe (FIFO), not a file.").
std::string not_a_file_step(mode_t mode);

// Opens `path` as open(2) would with `flags` (O_RDONLY unless told), adding O_NONBLOCK,
// O_NOCTTY and O_CLOEXEC so that neither a FIFO nor a device can make the open wait, and
// keeps the descriptor only when fstat says it is a regular file (a symbolic link is
// followed); it is then set to block as usual again. The failure names the path:
// {"opening", errno}, or {not_a_file_step(mode), 0} for what is no regular file.
os_result<unique_fd> open_regular_file(const std::string& path, int flags = O_RDONLY);
