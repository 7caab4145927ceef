// Reading a file whole, or knowing why it could not be read.
#pragma once
#include <cstddef>
#include <string>

#include "os/failure.h"
#include "os/regular_file.h"

// The file's bytes, or the failure of the step that failed ("opening" or "reading"; a
// directory fails at opening with EISDIR, a file longer than `limit` bytes at reading with
// EFBIG). The failure names the path. For a name the user gave: a pipe or a device is
// read as it comes (kov --import /dev/stdin), waiting for it as the shell's own tools do.
os_result<std::string> read_whole_file(const std::string& path, size_t limit);

// The same for a name found in a folder's listing or made by the programs themselves: it is
// opened without waiting and read only when it is a regular file (os/regular_file.h); a
// FIFO, a device, a socket or a directory fails at the opening with the sentence that says
// which, and no error number.
// With `read`, also which file it was (os/regular_file.h).
os_result<std::string> read_regular_file(const std::string& path, size_t limit, file_identity* read = nullptr);
