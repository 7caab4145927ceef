// The people read from a file added to a book, and the report of what each became.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interchange/contact.h"
#include "interchange/report_lines.h"
#include "interchange/synced_folder.h"
#include "store/entry_table.h"
#include "store/side_file.h"

struct import_report {
    report_lines lines;  // one per person changed or left out
    int added = 0;
    int shortened = 0;  // added with a value cut or a letter dropped
    int left_out = 0;
    int updated = 0;    // entries of the same UID given the card's new values
    int matched = 0;    // entries without a card that were the person already: they took the card
    int removed = 0;    // entries whose card was deleted in the folder since the last sync
    int transliterated = 0;  // added with a name or value of another script in Latin letters
    bool without_icu = false;  // such a name kept only its code page 437 letters: ICU is missing
    bool without_japanese_reader = false;  // Japanese kanji read by Chinese readings: MeCab is missing
    bool full = false;  // the book reached its 240 names
    bool nobody_named = false;  // nobody had a name or an address: one line says so
    // "27 added, 2 shortened, 1 left out, 3 in Latin letters: the book is full" (", 3 updated",
    // ", 1 deleted")
    std::string summary() const;
};

// Appends the people to the book as entries, leaving out those whose card cannot be read,
// those with no name (nor organisation) and no postal address,
// those equal field for field to an entry that was in the book before, and those beyond
// the 240th name; the table is not sorted here. With the book's side file (`cards`), a
// person whose UID an entry has is no new one: their card (as it is now and as kov last
// read or wrote it) and the entry (as it is and as it was then) are merged field by field:
// a field changed on one side takes that side's value, one changed on both sides
// differently kov's, and the report says so. A person equal field for field to an entry
// without a card (one that a run ended before the side file was saved added, say) is that
// entry: it takes their UID and card. A person deleted in kov is not added again
// (by UID, or for a card without one by the fields it gives), unless their card in the
// folder (`folder`: the people are that vdir's) changed since kov last read or wrote it there.
// Other entries already there do not change.
// A card whose UID a card read before has (in the same file or folder) is left out and
// named, whatever else it holds.
import_report import_people(address_store& book, const std::vector<contact>& people, side_file* cards = nullptr,
                            const synced_folder* folder = nullptr);

// The UIDs read so far, each with where its first card stands, kept in one text (a file of
// a million cards costs their UIDs' length and a few bytes more for each).
class uids_read {
public:
    // Where the first card of the UID (never empty) stands; nothing when this is the first,
    // which is then remembered as standing at `where`.
    std::optional<std::string> first(std::string_view uid, std::string_view where);

private:
    struct slot {
        uint32_t hash = 0, at = 0, uid_length = 0, where_length = 0;  // uid_length 0: a free slot
    };
    void grow();
    std::string text_;  // each UID, then where it stands
    std::vector<slot> slots_ = std::vector<slot>(64);  // open addressing; a power of two, at most half used
    size_t used_ = 0;
};

// The same, one person at a time as a reader hands them on, so that only the people who
// become or change entries are kept (with their cards), whatever the file's length.
class people_import {
public:
    people_import(address_store& book, side_file* cards, const synced_folder* folder = nullptr);
    void add(const contact& c) { add(c, nullptr); }
    // The same, the card of a person who becomes an entry taken rather than copied.
    void add(contact&& c) { add(c, &c.card); }
    // For a reader's needs_all (contact.h): whether add needs more of the person than their
    // names, UID, kov's own values and notes; it needs no more of one who is certain to be
    // left out because the book is full.
    bool needs_all(const contact& c) { return !beyond_the_full_book(c); }
    // What became of everyone, once the last person is added.
    import_report report();

private:
    // `card`, when given, is the person's card, which a new entry's record may take.
    void add(const contact& c, std::string* card);
    // The first of the entries the book had before that equals the entry (before_ for none).
    int slot_before(const address_entry& e) const;
    void index_entries_before();
    // Whether the person is certain to be left out only because the book is full, told
    // without converting them: no entry has their UID, nobody was deleted in kov, and their
    // last name, not empty, is no entry's that the book had before.
    bool beyond_the_full_book(const contact& c);
    // The person is left out: the line says why, then what else there is to say.
    void left_out(const contact& c, std::string_view why, const std::vector<std::string>& said);
    // The first entry of the UID (not empty), or -1; its index follows the book's UIDs.
    int slot_of_uid(const std::string& uid);
    std::string line_;  // the report's line being made

    address_store& book_;
    side_file* cards_;
    const synced_folder* folder_;
    const int before_;  // the entries the book had before
    import_report r_;
    int people_ = 0;
    int nameless_ = 0;
    uids_read uids_;
    std::unordered_map<std::string, int> entries_before_;  // their bytes, with the first slot of each
    std::unordered_set<std::string> last_names_before_;   // their last names
    std::unordered_map<std::string, int> uid_slots_;        // the book's UIDs, with the first slot of each
    int uids_indexed_ = 0;                                   // the entries uid_slots_ holds
    bool uids_changed_ = true;                               // an entry's UID changed since it was made
};

// After a vdir's people were imported: an entry whose card the folder held at the last sync
// (`last_sync`: the side file as read) and holds no more is deleted when it did not change
// in kov since, and kept (its card written again by the next export) when it did; each is
// named. A folder that holds none of the last sync's cards (empty, not mounted), one that kov
// did not sync with before (another folder), and one whose files could not all be read
// (`passed_over`) delete nothing, and the report says why.
// The report's line for a folder that kov has no sync state of, when it has some of another.
extern const char* const not_synced_here;
void take_folder_deletes(address_store& book, const std::vector<contact>& people,
                         const std::vector<std::string>& passed_over, const synced_folder& folder,
                         const side_file& last_sync, side_file& cards, import_report& r);
