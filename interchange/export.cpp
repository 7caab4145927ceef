#include "interchange/export.h"

#include "interchange/book_file.h"
#include "interchange/csv.h"
#include "interchange/text.h"
#include "interchange/vcard.h"

command_result run_export(const std::string& format, const std::string& book_path) {
    command_result result;
    const std::string f = lower_ascii(format);
    if (f != "vcard" && f != "csv") {
        result.status = 2;
        result.err = "kov: --export takes vcard or csv, not \"" + format + "\"\n";
        return result;
    }
    address_store book;
    if (auto problem = read_book(book_path, book)) {
        result.status = 1;
        result.err = "kov: " + *problem + "\n";
        return result;
    }
    result.out = f == "vcard" ? write_vcards(book) : write_csv(book);
    return result;
}
