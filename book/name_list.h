// The name list screen: the paged list of names and the command keys.
#pragma once
#include "session/session.h"

// Draws the list from its first page, runs the command keys of each page, and draws it
// again from the first page whenever a command asks; the program ends inside.
[[noreturn]] void run_name_list(session& s);
