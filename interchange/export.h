// Writing a book to the standard output as vCard or CSV: `kov --export vcard|csv BOOK`.
#pragma once
#include <string>

#include "interchange/command_result.h"

// The book in the named format ("vcard" or "csv") in `out`, UTF-8, every entry in table order.
command_result run_export(const std::string& format, const std::string& book);
