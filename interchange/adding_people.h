// The people read from a file added to a book, and the report of what each became.
#pragma once
#include <string>
#include <vector>

#include "interchange/contact.h"
#include "store/entry_table.h"
#include "store/side_file.h"

struct import_report {
    std::vector<std::string> lines;  // one per person changed or left out
    int added = 0;
    int shortened = 0;  // added with a value cut or a letter dropped
    int left_out = 0;
    int updated = 0;    // entries of the same UID given the card's new values
    int matched = 0;    // entries without a card that were the person already: they took the card
    int transliterated = 0;  // added with a name or value of another script in Latin letters
    bool without_icu = false;  // such a name kept only its code page 437 letters: ICU is missing
    bool full = false;  // the book reached its 240 names
    bool nobody_named = false;  // nobody had a name or an address: one line says so
    // "27 added, 2 shortened, 1 left out, 3 in Latin letters: the book is full" (", 3 updated")
    std::string summary() const;
};

// Appends the people to the book as entries, leaving out those whose card cannot be read,
// those with no name (nor organisation) and no postal address,
// those equal field for field to an entry that was in the book before, and those beyond
// the 240th name; the table is not sorted here. With the book's side file (`cards`), a
// person whose UID an entry has is no new one: when their card changed since kov last read
// it and the entry did not change in kov since, the entry takes the card's values; when both
// changed, kov's entry is kept (the card is remembered, so that an export keeps what else
// changed in it). A person equal field for field to an entry without a card (one that a run
// ended before the side file was saved added, say) is that entry: it takes their UID and
// card. Other entries already there do not change.
import_report import_people(address_store& book, const std::vector<contact>& people, side_file* cards = nullptr);
