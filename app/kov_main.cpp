// kov: argv, environment and the real terminal in; exit status out.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/hand_over.h"
#include "app/program_env.h"
#include "book/startup.h"
#include "console/curses_terminal.h"
#include "interchange/commands.h"
#include "interchange/labels_command.h"
#include "os/file_size_limit.h"
#include "os/files.h"
#include "os/visible_text.h"
#include "sheets/sheet_job.h"


int main(int argc, char** argv) try {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    environment env = program_environment();
    if (auto early = early_options("kov", args)) return *early;
    // The command-line modes are programs of their own, so that their code (and cairo's)
    // never enters a start of the full screen.
    if (asks_for_interchange(args))
        return hand_over(find_interchange_program(env), args,
                         std::string("--import and --export need the program ") + interchange_program_name +
                             " beside kov, which is not there (make install installs it with kov)");
    if (asks_for_labels(args))
        return hand_over(find_sheet_program(env), args,
                         std::string("label sheets need the program ") + sheet_program_name +
                             ", which was not built (apt-get install libcairo2-dev, then build kov again)");
    std::string error;
    auto term = open_curses_terminal(env, error);
    if (!term) {
        std::fprintf(stderr, "kov: %s\n", visible_text(error).c_str());  // TERM's value in it, as given
        return 2;
    }
    std::vector<std::string> notes;
    const int status = run_kov(args, env, *term, file_faults{}, &notes);
    term.reset();  // the terminal given back first, then what the run has to tell
    for (const std::string& note : notes) std::fprintf(stderr, "kov: %s\n", visible_text(note).c_str());
    return status;
} catch (const terminal_unusable& e) {
    // The terminal is given back first (the program's objects are gone), then the reason.
    std::fprintf(stderr, "kov: %s\n", e.what());
    return 2;
}
