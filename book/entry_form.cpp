#include "book/entry_form.h"

#include <string>

#include "book/sorting.h"
#include "store/field_spelling.h"

// In the order the fields are asked for. The last three prompts for adding are shorter
// than the others, so row 4 is blanked before each of them.
const std::array<form_field, 9> form_fields = {{
    {field_id::last_name, 5, "Last name:", 20, 19, "Enter last name                         ",
     "Current entry for last name is:           "},
    {field_id::first_name, 7, "Title and first name:", 17, 17, "Enter title and first name (or initials)",
     "Current entry for first name is:          "},
    {field_id::address_1, 9, "Address line 1:", 37, 37, "Enter line 1 of address                 ",
     "Current entry for address line 1 is:      "},
    {field_id::address_2, 11, "Address line 2:", 37, 37, "Enter line 2 of address                 ",
     "Current entry for address line 2 is:      "},
    {field_id::address_3, 13, "Address line 3:", 37, 37, "Enter line 3 of address                 ",
     "Current entry for address line 3 is:      "},
    {field_id::address_4, 15, "Address line 4:", 29, 29, "Enter line 4 of address                 ",
     "Current entry for address line 4 is:      "},
    {field_id::postal_code, 17, "Postal code:", 11, 11, "Enter postal code", "Current entry for postal code is:         "},
    {field_id::telephone, 19, "Telephone number:", 34, 34, "Enter telephone number",
     "Current entry for telephone no. is:       "},
    {field_id::greeting, 21, "Greeting (e.g. Dear Mr. Jones)", 24, 24, "Enter greeting for letter",
     "Current entry for greeting is:     "},
}};

namespace {

constexpr int form_marker_column = 36;
constexpr int form_bar_column = 39;

const form_field& form_field_of(field_id id) {
    for (const form_field& f : form_fields)
        if (f.id == id) return f;
    return form_fields[0];
}

constexpr int input_marker = 16;
constexpr int input_marker_attribute = 15;

constexpr int first_short_prompt = 6;  // the first of the shorter adding prompts

void show_table_full(session& s) {
    console& con = s.con;
    con.clear_screen(con.screen_rows, con.screen_columns);
    con.put_text_at(15, 10, s.message_colour, " Allocated array space full - no more additions possible. ");
    con.put_text_at(con.screen_rows, 20, s.message_colour, press_enter_prompt);
    con.read_key();
}

}  // namespace

void draw_entry_form(session& s, bool with_instructions) {
    console& con = s.con;
    con.clear_screen(con.screen_rows, con.screen_columns);
    if (with_instructions) {
        con.put_text_at(1, 16, s.menu_colour, " ENTER INPUT REQUESTED ON UPPER LINE IN FIELDS INDICATED ");
        con.put_text_at(2, 24, s.menu_colour, " PRESS ENTER TO END OR SKIP AN ENTRY ");
    }
    for (const form_field& f : form_fields) {
        con.put_text_at(f.row, 1, s.list_colour, f.label);
        con.put_text_at(f.row, 38, s.menu_colour, ">");
        con.set_cursor(f.row, form_bar_column);
        con.put_char_repeat(' ', f.bar_width, s.highlight_colour);
        con.put_text_at(f.row, form_bar_column + f.bar_width, s.menu_colour, "<");
    }
}

void read_field(session& s, int slot, field_id field) {
    console& con = s.con;
    const form_field& f = form_field_of(field);
    con.set_cursor(f.row, form_marker_column);
    con.put_char_repeat(input_marker, 1, input_marker_attribute);
    con.set_cursor(f.row, form_bar_column);
    // The "@" ends a field in the data file, so it is never typed into one; the length
    // bound leaves room for the blank that follows every typed text.
    latin_rule rule;
    rule.what = latin_part_of(field);
    std::string typed = con.read_line(size_t(f.longest_typed), [](uint8_t ch) { return ch == '@'; }, rule);
    set_field(s.entry_table[size_t(slot)], field, typed + " ");
    con.set_cursor(f.row, form_marker_column);
    con.console_char(' ');
}

namespace {

// The terminal went away while a new entry was typed into `slot`, `asked` fields of it ended
// with Enter and `unfinished` typed into the next. Nothing typed is lost: when at least one
// character was typed, the entry joins the table with the fields so far, the unfinished
// text as the current field and a single blank in each field not reached, as Enter alone
// stores it. Returns true when the entry was added.
bool keep_unfinished_entry(session& s, int slot, size_t asked, const std::string& unfinished) {
    address_entry& entry = s.entry_table[size_t(slot)];
    bool typed = !unfinished.empty();
    for (size_t i = 0; i < asked; ++i) typed = typed || field_value(entry, form_fields[i].id).size() > 1;
    if (!typed) return false;
    for (size_t i = asked; i < form_fields.size(); ++i)
        set_field(entry, form_fields[i].id, (i == asked ? unfinished : std::string()) + " ");
    address_entry kept = entry;
    s.append_entry(kept);
    ++s.added_count;
    return true;
}

next_step add_entries_until_done(session& s, bool& added_any) {
    console& con = s.con;
    s.full_redraw_pending = true;
    ++s.redisplay_count;
    for (;;) {
        if (s.entry_count >= MAX_ENTRIES) {
            show_table_full(s);
            if (added_any) sort_by_name(s);
            return next_step::new_drawing;
        }
        if (!added_any) {
            draw_entry_form(s, true);
            con.save_screen();  // the empty form, brought back for each further entry
        } else {
            con.restore_screen();
        }
        // The new entry is typed into the first free slot; it joins the table only when
        // all nine fields have been asked.
        int slot = s.entry_count;
        size_t asked = 0;  // fields ended with Enter
        try {
            for (; asked < form_fields.size(); ++asked) {
                if (asked >= first_short_prompt) {
                    con.set_cursor(4, 1);
                    con.clear_line();
                }
                con.put_text_at(4, 1, s.entry_colour, form_fields[asked].add_prompt);
                read_field(s, slot, form_fields[asked].id);
            }
        } catch (terminal_hangup& gone) {
            if (keep_unfinished_entry(s, slot, asked, gone.unfinished_line)) added_any = true;
            throw;
        }
        address_entry entry = s.entry_table[size_t(slot)];
        s.append_entry(entry);
        ++s.added_count;
        added_any = true;

        con.clear_screen(con.screen_rows, con.screen_columns);
        con.put_text_at(14, 16, s.message_colour, " Press Ins to add another or Esc to end ");
        con.console_char(' ');
        if (con.read_key() != scan::ins) {
            sort_by_name(s);
            return next_step::new_drawing;
        }
    }
}

}  // namespace

next_step add_entries(session& s) {
    bool added_any = false;
    try {
        return add_entries_until_done(s, added_any);
    } catch (const terminal_hangup&) {
        // The terminal went away: what was added is sorted in as Esc would have, and saved.
        if (added_any) sort_by_name(s);
        throw;
    }
}
