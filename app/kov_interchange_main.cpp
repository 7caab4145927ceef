// kov-interchange: kov's command-line modes for other address books, --import and --export,
// in a program of their own so that their code stays out of a full-screen start of kov.
// kov hands those arguments over to it (app/hand_over.h); it ends as kov would have.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_output.h"
#include "app/program_env.h"
#include "interchange/commands.h"
#include "os/file_size_limit.h"

int main(int argc, char** argv) {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (auto command = interchange_command(args, program_environment(), true)) return finish_command(*command);
    std::fputs("kov-interchange: usage: kov-interchange --import FILE|DIR BOOK, or --export FORMAT BOOK\n", stderr);
    return 2;
}
