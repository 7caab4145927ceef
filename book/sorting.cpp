#include "book/sorting.h"

#include "store/entry_sort.h"

namespace {

// Blanks the screen below the header and shows the message on long books, then sorts.
void sort_on_screen(session& s, const char* message, void (*sort)(address_store&)) {
    console& con = s.con;
    con.scroll_window(1, 0, con.screen_rows, con.screen_columns - 1, 0, 6, s.list_colour);
    if (s.entry_count > 100) {
        con.put_text_at(10, 10, s.list_colour, message);
        con.set_cursor(con.screen_rows + 2, con.screen_columns + 2);
    }
    con.show_progress();
    sort(s);
}

}  // namespace

void sort_by_name(session& s) { sort_on_screen(s, "Sorting list alphabetically", sort_entries_by_name); }

void sort_by_postal_code(session& s) { sort_on_screen(s, "Sorting list by post code  ", sort_entries_by_postal_code); }
