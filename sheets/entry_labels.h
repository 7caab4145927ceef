// The lines of an entry's address label, as every label layout prints them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/address_entry.h"

// The last address line of a label: the county, `gap` blanks and the postal code, or the
// postal code alone when the county holds nothing (has_address_4).
std::string county_and_postal(const address_entry& e, std::string_view gap);

// The five lines of a single-column label, in code page 437, the fields as stored: title
// and first name with the last name, address lines 1 to 3, county and postal code.
std::vector<std::string> label_text(const address_entry& e);

// The same lines in UTF-8, as a sheet's PDF prints them.
std::vector<std::string> label_text_utf8(const address_entry& e);
