// The entry form: drawing it, reading one field, and adding entries (Ins).
#pragma once
#include "book/session.h"
#include "store/address_entry.h"

void draw_entry_form(session& s, bool with_instructions);
void read_field(session& s, int slot, field_id field);
// Adds entries until the user stops or the table is full; always ends with a new drawing.
next_step add_entries(session& s);
