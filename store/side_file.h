// What kov keeps beside a data file for other address books (the data file's format has no
// room for it): each entry's UID and the card it came from. A small index, NAME.cards, holds
// the UIDs and fields; the cards themselves (photos and all) are in NAME.bodies, which the
// full-screen program never reads and a save of its own never rewrites.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_replace.h"
#include "os/regular_file.h"
#include "store/entry_table.h"

struct side_record {
    std::string uid;
    std::string fields;       // the entry's nine fields as the data file holds them, when saved
    std::string card;         // the card as last read from another address book ("" for none,
                              // and where only the index was read)
    std::string card_fields;  // the entry's fields as that card gave them: kov changed the
                              // entry since when its fields differ
    std::string card_sum{};   // the card's key in NAME.bodies, as the index names it ("" for none)
    std::string synced_sum{};  // the sums of the entry's card as a vdir held it when kov last read
                               // or wrote it there, and of the vdir's path ("" for none); see
                               // interchange/synced_folder.h
};

// The format's members, so that one is added in one place: an index member is kept in
// NAME.cards under its tag; a body member is kept in NAME.bodies, and the index holds its key
// under the tag followed by "-sum". The full-screen program carries the keys through its
// saves without reading the bodies.
struct side_index_member {
    std::string_view tag;
    std::string side_record::*text;
};
struct side_body_member {
    std::string_view tag;
    std::string_view key_tag;  // the tag followed by "-sum"
    std::string side_record::*text;
    std::string side_record::*key;
};
inline constexpr side_index_member side_index_members[] = {
    {"fields", &side_record::fields},
    {"card-fields", &side_record::card_fields},
    {"synced-sum", &side_record::synced_sum},
};
inline constexpr side_body_member side_body_members[] = {
    {"card", "card-sum", &side_record::card, &side_record::card_sum},
};

struct side_file {
    bool present = false;              // read from a side file (else none was there, or none readable)
    std::vector<side_record> records;  // in the order of the book's entries when saved
    std::vector<std::string> deleted;  // UIDs of entries deleted in kov, newest last
    // The keys of the bodies this run found in NAME.bodies; a save writes NAME.bodies only
    // when a body it holds is not among them (one it carries by its key alone is there).
    std::set<std::string> bodies_on_disk;
    // The book's entries were not those the side file was saved with (a save of the book
    // whose side file could not follow, or a run ended between the two): take_uids matched
    // them to their records again by content.
    bool stale = false;
    // The records of the entries deleted in kov as they were then (their cards left out): what
    // the vdir's card was at the last sync, so that the delete reaches the folder and the
    // person is not added again; newest last.
    std::vector<side_record> departed;
    // The files beside the book that stood at its side files' names and could not be read (a
    // FIFO, a device, a directory): "PATH: passed over: why", for the report.
    std::vector<std::string> passed_over;
    // The cards NAME.bodies holds for UIDs the index does not name (their index was not
    // saved after them): each with its UID and card_fields, for take_uids to give to the
    // entry those fields are; the rest are not written again.
    std::vector<side_record> unplaced;
    // The index as read beside the book, for a save that adds its changes at the index's end
    // in place of making it anew: which file it was and its length, and how much of it was
    // made whole (the rest are the changes added since). None where a save makes it anew:
    // none was read, or what came after the whole part could not all be read.
    std::optional<file_identity> index_read;
    size_t whole_bytes = 0;
    bool end_torn = false;  // the changes at its end stopped at some that were torn or damaged
    int changes_read = 0;   // the saves whose changes were read there

    side_record* find(std::string_view uid);
    const side_record* find(std::string_view uid) const;
};

// The side file of the book at `book_path`: the same name followed by ".cards".
std::string side_file_name(const std::string& book_path);
// Where the side file keeps the cards' bodies: the book's name followed by ".bodies".
std::string card_bodies_name(const std::string& book_path);

// The bytes of a side file's index (of today's format, or the older one that held the
// cards in itself); a file that is not one gives nothing.
std::optional<side_file> parse_side_file(std::string_view bytes);
std::string format_side_file(const side_file& side);

// What a renewal of the side file changed in its index, for a save that adds it at the
// index's end: the UIDs of the records that left (in the index's order), and the slots of
// the records that are new, hold other fields, or moved among the others.
struct side_changes {
    std::vector<std::string> gone;
    std::vector<size_t> put;
    bool whole = false;  // what changed cannot be told so (the index held a UID twice)
};
// Those changes of `side` (renewed), as the index's end takes them: checked by their sum, so
// that a torn end is known and passed over, and skipped whole by an earlier kov.
std::string format_side_changes(const side_file& side, const side_changes& changes);
// The bodies file for `side` (and, so that an index still in place finds its cards, those
// of `also` that are loaded), handed to `write` in pieces, each body as it lies in its
// record; it stops at the first piece that `write` says false to.
void put_card_bodies(const side_file& side, const side_file* also, const std::function<bool(std::string_view)>& write);
// Puts the bodies that `side`'s records name in the bodies file's `bytes` into them (a
// record whose body is not there has no card), and those of UIDs the index does not name
// into side.unplaced. Returns false for bytes that are no bodies file.
bool take_card_bodies(side_file& side, std::string_view bytes);

