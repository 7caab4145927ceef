// Opening a file at a name the programs make themselves (KOVBASE.TXT, files beside the book),
// where another user may have put a symbolic link first.
#pragma once
#include <optional>
#include <string>

#include <sys/types.h>

#include "os/failure.h"
#include "os/file_descriptor.h"
#include "os/files.h"

// The step of the failure when a final link is not followed.
inline constexpr const char* foreign_link_refused = "it is a symbolic link another user made";

// Whether the final symbolic link at `path` may be followed: it belongs to this user or to
// the owner of the directory it stands in (the kernel's protected-symlinks rule, applied in
// every directory). True too when `path` is no link or is missing.
bool may_follow_final_link(const std::string& path);

// What a file at a name kov makes is when another user put it there in a folder where
// anyone may add files but only their owner replace or remove them (sticky, as /tmp): such
// a file is no file of kov's, neither read as one nor trusted ("it belongs to another
// user, in a folder where anyone may add files"). Nothing for a file of this user or of the
// folder's owner, a folder without the sticky bit, a link (may_follow_final_link rules
// those), and a missing file.
std::optional<std::string> planted_by_another_user(const std::string& path);

// Opens `path` as openat(2) would with `flags` and `mode` (O_WRONLY, O_CREAT, O_TRUNC, ...),
// but follows a final symbolic link only where may_follow_final_link allows it, checked on
// the link itself at the time of the open. A wanted O_TRUNC empties only a regular file, and
// only once the file is known. The open never waits (a FIFO without a reader fails with
// ENXIO); the descriptor blocks as usual afterwards. The descriptor, or the failure: {"opening", errno}, or
// {foreign_link_refused, 0} for a link that is not followed; it names the path.
os_result<unique_fd> open_made_name(const std::string& path, int flags, mode_t mode);
