// A scripted terminal and a console on it, with the display geometry read as a program
// reads it at start-up: for tests of the console operations alone.
#pragma once
#include <utility>

#include "console/scripted_terminal.h"
#include "console/screen.h"

struct console_rig {
    explicit console_rig(int rows = 25, int columns = 80, bool colour = true, environment env = {})
        : term(rows, columns, colour), con(term, std::move(env)) {
        con.get_display_geometry(con.video_mode, con.screen_rows, con.screen_columns);
    }
    scripted_terminal term;
    console con;
};
