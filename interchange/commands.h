// kov's command-line modes for other address books: --import and --export.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "interchange/command_result.h"
#include "os/environment.h"

// The arguments ask for --import or --export. Inline, so that a start of the full-screen
// program decides it without reaching the interchange code at all.
inline bool asks_for_interchange(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--import" || args[0] == "--export");
}

// Runs --import FILE BOOK or --export FORMAT BOOK; nothing when the arguments ask for
// neither (the full-screen program runs). Wrong arguments give status 2 and the usage.
// The environment says where the book's old copy goes when its directory takes none; the
// export goes to the standard output (file descriptor 1). `in_pieces`: a long report is
// given by the result's more_out (see run_import), for a program that writes it out.
std::optional<command_result> interchange_command(const std::vector<std::string>& args, const environment& env,
                                                  bool in_pieces = false);
