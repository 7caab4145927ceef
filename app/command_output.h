// A command-line mode's end: its output and messages written, its exit status.
#pragma once
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "interchange/command_result.h"
#include "os/failure.h"

// Writes the output (`out`, then what more_out gives) and then the messages; a standard
// output that cannot take them all (a full disk, a closed pipe) is a failure too, and the
// run's closing line is not said then.
inline int finish_command(const command_result& r) {
    int status = r.status;
    bool written = true;
    if (!r.out.empty() || r.more_out) {
        errno = 0;
        written = std::fwrite(r.out.data(), 1, r.out.size(), stdout) == r.out.size();
        if (written && r.more_out)
            r.more_out([&](std::string_view piece) {
                return written = std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
            });
        if (!(written && std::fflush(stdout) == 0)) {
            const int error = errno ? errno : EIO;
            std::fprintf(stderr, "kov: the standard output cannot be written: %s\n", system_reason(error).c_str());
            status = status ? status : 1;
        }
    }
    std::fputs(r.err.c_str(), stderr);
    if (written) std::fputs(r.done.c_str(), stderr);
    return status;
}
