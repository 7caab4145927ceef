// kovset: argv, environment and the real terminal in; exit status out.
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_env.h"
#include "console/curses_terminal.h"
#include "os/file_size_limit.h"
#include "os/visible_text.h"
#include "kovset/run_kovset.h"

int main(int argc, char** argv) try {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    environment env = program_environment();
    if (auto early = early_options("kovset", args)) return *early;
    std::string error;
    auto term = open_curses_terminal(env, error);
    if (!term) {
        std::fprintf(stderr, "kovset: %s\n", visible_text(error).c_str());  // TERM's value in it, as given
        return 2;
    }
    return run_kovset(args, env, *term);
} catch (const terminal_unusable& e) {
    // The terminal is given back first (the program's objects are gone), then the reason.
    std::fprintf(stderr, "kovset: %s\n", e.what());
    return 2;
}
