// What a command-line mode of kov prints and the status it ends with.
#pragma once
#include <string>

struct command_result {
    int status = 0;    // 0 on success
    std::string out;   // for the standard output
    std::string err;   // for the standard error: "kov: ..." lines
};
