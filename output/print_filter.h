// The address filter of the single-column label runs, on its own for its tests.
#pragma once
#include <string_view>

#include "store/address_entry.h"

// True when the filter occurs, with exact case, in address_2, address_3, address_4 or the
// postal code of the entry (the stored texts, their trailing blank included).
bool entry_matches_filter(const address_entry& e, std::string_view filter);
