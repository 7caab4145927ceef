#include "book/entry_commands.h"

next_step edit_entry(session&) { return next_step::same_page; }
next_step show_entry(session&) { return next_step::same_page; }
next_step delete_entry(session&) { return next_step::new_drawing; }
