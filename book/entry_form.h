// The entry form: drawing it, reading one field, and adding entries (Ins).
#pragma once
#include <array>

#include "session/session.h"
#include "store/address_entry.h"

void draw_entry_form(session& s, bool with_instructions);
void read_field(session& s, int slot, field_id field);
// Adds entries until the user stops or the table is full; always ends with a new drawing.
next_step add_entries(session& s);

// One row of the form, in the order the fields are asked for.
struct form_field {
    field_id id;
    int row;
    const char* label;  // at column 1
    int bar_width;      // blanks from column 39; "<" follows directly
    int longest_typed;  // the typed text without the blank that is appended
    const char* add_prompt;    // on row 4 while adding
    const char* current_text;  // on row 1 while editing, the field's value after it
};
extern const std::array<form_field, 9> form_fields;
