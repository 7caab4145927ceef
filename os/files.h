// Operating-system file services the programs need beyond the C library.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

#include "os/failure.h"

// The file open at `fd` is the one `path` leads to (symbolic links followed): the same
// device and inode, whatever the name or link used.
bool is_same_file(int fd, const std::string& path);

// `path` leads to `file`: the same file when `path` names one (by any name or link), else
// the same place once links, "." and ".." are taken out (a file about to be created).
bool leads_to(const std::string& path, const std::string& file);

// A regular file that nobody may write to (no write permission bit at all). Such a file is
// left alone also by a user (root) whom the system would let open it for writing.
bool is_read_only_file(const std::string& path);

// The path with its links, "." and ".." taken out (the path itself when it cannot be: a
// folder that does not exist, say).
std::string real_path(const std::string& path);

// The folder part of a path ("." for a bare name, "/" for a name in the root).
std::string directory_of(const std::string& path);

// Writes all of `bytes` to `fd`, at `offset` when it is not negative, going on after
// interruptions and short writes; the failure's step is "writing".
os_result<void> write_all(int fd, std::string_view bytes, off_t offset = -1);
