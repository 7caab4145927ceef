#include "interchange/export.h"

#include "interchange/book_file.h"
#include "interchange/csv.h"
#include "interchange/text.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "os/file_replace.h"
#include "os/files.h"
#include "store/side_file.h"
#include "os/visible_text.h"
#include "store/backups.h"
#include "store/book_files.h"

#include <string_view>

#include <sys/stat.h>

command_result run_export(const std::string& format, const std::string& book_path, int output_fd,
                          const std::string& backup_directory) {
    command_result result;
    const std::string f = lower_ascii(format);
    if (f != "vcard" && f != "csv" && f != "contacts-csv") {
        result.status = 2;
        result.err = "kov: --export takes vcard, csv or contacts-csv, not \"" + visible_text(format) + "\"\n";
        return result;
    }
    const std::optional<book_file_kept> onto = output_fd >= 0 ? output_fd_onto_book_files(output_fd, book_path, backup_directory)
                                                              : std::nullopt;
    if (onto && std::string_view(onto->what) != output_is_the_book) {
        // ">> BOOK~" or ">> BOOK.cards": the copy or the side file would be spoilt.
        result.status = 1;
        result.err = "kov: the standard output is " + visible_text(onto->path) + ": " + in_line(onto->what) +
                     "; nothing was written to it\n";
        return result;
    }
    if (onto) {
        // "> BOOK" has emptied the book before kov started; ">> BOOK" would spoil it.
        result.status = 1;
        result.err = "kov: the standard output is the book " + visible_text(book_path) + " itself; nothing was written to it\n";
        struct stat st {};
        if (::stat(book_path.c_str(), &st) == 0 && st.st_size == 0)
            if (auto copy = newest_whole_backup(book_path, backup_directory))
                result.err += "kov: if the shell emptied it, the book as it was before its last save is in " +
                              visible_text(kept_book_text(*copy)) + "\n";
        return result;
    }
    address_store book;
    locked_book held;  // until the side file is saved
    if (auto problem = read_book(book_path, book, held, backup_directory)) {
        result.status = 1;
        result.err = "kov: " + visible_text(*problem) + "\n";
        return result;
    }
    // The UIDs given are kept beside the book, so that they stay through later edits.
    side_file side = read_side_file(book_path);
    take_uids(book, side);
    // The standard output is the export's: what was passed over beside the book is said on the error output.
    for (const std::string& note : side.passed_over) result.err += "kov: " + visible_text(note) + "\n";
    const side_file now = side_file_for(book, side);
    // The export goes out all the same: what the side file lacks costs only the matching of
    // entries to their cards, which the next run makes again.
    if (os_result<void> written = update_side_file(book_path, side, now); !written.ok()) {
        result.status = 1;
        result.err += side_file_not_saved(written.failure());
    }
    result.out = f == "vcard" ? write_book_cards(book, now) : f == "csv" ? write_csv(book) : write_contacts_csv(book, &now);
    return result;
}
