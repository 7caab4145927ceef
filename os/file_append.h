// Adding to the end of a file that this run read, in place of making it anew: only while the
// name still holds that very file, unchanged, with no other name and through no link.
#pragma once
#include <string>
#include <string_view>

#include <sys/types.h>

#include "os/failure.h"
#include "os/file_replace.h"
#include "os/regular_file.h"

// The step of the failure when the name holds no longer the file read as it was (another
// file, a second name for it, a symbolic link, another length): nothing was written.
inline constexpr const char* not_the_file_read = "it is no longer the file read";

// Whether the file system of the open file `fd` keeps one journal that takes its changes
// to the disk in the order they were made, a flush of one file taking every earlier change
// with it (XFS; ext4, or ext2 and ext3 mounted by it, only while the kernel runs a journal
// for it: ext4 also mounts a file system that has none), and `other_device` is that file
// system.
bool one_ordered_journal(int fd, dev_t other_device);

// Appends `bytes` to the file at `path` when it is the file `read` names (the same device and
// inode and the length read, a regular file with that one name, the name no symbolic link).
// `renamed_in` is a file renamed into place just before (the book): where one ordered
// journal holds both, the appended bytes and the file's new length are flushed, and that
// flush makes the rename durable too; elsewhere the directory the rename was made in is
// flushed first and the bytes are left to the system's writing (the caller reads a record
// lost by a power cut as none). A failure after the writing began cuts the file back to the
// length read. The failure names `path`.
os_result<void> append_to_file_read(const std::string& path, const file_identity& read, std::string_view bytes,
                                    const std::string& renamed_in, file_faults* faults = nullptr);
