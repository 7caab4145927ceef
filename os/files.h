// Operating-system file services the programs need beyond the C library.
#pragma once
#include <string>

// The system's reason for the last failure (errno), as a sentence fragment.
std::string system_reason(int error_number);

// Why a file operation failed: the step and the system's reason.
struct file_failure {
    std::string step;   // "opening", "writing", "creating a temporary file", "flushing to disk", ...
    int error = 0;      // errno
    std::string reason() const;  // e.g. "writing: No space left on device"
};

// A regular file that nobody may write to (no write permission bit at all). Such a file is
// left alone also by a user (root) whom the system would let open it for writing.
bool is_read_only_file(const std::string& path);
