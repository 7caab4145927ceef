// Stands in for the ncurses header of this name in every library but the curses terminal.
#error "ncurses is reached only through console/curses_terminal.cpp; the rest of kov uses the console"
