// Replacing a file's contents safely: the file holds either its old or its new contents,
// never a mixture and never nothing, whatever fails on the way.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "os/files.h"

// Failures to inject into replace_file, for tests. Each step's count says how many of the
// coming calls fail at that step, with the given error number; 0 means the step runs as usual.
struct file_faults {
    struct fault {
        int count = 0;
        int error = 0;
    };
    fault create;  // creating the temporary file
    fault write;
    fault sync;    // flushing the temporary file to disk
    fault rename;  // putting the temporary file in place of the old one

    // True (and the error number in `error`) when this call of the step is to fail.
    static bool take(fault* f, int& error) {
        if (!f || f->count <= 0) return false;
        --f->count;
        error = f->error;
        return true;
    }
};

// Writes `bytes` to a temporary file in the target's directory, flushes it to disk and
// renames it over the target, then flushes the directory. A symbolic link is followed and
// its final target replaced; the old file's permission bits are kept (a new file gets the
// usual mode for new files). On failure the old file is as it was and the temporary file
// is removed. A device (such as /dev/null) is written to in place, never replaced.
std::optional<file_failure> replace_file(const std::string& path, std::string_view bytes,
                                         file_faults* faults = nullptr);

// The file a path names once symbolic links are followed (the path itself when it is no link).
std::string resolve_links(const std::string& path);

// Deletes a file, or a symbolic link itself; anything else (a device such as /dev/null, a
// directory) is left alone. Returns true when something was deleted.
bool remove_plain_file(const std::string& path);
