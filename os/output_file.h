// A file or device the programs write: opened to be replaced or appended to, written, and
// closed with the system's reason for the first failure on the way.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/failure.h"

class output_file {
public:
    enum class mode {
        replace,  // created when missing, emptied when it exists
        append,   // created when missing, added to when it exists
    };
    // Who chose the name: a name the user typed is opened as it stands, links followed; at a
    // name the program makes itself a final symbolic link is followed only when it is the
    // user's or the directory owner's (os/made_name.h).
    enum class name_from { user, program };
    // The open file, or why it cannot be opened. A read-only file (no write permission bit
    // at all) is left as it is, also for root, whom the system would let open it.
    static os_result<std::unique_ptr<output_file>> open(const std::string& path, mode how,
                                                        name_from chosen = name_from::user);

    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();

    // A failed write is remembered for close(); later writes are not tried.
    void write(std::string_view bytes);
    // Flushes and closes the file: done when every byte reached it, else the first failure.
    os_result<void> close();

private:
    output_file(std::FILE* f, std::string path) : file_(f), path_(std::move(path)) {}
    std::FILE* file_;
    std::string path_;
    std::optional<os_failure> failure_;
};
