// kovset, the colour settings editor for a data file's header.
#pragma once
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"
#include "os/file_replace.h"
#include "os/program_exit.h"

int run_kovset(const std::vector<std::string>& args, const environment& env, terminal& term);

// What a test may change about a run: failures injected into the rewrite of the file.
struct kovset_options {
    file_faults* rewrite_faults = nullptr;
};
int run_kovset(const std::vector<std::string>& args, const environment& env, terminal& term,
               const kovset_options& options);
