// kov's hand-over of a command-line mode to the helper program that runs it, so that the
// mode's code never enters a full-screen start of kov.
#pragma once
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "os/environment.h"
#include "os/failure.h"
#include "os/helper_program.h"
#include "os/run_command.h"
#include "os/visible_text.h"

// The helper of --import and --export, installed beside kov; KOV_INTERCHANGE_PROGRAM names
// one elsewhere.
inline constexpr const char* interchange_program_name = "kov-interchange";

inline std::string find_interchange_program(const environment& env) {
    return find_helper_program(env, "KOV_INTERCHANGE_PROGRAM", interchange_program_name);
}

// Runs `helper`, given kov's own arguments, as a part of kov (os/run_command.h): it shares
// the standard streams, the terminal and the environment, and kov ends with the mode's
// status (or by the signal that ended it). A helper that fails without a word (not kov's
// helper at all, say) is named, so that no failure goes unexplained. Status 1 with the
// message `missing` when there is no helper.
inline int hand_over(const std::string& helper, const std::vector<std::string>& args, const std::string& missing) {
    if (helper.empty()) {
        std::fprintf(stderr, "kov: %s\n", missing.c_str());
        return 1;
    }
    std::vector<std::string> helper_args = {helper};
    helper_args.insert(helper_args.end(), args.begin(), args.end());
    const os_result<part_end> ran = run_as_part(helper, helper_args);
    if (!ran) {
        std::fprintf(stderr, "kov: %s cannot be run: %s\n", visible_text(helper).c_str(), ran.failure().reason().c_str());
        return 1;
    }
    if (ran->signal != 0) {
        // Ended as the helper ended, for the shell that waits for kov.
        std::signal(ran->signal, SIG_DFL);
        std::raise(ran->signal);
        return 128 + ran->signal;
    }
    if (ran->status != 0 && !ran->said_something)
        std::fprintf(stderr, "kov: %s ended with status %d without saying why\n", visible_text(helper).c_str(), ran->status);
    return ran->status;
}
