// The usage texts of kov and kovset (--help); the manual pages carry the same key list.
#pragma once
#include <string>

inline std::string usage_text(const std::string& program) {
    if (program == "kovset")
        return "Usage: kovset [data-file]\n"
               "Changes the five screen colours stored in a kov data file.\n";
    return "Usage: kov [data-file]\n"
           "A personal address book and mailing-label printer.\n";
}
