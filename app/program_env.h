// What both programs take from the process before the terminal opens: environment, --help, --version.
#pragma once
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "app/usage.h"
#include "version.h"

#include <unistd.h>

inline environment program_environment() {
    environment env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env.emplace(std::string(*e, size_t(eq - *e)), std::string(eq + 1));
        else env.emplace(*e, "");
    }
    return env;
}

// --help and --version print and end the program; any other first argument is a file name.
inline std::optional<int> early_options(const char* program, const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    if (args[0] == "--help") {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("%s %s\n", program, KOV_VERSION);
        return 0;
    }
    return std::nullopt;
}
