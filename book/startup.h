// Start-up and shut-down of kov: the data file obtained, loaded and finally saved.
#pragma once
#include <string>
#include <vector>

#include "console/terminal.h"
#include "os/file_replace.h"

// Runs kov with its command-line arguments (without the program name) and environment on
// a terminal; returns the exit status. Every way out of the program returns through here,
// but for a terminal on which the full screen cannot start: terminal_unusable, thrown on
// with the book left as it was found.
int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term);
// The same, with failures injected into the run's saves (tests).
int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term,
            const file_faults& faults);
// The same, with what the run has to tell once the screen is given back put in
// `notes_after_screen` (each a line without "kov: ", for the error output).
int run_kov(const std::vector<std::string>& args, const environment& env, terminal& term,
            const file_faults& faults, std::vector<std::string>* notes_after_screen);
