// Writing a book to the standard output as vCard or CSV: `kov --export vcard|csv BOOK`.
#pragma once
#include <string>

#include "interchange/command_result.h"

// The book in the named format ("vcard" or "csv") in `out`, UTF-8, every entry in table order.
// `output_fd` is where `out` is to go (-1: not known); that file being the book is refused.
// `backup_directory` is where the book's saves keep their copy when its directory takes none:
// a refusal names the newest whole copy.
command_result run_export(const std::string& format, const std::string& book, int output_fd = -1,
                          const std::string& backup_directory = "");
