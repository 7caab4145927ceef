// kov's hand-over of a command-line mode to the helper program that runs it, so that the
// mode's code never enters a full-screen start of kov.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "os/environment.h"
#include "os/failure.h"
#include "os/helper_program.h"
#include "os/run_command.h"

// The helper of --import and --export, installed beside kov; KOV_INTERCHANGE_PROGRAM names
// one elsewhere.
inline constexpr const char* interchange_program_name = "kov-interchange";

inline std::string find_interchange_program(const environment& env) {
    return find_helper_program(env, "KOV_INTERCHANGE_PROGRAM", interchange_program_name);
}

// Becomes `helper`, given kov's own arguments: the helper keeps the process, its standard
// streams and its environment, and ends with the mode's status. Returns the status 1 only
// when it cannot be started, with the message written: `missing` when there is no helper.
inline int hand_over(const std::string& helper, const std::vector<std::string>& args, const std::string& missing) {
    if (helper.empty()) {
        std::fprintf(stderr, "kov: %s\n", missing.c_str());
        return 1;
    }
    std::vector<std::string> helper_args = {helper};
    helper_args.insert(helper_args.end(), args.begin(), args.end());
    const os_failure failed = replace_program(helper, helper_args);
    std::fprintf(stderr, "kov: %s cannot be run: %s\n", helper.c_str(), system_reason(failed.error).c_str());
    return 1;
}
