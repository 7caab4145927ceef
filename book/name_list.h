// The name list screen: the paged list of names and the command keys.
#pragma once
#include "session/session.h"

// Draws the list from its first page, runs the command keys of each page, and draws it
// again from the first page whenever a command asks; the program ends inside.
[[noreturn]] void run_name_list(session& s);

// One drawing of the list from its first page, with the command keys of each page.
// Returns when a command asks for a new drawing; the program may also end inside.
void draw_name_list(session& s);

// How the command keys of one page end.
enum class page_end {
    same_page,    // the keys go on with the same page and highlight
    next_page,    // PgDn in the middle of the list
    other_page,   // the page that holds highlighted_entry, with it highlighted
    new_drawing,  // the list is to be drawn again from its first page
};

// The header, the separator line and the two footer lines.
void draw_list_frame(session& s);
// The names of the page on screen (page_number) and, on the last page, the end line.
void draw_page(session& s);
// The highlight on a name of the page on screen, then the command keys.
page_end list_command_loop(session& s, int highlight);
// The help box of F1 (the caller saves and restores the screen around it).
void show_help(session& s);
// A name as the list shows it: the last name followed directly by the first name.
std::string list_name(const address_entry& e);
