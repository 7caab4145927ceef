// The print routine menu (F2) with its address filter, and the marked-names run (F4).
#pragma once
#include <string_view>

#include "session/session.h"
#include "store/address_entry.h"

// same_page: the run is over and the caller restores the screen it saved;
// new_drawing: the run was abandoned and the list is drawn afresh.
next_step print_routine_menu(session& s);
// Always ends with a new drawing of the list.
next_step print_marked_names(session& s);

// True when the filter occurs, with exact case, in address_2, address_3, address_4 or the
// postal code of the entry (the stored texts, their trailing blank included).
bool entry_matches_filter(const address_entry& e, std::string_view filter);

// The leading-spaces question (rows 12 to 17) into leading_spaces.
void ask_leading_spaces(session& s);

// The longest filter that can be typed.
inline constexpr size_t MAX_FILTER = 31;
// The most leading spaces a label line may have.
inline constexpr long MAX_LEADING_SPACES = 200;
// The most copies of each marked label, and blank labels before them: a mistyped reply of
// millions would otherwise hold the program for hours and fill the disk or the spool.
inline constexpr long MAX_COPIES = 999;
inline constexpr long MAX_BLANK_LABELS = 99;
