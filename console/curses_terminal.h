// The real terminal, through ncursesw: shows the text screen and decodes keys into scan codes.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

// Opens the terminal on standard input and output. On failure (not a terminal, no
// terminfo entry) returns nothing and sets `error` to a message for standard error.
// The terminal is given back to the shell when the object is destroyed, with the
// program's last screen left visible.
std::unique_ptr<terminal> open_curses_terminal(const environment& env, std::string& error);

// The same terminal on given streams and terminal type, for measuring what is sent:
// neither stream needs to be a terminal, no signal handlers are installed, and the size
// is `rows` x `columns`.
std::unique_ptr<terminal> open_curses_terminal_on(std::FILE* in, std::FILE* out, const char* term_type, int rows,
                                                  int columns, const environment& env, std::string& error);
