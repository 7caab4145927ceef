// The labels of a book, a vCard or CSV file or a vdir, as kov --labels prints them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sheets/sheet_layout.h"

// The lines of each label of a file: a book (its entries in file order), a vCard or CSV
// file, or a vdir (a folder of .vcf files), the last three read by the import's reader.
// Letters the type holds keep their own spelling, others are spelt as the import stores
// them. Nothing, and the reason, when the file cannot be read. What was found on the way,
// in `facts` when given: whether the file is a book, and a line for each file of a vdir
// passed over (a FIFO, a file too large).
struct labels_file_facts {
    bool book = false;
    std::vector<std::string> notes;
};
// Who gets a label, and in which order: everyone in the file's order unless set.
struct label_choice {
    // The print menu's filter: the text, with exact case, inside address line 2, 3 or 4 or the
    // postal code (a book's fields as stored, a contact's as its label shows them).
    std::string filter;
    // A category of the person's card (CATEGORIES; a book's entries through the cards kept
    // beside it), in any case.
    std::string category;
    // In the order of the postal codes (character by character, as F6 sorts; people with the
    // same code keep the file's order), as bulk mail is sorted.
    bool by_postal_code = false;
    // Whether a person is chosen, by the fields the filter searches and the card's categories.
    bool picks(const std::vector<std::string>& fields, const std::vector<std::string>& categories) const;
};
std::optional<std::vector<label_lines>> labels_of_file(const std::string& path, std::string& error,
                                                       labels_file_facts* facts = nullptr, const label_choice& choice = {});
