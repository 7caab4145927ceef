#include "book/entry_commands.h"

#include <string>

#include "book/entry_form.h"
#include "book/sorting.h"

next_step edit_entry(session& s) {
    console& con = s.con;
    s.full_redraw_pending = true;
    bool name_retyped = false;
    // The edit is counted as soon as a field has been retyped, so that the retyped fields
    // are saved even when the terminal goes away before the walk is over.
    bool counted = false;
    draw_entry_form(s, false);
    // A hang-up leaves the field being retyped as it was (a half-typed replacement is not
    // saved over a whole value) and sorts a retyped name in, as the end of the edit would.
    try {
        for (size_t i = 0; i < form_fields.size(); ++i) {
            const form_field& f = form_fields[i];
            field_id id = f.id;
            if (i > 0) {
                con.set_cursor(1, 1);
                con.clear_line();
            }
            con.put_text_at(1, 1, s.entry_colour, f.current_text);
            con.put_text_at(1, 41, s.entry_colour, field_value(s.entry_table[size_t(s.current_entry)], id));
            con.put_text_at(2, 1, s.message_colour, "Press  F1  to change,   F2  to keep ");
            con.console_char(' ');
            if (con.read_key() != scan::f1) continue;
            con.put_text_at(2, 1, s.highlight_colour, "Type new entry in field indicated   ");
            read_field(s, s.current_entry, id);
            if (!counted) {
                ++s.edited_count;
                counted = true;
            }
            if (id == field_id::last_name || id == field_id::first_name) name_retyped = true;
        }
    } catch (const terminal_hangup&) {
        if (name_retyped) sort_by_name(s);
        throw;
    }
    con.clear_screen(con.screen_rows, con.screen_columns);
    if (!counted) ++s.edited_count;
    if (name_retyped) {
        sort_by_name(s);
        return next_step::new_drawing;
    }
    con.restore_screen();
    return next_step::same_page;
}

next_step show_entry(session& s) {
    console& con = s.con;
    const address_entry& e = s.entry_table[size_t(s.current_entry)];
    const int ec = s.entry_colour;

    con.save_screen();
    uint16_t shape = con.hide_cursor();
    const auto [m, x] = con.draw_middle_box(ec);
    // first_name ends in its blank, which separates it from last_name
    con.put_text_at(m - 4, x, ec, e.first_name.str() + e.last_name.str());
    con.put_text_at(m - 3, x, ec, e.address_1.view());
    con.put_text_at(m - 2, x, ec, e.address_2.view());
    con.put_text_at(m - 1, x, ec, e.address_3.view());
    int row = m;
    if (has_address_4(e)) {
        con.put_text_at(m, x, ec, e.address_4.view());
        ++row;
    }
    con.put_text(con.use_bios_output, ec, "  ");
    con.put_text(con.use_bios_output, ec, e.postal_code.view());
    if (!e.telephone.empty()) con.put_text_at(row++, x, ec, e.telephone.view());
    if (!e.greeting.empty()) con.put_text_at(row, x, ec, e.greeting.view());
    con.put_text_stay_at(m + 6, x + 3, s.highlight_colour, press_enter_prompt);
    con.set_cursor_shape(shape);
    con.set_cursor(con.screen_rows + 5, 0);  // out of sight below the last row
    con.read_key();
    con.restore_screen();
    return next_step::same_page;
}

next_step delete_entry(session& s) {
    s.remove_entry(s.current_entry);
    ++s.deleted_count;
    s.full_redraw_pending = true;
    return next_step::new_drawing;
}
