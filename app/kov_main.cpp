// kov: argv, environment and the real terminal in; exit status out.
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_env.h"
#include "book/startup.h"
#include "console/curses_terminal.h"
#include "os/file_size_limit.h"

int main(int argc, char** argv) {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    environment env = program_environment();
    if (auto early = early_options("kov", args)) return *early;
    std::string error;
    auto term = open_curses_terminal(env, error);
    if (!term) {
        std::fprintf(stderr, "kov: %s\n", error.c_str());
        return 2;
    }
    return run_kov(args, env, *term);
}
