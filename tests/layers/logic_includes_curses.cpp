// A file of logic that reaches for ncurses itself: the build must refuse it (see
// tests/CMakeLists.txt). Never built with the rest.
#include <curses.h>

int logic_that_draws() { return initscr() != nullptr; }
