// Writing a copy that must be a new file: never over an existing file, never through a link.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "os/failure.h"
#include "os/file_replace.h"

// Creates `path` as a new file, refusing any name that exists already, a symbolic link
// included (O_CREAT | O_EXCL | O_NOFOLLOW); when the name is taken, the first free one of
// "<path>-<process id>-<N>" (N from 1) is used. The file gets the permission bits `mode`
// (always with read and write for its owner), cut to at most 0600 in a directory that
// others may add files to (writable by its group or by everyone, or sticky, as /tmp is).
// The bytes are written and flushed to disk; when that fails the new file is removed again.
// The name of the file made, or the failure (naming the file it failed on).
os_result<std::string> write_new_file(const std::string& path, std::string_view bytes, unsigned mode,
                                      file_faults* faults = nullptr);

// The permission bits of an open file, or nothing when they cannot be read.
std::optional<unsigned> permission_bits(int fd);
