// The real terminal, through ncursesw: shows the text screen and decodes keys into scan codes.
#pragma once
#include <memory>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

// Opens the terminal on standard input and output. On failure (not a terminal, no
// terminfo entry) returns nothing and sets `error` to a message for standard error.
// The terminal is given back to the shell when the object is destroyed, with the
// program's last screen left visible.
std::unique_ptr<terminal> open_curses_terminal(const environment& env, std::string& error);
