// kov: argv, environment and the real terminal in; exit status out.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_output.h"
#include "app/program_env.h"
#include "book/startup.h"
#include "console/curses_terminal.h"
#include "interchange/commands.h"
#include "interchange/labels_command.h"
#include "os/run_command.h"
#include "os/file_size_limit.h"
#include "os/files.h"
#include "os/visible_text.h"
#include "sheets/sheet_job.h"


int main(int argc, char** argv) try {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    environment env = program_environment();
    if (auto early = early_options("kov", args)) return *early;
    if (asks_for_interchange(args))
        if (auto command = interchange_command(args, env)) return finish_command(*command);
    // Label sheets are printed by the helper program, so that neither the labels command nor
    // cairo enters a start of kov.
    if (asks_for_labels(args)) {
        const std::string helper = find_sheet_program(env);
        if (helper.empty()) {
            std::fprintf(stderr, "kov: label sheets need the program %s, which was not built (apt-get install "
                                 "libcairo2-dev, then build kov again)\n", sheet_program_name);
            return 1;
        }
        std::vector<std::string> helper_args = {helper};
        helper_args.insert(helper_args.end(), args.begin(), args.end());
        const os_failure failed = replace_program(helper, helper_args);
        std::fprintf(stderr, "kov: %s cannot be run: %s\n", helper.c_str(), system_reason(failed.error).c_str());
        return 1;
    }
    std::string error;
    auto term = open_curses_terminal(env, error);
    if (!term) {
        std::fprintf(stderr, "kov: %s\n", visible_text(error).c_str());  // TERM's value in it, as given
        return 2;
    }
    return run_kov(args, env, *term);
} catch (const terminal_unusable& e) {
    // The terminal is given back first (the program's objects are gone), then the reason.
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 2;
}
