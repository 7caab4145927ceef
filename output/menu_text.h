// The texts of a menu as a table: each key label and description at its place.
#pragma once
#include <cstddef>

#include "session/session.h"

struct menu_text {
    int row;
    int column;
    bool key;  // a key label in menu_colour, else a description in list_colour
    const char* text;
};

template <size_t N>
void draw(session& s, const menu_text (&texts)[N]) {
    for (const menu_text& t : texts) s.con.put_text_at(t.row, t.column, t.key ? s.menu_colour : s.list_colour, t.text);
}