// The side file beside the book with every card, or an empty one when it is missing or
// unreadable (that costs only the matching of entries to their cards).
side_file read_side_file(const std::string& book_path);
// The index alone, for a run that carries the cards through its saves without reading them.
side_file read_side_index(const std::string& book_path);

// A card's sum, as synced_sum keeps it: the card changed when its sum did.
std::string sum_of_card(std::string_view card);

// One entry's fields as the data file holds them, each ended by "@".
std::string entry_bytes(const address_entry& e);

// Gives each entry the UID of the record saved with the same fields (the record of its own
// slot first, each record used once); an entry without one gets a UID made from its fields
// and, for equal entries, its count among them, so that an export of an unchanged book
// gives the same UIDs every time. When the book's entries are not those the side file was
// saved with (side.stale is set then), an entry left over takes the record left over whose
// card gave it its fields, else the unplaced card that gave it its fields (which becomes a
// record), else the only record left over with its name, else the only unplaced card with it.
void take_uids(address_store& store, side_file& side);

// Gives every entry without a UID one as above (a new entry, say).
void complete_uids(address_store& store);
// The UIDs of the entries in slot order, those missing made as above (the store unchanged).
std::vector<std::string> uids_of(const address_store& store);

// The side file for the store now: a record for each entry (its card kept from `before`),
// and the UIDs that `before` held but no entry holds any more added to the deleted ones,
// their records (without the card) to the departed.
side_file side_file_for(const address_store& store, const side_file& before);
// The same made of `side` itself, its records moved rather than copied; whether the index
// changed by it, and with `changes`, how.
bool renew_side_file(const address_store& store, side_file& side, side_changes* changes = nullptr);

// The options the programs' file `written` beside the book is written with: only ever
// replaced by a rename, a link another user made not followed, a link onto the book or
// another of the files kept for it (store/book_files.h) refused.
replace_options beside_book_options(const std::string& book_path, const std::string& written);

// Replaces NAME.bodies with the bodies of `side` (and those of `before`, see
// put_card_bodies) unless it holds them already; side.bodies_on_disk then knows them. A
// save that changes the book writes them before it: a run ended between the two finds its
// cards beside the book (side_file::unplaced).
os_result<void> write_card_bodies(const std::string& book_path, side_file& side, const side_file* before = nullptr,
                                  file_faults* faults = nullptr);
// Replaces the side file beside the book safely: the bodies first when the index needs one
// that is not on disk (with `before`'s too, see put_card_bodies), then the index.
os_result<void> write_side_file(const std::string& book_path, const side_file& side,
                                file_faults* faults = nullptr, const side_file* before = nullptr);
// Writes `now` as above unless the side file read beside the book (`before`) already holds
// the same; nothing written is no failure.
os_result<void> update_side_file(const std::string& book_path, const side_file& before, const side_file& now,
                                 file_faults* faults = nullptr);

// The full-screen program's save of the side file, in two steps around the book's save:
// first the index renewed for the store; then, once the book is in place, what changed in
// it added at the end of the index read (os/file_append.h), its flush making the book's
// rename durable too. Where it cannot be added so (no index read that takes it, changes
// that outgrow it), the index is made anew: written beside the book and on its way to the
// disk while the book is saved, and put in place beside it after the book.
struct side_file_save {
    bool needed = false;                  // the index changed, or a body it holds is not on disk
    std::string book_path;                // the book it was made ready for
    std::string changes;                  // what is to be added at the index's end ("" for none)
    std::optional<prepared_file> index;   // made ready ahead (else written at the end)
};
side_file_save begin_side_file_save(const std::string& book_path, const address_store& store, side_file& side,
                                    file_faults* faults = nullptr);
// `book_path` is the book as saved (another name, when the user saved to another file).
// When `save.needed`, it makes the book's rename durable last (the index's flush, else the
// directory's), so that the book's save may leave that to it (replace_options::sync_directory).
// A save of the changes alone that finds the index is no longer the file read makes it anew.
os_result<void> finish_side_file_save(side_file_save& save, const std::string& book_path, side_file& side,
                                      file_faults* faults = nullptr);
