#include "output/print_menu.h"

next_step print_routine_menu(session&) { return next_step::new_drawing; }
next_step print_marked_names(session&) { return next_step::new_drawing; }
