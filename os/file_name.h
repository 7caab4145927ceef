// A file's name as the screen shows it and the user types it (code page 437) and as the
// file system spells it (UTF-8).
#pragma once
#include <string>
#include <string_view>

#include "os/cp437.h"

struct file_name {
    std::string shown;  // code page 437
    std::string path;   // UTF-8

    // A name typed on the screen.
    static file_name typed(std::string_view text) { return {std::string(text), cp437_to_utf8(text)}; }
    // A name the system gave (the command line): letters the code page lacks show as '?'.
    static file_name given(std::string_view path) {
        return {utf8_to_cp437(path, nullptr, '?'), std::string(path)};
    }
};
