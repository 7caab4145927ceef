// The whole book as kov's own vCard 3.0 cards, on its own for the tests and the fuzz target.
#pragma once
#include <string>

#include "store/entry_table.h"

// The book as `--export vcard` writes entries of kov's own, one card per entry in table
// order, each with its UID (one made from its fields when it has none), lines unfolded.
std::string write_vcards(const address_store& store);
