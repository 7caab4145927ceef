// The print routine menu (F2) with its address filter, and the marked-names run (F4).
#pragma once

#include "session/session.h"

// same_page: the run is over and the caller restores the screen it saved;
// new_drawing: the run was abandoned and the list is drawn afresh.
next_step print_routine_menu(session& s);
// Always ends with a new drawing of the list.
next_step print_marked_names(session& s);
