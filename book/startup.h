// Start-up and shut-down of kov: the data file obtained, loaded and finally saved.
#pragma once
#include <string>
#include <vector>

#include "book/session.h"
#include "console/terminal.h"

// Runs kov with its command-line arguments (without the program name) and environment on
// a terminal; returns the exit status. Every way out of the program returns through here.
int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term);

// Ends the program keeping the user's work: deletes, leaves alone or rewrites the data
// file, shows the summary, and ends with status 0 (throws program_exit).
[[noreturn]] void save_and_exit(session& s);
