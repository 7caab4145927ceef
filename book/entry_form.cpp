#include "book/entry_form.h"

void draw_entry_form(session&, bool) {}
void read_field(session&, int, field_id) {}
next_step add_entries(session&) { return next_step::new_drawing; }
