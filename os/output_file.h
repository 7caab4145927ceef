// A file or device the programs write: opened to be replaced or appended to, written, and
// closed with the system's reason for the first failure on the way.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/files.h"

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
    // Nothing when it cannot be opened, and `why` (when given) says why. A read-only file
    // (no write permission bit at all) is left as it is, also for root, whom the system
    // would let open it.
    static std::unique_ptr<output_file> open(const std::string& path, mode how, file_failure* why = nullptr,
                                             name_from chosen = name_from::user);

    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();

    // A failed write is remembered for close(); later writes are not tried.
    void write(std::string_view bytes);
    // Flushes and closes the file: nothing when every byte reached it, else the first failure.
    std::optional<file_failure> close();

private:
    explicit output_file(std::FILE* f) : file_(f) {}
    std::FILE* file_;
    std::optional<file_failure> failure_;
};
