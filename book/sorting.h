// The two sorts of the address book, by name and by postal code.
#pragma once
#include "session/session.h"

// Each blanks rows 1 to the last, shows its message above 100 entries and sorts the
// table in place. The caller then has the list drawn again (next_step::new_drawing).
void sort_by_name(session& s);
void sort_by_postal_code(session& s);
