// Reading a file whole, or knowing why it could not be read.
#pragma once
#include <cstddef>
#include <string>

#include "os/failure.h"

// The file's bytes, or the failure of the step that failed ("opening" or "reading"; a
// directory fails at opening with EISDIR, a file longer than `limit` bytes at reading with
// EFBIG). The failure names the path.
os_result<std::string> read_whole_file(const std::string& path, size_t limit);
