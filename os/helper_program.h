// Where a helper program of kov is: named by a variable of the environment, else beside kov.
#pragma once
#include <string>

#include "os/environment.h"

// The value of `variable` when it is set and not empty, else the program `name` beside the
// running program's own executable; "" when it is not there.
std::string find_helper_program(const environment& env, const std::string& variable, const std::string& name);
