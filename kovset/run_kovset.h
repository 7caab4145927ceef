// kovset, the colour settings editor for a data file's header.
#pragma once
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"

int run_kovset(const std::vector<std::string>& args, const environment& env, terminal& term);
