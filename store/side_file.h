// What kov keeps beside a data file for other address books (the data file's format has no
// room for it): each entry's UID and the card it came from, in NAME.cards.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_replace.h"
#include "store/entry_table.h"

struct side_record {
    std::string uid;
    std::string fields;       // the entry's nine fields as the data file holds them, when saved
    std::string card;         // the card as last read from another address book ("" for none)
    std::string card_fields;  // the entry's fields as that card gave them: kov changed the
                              // entry since when its fields differ
};

struct side_file {
    bool present = false;              // read from a side file (else none was there, or none readable)
    std::vector<side_record> records;  // in the order of the book's entries when saved
    std::vector<std::string> deleted;  // UIDs of entries deleted in kov, newest last

    side_record* find(std::string_view uid);
    const side_record* find(std::string_view uid) const;
};

// The side file of the book at `book_path`: the same name followed by ".cards".
std::string side_file_name(const std::string& book_path);

// The bytes of a side file; a file that is not one gives nothing.
std::optional<side_file> parse_side_file(std::string_view bytes);
std::string format_side_file(const side_file& side);

// The side file beside the book, or an empty one when it is missing or unreadable (that
// costs only the matching of entries to their cards).
side_file read_side_file(const std::string& book_path);

// One entry's fields as the data file holds them, each ended by "@".
std::string entry_bytes(const address_entry& e);

// Gives each entry the UID of the record saved with the same fields (the record of its own
// slot first, each record used once); an entry without one gets a UID made from its fields
// and, for equal entries, its count among them, so that an export of an unchanged book
// gives the same UIDs every time.
void take_uids(address_store& store, const side_file& side);

// Gives every entry without a UID one as above (a new entry, say).
void complete_uids(address_store& store);
// The UIDs of the entries in slot order, those missing made as above (the store unchanged).
std::vector<std::string> uids_of(const address_store& store);

// The side file for the store now: a record for each entry (its card kept from `before`),
// and the UIDs that `before` held but no entry holds any more added to the deleted ones.
side_file side_file_for(const address_store& store, const side_file& before);

// Replaces the side file beside the book safely (no NAME~ of its own); a final symbolic
// link at its name is followed only when this user or the directory's owner made it.
os_result<void> write_side_file(const std::string& book_path, const side_file& side,
                                file_faults* faults = nullptr);
// Writes `now` as above unless the side file read beside the book (`before`) already holds
// the same; nothing written is no failure.
os_result<void> update_side_file(const std::string& book_path, const side_file& before, const side_file& now);
