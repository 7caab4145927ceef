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
std::optional<std::vector<label_lines>> labels_of_file(const std::string& path, std::string& error,
                                                       labels_file_facts* facts = nullptr);
