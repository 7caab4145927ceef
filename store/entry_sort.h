// The two orders of the entry table: by name (last name, then first name) and by postal code.
#pragma once
#include "store/entry_table.h"

// Each sorts slots 0 to entry_count - 1 in place by an exchange sort: for each slot i,
// every later slot j whose key is smaller is swapped in. Keys compare character by
// character on their unsigned codes, a key that begins a longer one first; equal keys are
// never swapped. Whole records move, and their marks with them.
void sort_entries_by_name(address_store& store);
void sort_entries_by_postal_code(address_store& store);
