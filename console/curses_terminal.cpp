#include "console/curses_terminal.h"

std::unique_ptr<terminal> open_curses_terminal(const environment&, std::string& error) {
    error = "the terminal is not available yet";
    return nullptr;
}
