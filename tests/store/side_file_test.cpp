// The side file beside a book: its index and bodies, the former format, the ways it is
// replaced, and the matching of a book whose side file did not follow its last save.
#include "store/side_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "os/file_replace.h"
#include "store/data_file.h"
#include "support/kov_test.h"

namespace {

const std::string photo_card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Young;Ann;;;\r\nPHOTO;ENCODING=b:" +
                               std::string(3000, 'A') + "\r\nEND:VCARD\r\n";

side_record record(const std::string& uid, const address_entry& e, const std::string& card = "") {
    side_record r;
    r.uid = uid;
    r.fields = entry_bytes(e);
    r.card = card;
    r.card_fields = card.empty() ? "" : r.fields;
    return r;
}

struct side_rig {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    const address_entry ann = make_entry("Young", "Ann", "1 Quay"), bob = make_entry("Brown", "Bob");
    side_file side;
    side_rig() {
        write_file(book, "the book");
        side.records = {record("ann-1", ann, photo_card), record("kov-2", bob)};
        side.deleted = {"gone-3"};
    }
    ino_t inode(const std::string& path) const {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST(SideFile, TheIndexNamesTheBodiesThatTheSecondFileHolds) {
    side_rig r;
    ASSERT_TRUE(write_side_file(r.book, r.side).ok());
    const std::string index = read_file(side_file_name(r.book));
    EXPECT_EQ(index.substr(0, 12), "kov cards 2\n");
    EXPECT_EQ(index.find("PHOTO"), std::string::npos) << "the card's body is in the index";
    EXPECT_NE(read_file(card_bodies_name(r.book)).find(photo_card), std::string::npos);

    const side_file whole = read_side_file(r.book);
    ASSERT_EQ(whole.records.size(), 2u);
    EXPECT_EQ(whole.records[0].card, photo_card);
    EXPECT_EQ(whole.records[0].card_fields, entry_bytes(r.ann));
    EXPECT_EQ(whole.records[1].card, "");
    EXPECT_EQ(whole.deleted, r.side.deleted);
    EXPECT_FALSE(whole.stale);

    // The index alone knows the card only by its key, and writes it back as it was.
    const side_file index_only = read_side_index(r.book);
    ASSERT_EQ(index_only.records.size(), 2u);
    EXPECT_EQ(index_only.records[0].card, "");
    EXPECT_NE(index_only.records[0].card_sum, "");
    EXPECT_EQ(format_side_file(index_only), index);

    // A body that the bodies file lost (or holds damaged) is no card.
    std::string bodies = read_file(card_bodies_name(r.book));
    bodies[bodies.find("PHOTO") + 20] = 'B';
    write_file(card_bodies_name(r.book), bodies);
    const side_file damaged = read_side_file(r.book);
    EXPECT_EQ(damaged.records[0].card, "");
    EXPECT_EQ(damaged.records[0].card_sum, "");
    EXPECT_EQ(damaged.records[0].uid, "ann-1");
}

TEST(SideFile, ASaveFromTheIndexAloneLeavesTheBodiesFileAsItIs) {
    side_rig r;
    ASSERT_TRUE(write_side_file(r.book, r.side).ok());
    const ino_t bodies = r.inode(card_bodies_name(r.book)), index = r.inode(side_file_name(r.book));
    address_store store;
    store.append_entry(make_entry("Young", "Ann", "2 Mill Lane"));  // edited
    store.entry_uid[0] = "ann-1";
    const side_file before = read_side_index(r.book);
    ASSERT_TRUE(update_side_file(r.book, before, side_file_for(store, before)).ok());
    EXPECT_EQ(r.inode(card_bodies_name(r.book)), bodies);
    EXPECT_NE(r.inode(side_file_name(r.book)), index);

    const side_file after = read_side_file(r.book);
    ASSERT_EQ(after.records.size(), 1u);
    EXPECT_EQ(after.records[0].fields, entry_bytes(store.entry_table[0]));
    EXPECT_EQ(after.records[0].card, photo_card);
    EXPECT_EQ(after.records[0].card_fields, entry_bytes(r.ann));
    EXPECT_EQ(after.deleted, (std::vector<std::string>{"gone-3", "kov-2"}));
}

// A side file of the format that held the cards in the index reads whole, and its next
// save writes today's format.
TEST(SideFile, TheFormerFormatReadsAndIsConvertedAtTheNextSave) {
    side_rig r;
    const std::string fields = entry_bytes(r.ann);
    auto tagged = [](const std::string& tag, const std::string& value) {
        return tag + " " + std::to_string(value.size()) + "\n" + value + "\n";
    };
    write_file(side_file_name(r.book), "kov cards 1\n" + tagged("uid", "ann-1") + tagged("fields", fields) +
                                           tagged("card", photo_card) + tagged("card-fields", fields) +
                                           tagged("deleted", "gone-3"));
    for (const side_file& read : {read_side_file(r.book), read_side_index(r.book)}) {
        ASSERT_EQ(read.records.size(), 1u);
        EXPECT_EQ(read.records[0].card, photo_card);
        EXPECT_EQ(read.records[0].card_fields, fields);
        EXPECT_EQ(read.deleted, std::vector<std::string>{"gone-3"});
    }
    const side_file before = read_side_index(r.book);
    ASSERT_TRUE(update_side_file(r.book, before, before).ok());
    EXPECT_EQ(read_file(side_file_name(r.book)).substr(0, 12), "kov cards 2\n");
    EXPECT_EQ(read_side_file(r.book).records[0].card, photo_card);
}

// What a later kov adds to the format is passed over; what this one knows reads.
TEST(SideFile, TagsOfALaterVersionAreSkipped) {
    const std::optional<side_file> later =
        parse_side_file("kov cards 3\nuid 3\nabc\nsynced-state 4\nwxyz\nfields 2\nf@\nnew-tag 0\n\n");
    ASSERT_TRUE(later);
    ASSERT_EQ(later->records.size(), 1u);
    EXPECT_EQ(later->records[0].uid, "abc");
    EXPECT_EQ(later->records[0].fields, "f@");
    for (const char* no : {"kov cards 0\n", "kov cards 02\n", "kov cards x\n", "kov cards \n", "kov cards 2"})
        EXPECT_FALSE(parse_side_file(no)) << no;
}

// The files beside the book are replaced by a rename and nothing else: a second name or a
// pipe at their names is replaced, a link onto the book or its NAME~ refused, and where no
// new file can be made nothing is written.
TEST(SideFile, OnlyEverReplacedByARename) {
    enum class kind { hard_link_to_book, link_to_book, link_to_backup, fifo, own_link_elsewhere };
    const struct {
        kind what;
        bool refused;
    } cases[] = {
        {kind::hard_link_to_book, false}, {kind::link_to_book, true}, {kind::link_to_backup, true},
        {kind::fifo, false},              {kind::own_link_elsewhere, false},
    };
    for (const auto& c : cases)
        for (const bool bodies : {false, true}) {
            side_rig r;
            const std::string name = bodies ? card_bodies_name(r.book) : side_file_name(r.book);
            write_file(backup_name(r.book), "the book as it was");
            const std::string elsewhere = r.dir.file("elsewhere");
            write_file(elsewhere, "mine");
            switch (c.what) {
                case kind::hard_link_to_book: ASSERT_EQ(::link(r.book.c_str(), name.c_str()), 0); break;
                case kind::link_to_book: ASSERT_EQ(::symlink("book.dat", name.c_str()), 0); break;
                case kind::link_to_backup: ASSERT_EQ(::symlink(backup_name(r.book).c_str(), name.c_str()), 0); break;
                case kind::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
                case kind::own_link_elsewhere: ASSERT_EQ(::symlink(elsewhere.c_str(), name.c_str()), 0); break;
            }
            const int trial = int(c.what) * 2 + bodies;
            const os_result<void> written = write_side_file(r.book, r.side);
            EXPECT_EQ(written.ok(), !c.refused) << trial;
            if (c.refused) {
                EXPECT_EQ(written.failure().step, link_onto_kept_file_refused) << trial;
            }
            EXPECT_EQ(read_file(r.book), "the book") << trial;
            EXPECT_EQ(read_file(backup_name(r.book)), "the book as it was") << trial;
            if (c.refused) continue;
            EXPECT_EQ(read_side_file(r.book).records.size(), 2u) << trial;
            if (c.what == kind::own_link_elsewhere) {
                EXPECT_NE(read_file(elsewhere), "mine") << trial;
            }
        }

    // No new file beside the book: the side file stays as it was.
    side_rig r;
    ASSERT_TRUE(write_side_file(r.book, r.side).ok());
    const std::string index = read_file(side_file_name(r.book));
    r.side.records.pop_back();
    file_faults no_new_file;
    no_new_file.create = {1, EACCES};
    const os_result<void> written = write_side_file(r.book, r.side, &no_new_file);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().error, EACCES);
    EXPECT_EQ(read_file(side_file_name(r.book)), index);
}

// When the book's entries are not those the side file was saved with, the entries left over
// take the records left over that hold them by content.
TEST(SideFile, ABookTheSideFileDidNotFollowIsMatchedByContent) {
    const address_entry ann = make_entry("Young", "Ann", "1 Quay"), bob = make_entry("Brown", "Bob", "2 Road"),
                        cy = make_entry("Hill", "Cy"), ann_moved = make_entry("Young", "Ann", "9 Pier");
    side_record edited_bob = record("bob-1", make_entry("Brown", "Bob", "3 Road"), "card of bob");
    edited_bob.card_fields = entry_bytes(bob);  // kov changed the address since the card
    const struct {
        const char* what;
        std::vector<side_record> records;
        std::vector<address_entry> book;
        std::vector<std::string> uids;  // "" for one made from the entry's fields
        bool stale;
    } cases[] = {
        {"as saved", {record("ann-1", ann), record("bob-1", bob)}, {bob, ann}, {"bob-1", "ann-1"}, false},
        {"an entry the side file never knew", {record("ann-1", ann)}, {ann, cy}, {"ann-1", ""}, true},
        {"an entry changed since, by its name", {record("ann-1", ann), record("bob-1", bob)}, {ann_moved, bob},
         {"ann-1", "bob-1"}, true},
        {"an entry as its card gave it", {record("ann-1", ann), edited_bob}, {ann, bob}, {"ann-1", "bob-1"}, true},
        {"a name two records have", {record("ann-1", ann), record("ann-2", make_entry("Young", "Ann", "5 Lane"))},
         {ann_moved}, {""}, true},
        {"an entry deleted", {record("ann-1", ann), record("bob-1", bob)}, {bob}, {"bob-1"}, true},
        {"a UID the side file holds twice", {record("ann-1", ann), record("ann-1", bob)}, {ann, bob}, {"ann-1", ""},
         true},
    };
    for (const auto& c : cases) {
        address_store store;
        for (const address_entry& e : c.book) store.append_entry(e);
        side_file side;
        side.present = true;
        side.records = c.records;
        take_uids(store, side);
        EXPECT_EQ(side.stale, c.stale) << c.what;
        for (size_t slot = 0; slot < c.uids.size(); ++slot) {
            const std::string& uid = store.entry_uid[slot];
            if (c.uids[slot].empty())
                EXPECT_EQ(uid.substr(0, 4), "kov-") << c.what;
            else
                EXPECT_EQ(uid, c.uids[slot]) << c.what;
        }
    }
}

// With the index lost (or torn) the cards saved beside the book in NAME.bodies go back to
// their entries: by the fields their card gave, else, for an entry changed since, by a name
// that one entry and one card alone have.
TEST(SideFile, AfterTheIndexIsLostTheCardsGoBackByTheirFieldsElseByTheirName) {
    const address_entry ann = make_entry("Young", "Ann", "1 Quay"), bob = make_entry("Brown", "Bob", "2 Road"),
                        bob_moved = make_entry("Brown", "Bob", "3 Road"), cy = make_entry("Hill", "Cy"),
                        cy_other = make_entry("Hill", "Cy", "8 Lane"), cy_moved = make_entry("Hill", "Cy", "9 Pier");
    const struct {
        const char* what;
        std::vector<address_entry> book;
        std::vector<side_record> cards;
        std::vector<std::string> uids;  // "" for one made from the entry's fields
    } cases[] = {
        {"unchanged", {bob, ann}, {record("ann-1", ann, "card a"), record("bob-1", bob, "card b")}, {"bob-1", "ann-1"}},
        {"changed since its card", {ann, bob_moved}, {record("ann-1", ann, "card a"), record("bob-1", bob, "card b")},
         {"ann-1", "bob-1"}},
        {"a name two cards have", {cy_moved}, {record("cy-1", cy, "card c"), record("cy-2", cy_other, "card d")}, {""}},
        {"a name two entries have", {cy_moved, cy_other}, {record("cy-1", cy, "card c")}, {"", ""}},
    };
    for (const auto& c : cases) {
        address_store store;
        for (const address_entry& e : c.book) store.append_entry(e);
        side_file side;
        side.present = true;
        side.unplaced = c.cards;
        take_uids(store, side);
        for (size_t slot = 0; slot < c.uids.size(); ++slot) {
            const std::string& uid = store.entry_uid[slot];
            if (c.uids[slot].empty()) {
                EXPECT_EQ(uid.substr(0, 4), "kov-") << c.what;
                continue;
            }
            EXPECT_EQ(uid, c.uids[slot]) << c.what;
            const side_record* r = side.find(uid);
            ASSERT_NE(r, nullptr) << c.what;
            EXPECT_FALSE(r->card.empty()) << c.what;
        }
    }
}

// The records follow the entries, by UID: kept with all they hold, in the book's order, one
// made for a new entry, those of entries gone among the deleted; whether anything changed.
TEST(SideFile, RenewedForTheBookTheRecordsFollowTheEntries) {
    const address_entry ann = make_entry("Young", "Ann"), bob = make_entry("Brown", "Bob"), cy = make_entry("Hill", "Cy");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, address_entry>> book;  // UID and entry, in slot order
        std::vector<std::string> uids;                            // the records' UIDs after
        std::vector<std::string> deleted;
        bool changed;
    } cases[] = {
        {"as saved", {{"a", ann}, {"b", bob}}, {"a", "b"}, {}, false},
        {"sorted anew", {{"b", bob}, {"a", ann}}, {"b", "a"}, {}, true},
        {"an entry edited", {{"a", cy}, {"b", bob}}, {"a", "b"}, {}, true},
        {"an entry added", {{"c", cy}, {"a", ann}, {"b", bob}}, {"c", "a", "b"}, {}, true},
        {"an entry deleted", {{"b", bob}}, {"b"}, {"a"}, true},
        {"one deleted, one added", {{"c", cy}, {"a", ann}}, {"c", "a"}, {"b"}, true},
    };
    for (const auto& c : cases) {
        side_file side;
        side.records = {record("a", ann, "card of ann"), record("b", bob)};
        address_store store;
        for (const auto& [uid, entry] : c.book) store.append_entry(entry, uid);
        EXPECT_EQ(renew_side_file(store, side), c.changed) << c.what;
        std::vector<std::string> uids;
        for (const side_record& r : side.records) uids.push_back(r.uid);
        EXPECT_EQ(uids, c.uids) << c.what;
        EXPECT_EQ(side.deleted, c.deleted) << c.what;
        for (size_t slot = 0; slot < side.records.size(); ++slot)
            EXPECT_EQ(side.records[slot].fields, entry_bytes(store.entry_table[slot])) << c.what;
        if (const side_record* a = side.find("a")) {
            EXPECT_EQ(a->card, "card of ann") << c.what;
            EXPECT_EQ(a->card_fields, entry_bytes(ann)) << c.what;
        }
    }
}

// A book of UIDs and entries, in slot order.
using book_rows = std::vector<std::pair<std::string, address_entry>>;

address_store store_of(const book_rows& rows) {
    address_store store;
    for (const auto& [uid, entry] : rows) store.append_entry(entry, uid);
    return store;
}

// A session's save adds what changed at the end of the index it read, and the index read
// back with it is the index made anew for the book: the same records in the same order, the
// same deleted and departed, whatever the change.
TEST(SideFile, ASavesChangesAtTheIndexEndReadAsTheIndexMadeAnew) {
    const address_entry ann = make_entry("Young", "Ann", "1 Quay"), bob = make_entry("Brown", "Bob"),
                        cy = make_entry("Hill", "Cy"), dee = make_entry("Dale", "Dee", "4 Row"),
                        eve = make_entry("Ash", "Eve"), ann_moved = make_entry("Young", "Ann", "9 Pier");
    const book_rows first = {{"a", ann}, {"b", bob}, {"c", cy}, {"d", dee}};
    const struct {
        const char* what;
        book_rows book;
    } cases[] = {
        {"the first deleted", {{"b", bob}, {"c", cy}, {"d", dee}}},
        {"one in the middle deleted", {{"a", ann}, {"b", bob}, {"d", dee}}},
        {"all but one deleted", {{"c", cy}}},
        {"one added", {{"e", eve}, {"a", ann}, {"b", bob}, {"c", cy}, {"d", dee}}},
        {"one edited", {{"a", ann_moved}, {"b", bob}, {"c", cy}, {"d", dee}}},
        {"one edited and sorted elsewhere", {{"b", bob}, {"c", cy}, {"a", ann_moved}, {"d", dee}}},
        {"two exchanged", {{"b", bob}, {"a", ann}, {"c", cy}, {"d", dee}}},
        {"all in reverse", {{"d", dee}, {"c", cy}, {"b", bob}, {"a", ann}}},
        {"one deleted, one added", {{"a", ann}, {"e", eve}, {"c", cy}, {"d", dee}}},
        {"a deleted one back", {{"a", ann}, {"b", bob}, {"gone-1", eve}, {"c", cy}, {"d", dee}}},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        const std::string book = dir.file("book.dat");
        write_file(book, "the book");
        side_file whole = side_file_for(store_of(first), side_file{});
        whole.records[0].card = photo_card;
        whole.records[0].card_fields = whole.records[0].fields;
        whole.records[2].synced_sum = "s-c";
        whole.deleted = {"gone-1"};
        whole.departed.push_back(record("gone-1", eve));
        ASSERT_TRUE(write_side_file(book, whole).ok()) << c.what;
        const std::string made_whole = read_file(side_file_name(book));

        side_file side = read_side_index(book);
        ASSERT_TRUE(side.index_read) << c.what;
        address_store store = store_of(c.book);
        side_file_save save = begin_side_file_save(book, store, side);
        EXPECT_TRUE(save.needed) << c.what;
        EXPECT_FALSE(save.changes.empty()) << c.what;
        EXPECT_FALSE(save.index) << c.what;
        ASSERT_TRUE(finish_side_file_save(save, book, side).ok()) << c.what;

        const std::string index = read_file(side_file_name(book));
        EXPECT_EQ(index.substr(0, made_whole.size()), made_whole) << c.what << ": the index was not added to";
        const side_file read = read_side_index(book);
        EXPECT_EQ(format_side_file(read), format_side_file(side)) << c.what;
        EXPECT_EQ(format_side_file(read), format_side_file(side_file_for(store, whole))) << c.what;
        ASSERT_EQ(read.records.size(), c.book.size()) << c.what;
        for (size_t slot = 0; slot < c.book.size(); ++slot)
            EXPECT_EQ(read.records[slot].uid, c.book[slot].first) << c.what;
        ASSERT_TRUE(read.index_read) << c.what;
        EXPECT_EQ(size_t(read.index_read->size), index.size()) << c.what;
        // The card stays with its entry, found in the bodies by the key the changes carry.
        const side_file with_bodies = read_side_file(book);
        if (const side_record* a = with_bodies.find("a")) {
            EXPECT_EQ(a->card, photo_card) << c.what;
        }
    }
}

// Save after save the index's end takes the changes, until they would outgrow a quarter of
// the index made whole, or come from more than 16 saves: that save makes it anew, without
// the changes.
TEST(SideFile, ChangesAddedSaveAfterSaveUntilTheIndexIsMadeAnew) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, "the book");
    book_rows rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({"p-" + std::to_string(i), make_entry("Person" + std::to_string(100 + i), "Ann", "1 Road")});
    ASSERT_TRUE(write_side_file(book, side_file_for(store_of(rows), side_file{})).ok());
    const size_t whole_size = read_file(side_file_name(book)).size();
    unsigned seed = 7;
    auto next = [&](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return size_t((seed >> 8) % n);
    };
    bool made_anew = false;
    for (int save_count = 0; save_count < 1000 && !made_anew; ++save_count) {
        side_file side = read_side_index(book);
        ASSERT_TRUE(side.index_read) << save_count;
        const ino_t inode = side.index_read->inode;
        // An entry deleted, one added, one edited or one moved elsewhere, by turns.
        const size_t slot = next(rows.size());
        if (save_count % 4 == 0 && rows.size() > 20) {
            rows.erase(rows.begin() + long(slot));
        } else if (save_count % 4 == 1) {
            rows.insert(rows.begin() + long(slot), {"n-" + std::to_string(save_count), make_entry("New", "Nell")});
        } else if (save_count % 4 == 2) {
            const std::string street = std::to_string(save_count) + " Lane";
            rows[slot].second = make_entry("Person" + std::to_string(slot), "Ann", street);
        } else {
            const auto moved = rows[slot];
            rows.erase(rows.begin() + long(slot));
            rows.insert(rows.begin() + long(next(rows.size() + 1)), moved);
        }
        address_store store = store_of(rows);
        side_file_save save = begin_side_file_save(book, store, side);
        ASSERT_TRUE(finish_side_file_save(save, book, side).ok()) << save_count;
        const side_file read = read_side_index(book);
        ASSERT_EQ(format_side_file(read), format_side_file(side)) << save_count;
        made_anew = read.index_read->inode != inode;
        const size_t size = read_file(side_file_name(book)).size();
        if (!made_anew) {
            EXPECT_TRUE(!save.index && save.changes.empty() != save.needed) << save_count;
            EXPECT_LE(size, read.whole_bytes + std::max(read.whole_bytes / 4, size_t(16384))) << save_count;
        } else {
            EXPECT_EQ(size, read.whole_bytes) << save_count << ": made anew, the changes are in it";
        }
    }
    EXPECT_TRUE(made_anew) << "the index of " << whole_size << " bytes was never made anew";
}

// A torn end (a save's changes cut anywhere, or damaged) is passed over: the index reads as
// it was before them, and the next save makes it anew. An earlier kov, which knows no
// changes, skips them whole as a tag of a later version.
TEST(SideFile, ATornEndIsPassedOver) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, "the book");
    const address_entry ann = make_entry("Young", "Ann"), bob = make_entry("Brown", "Bob");
    ASSERT_TRUE(write_side_file(book, side_file_for(store_of({{"a", ann}, {"b", bob}}), side_file{})).ok());
    const std::string made_whole = read_file(side_file_name(book));
    side_file side = read_side_index(book);
    address_store store = store_of({{"b", bob}});
    side_file_save save = begin_side_file_save(book, store, side);
    ASSERT_TRUE(finish_side_file_save(save, book, side).ok());
    const std::string index = read_file(side_file_name(book));
    ASSERT_GT(index.size(), made_whole.size());
    const std::string before = format_side_file(*parse_side_file(made_whole));

    for (size_t cut = made_whole.size() + 1; cut < index.size(); ++cut) {
        const std::optional<side_file> torn = parse_side_file(index.substr(0, cut));
        ASSERT_TRUE(torn) << cut;
        EXPECT_TRUE(torn->end_torn) << cut;
        EXPECT_EQ(format_side_file(*torn), before) << cut;
    }
    for (size_t at = made_whole.size(); at < index.size(); ++at) {
        std::string damaged = index;
        damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
        const std::optional<side_file> read = parse_side_file(damaged);
        ASSERT_TRUE(read) << at;
        EXPECT_TRUE(read->end_torn) << at;
        EXPECT_EQ(format_side_file(*read), before) << at;
    }
    // Torn, it is made anew at the next save.
    write_file(side_file_name(book), index.substr(0, index.size() - 3));
    side_file after_tear = read_side_index(book);
    EXPECT_FALSE(after_tear.index_read);
    take_uids(store, after_tear);
    EXPECT_TRUE(after_tear.stale);
    EXPECT_EQ(store.entry_uid[0], "b");
    save = begin_side_file_save(book, store, after_tear);
    EXPECT_TRUE(save.changes.empty());
    ASSERT_TRUE(finish_side_file_save(save, book, after_tear).ok());
    EXPECT_EQ(format_side_file(read_side_index(book)), format_side_file(side));

    // After a whole part that no save of this kov adds to (a record's UID among the deleted),
    // changes are damage.
    const size_t deleted_at = made_whole.find("changes-follow 0\n\n");
    const std::optional<side_file> odd =
        parse_side_file(made_whole.substr(0, deleted_at) + "deleted 1\nb\n" + index.substr(deleted_at));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->end_torn);
    EXPECT_EQ(odd->records.size(), 2u);

    // Without the end of the whole part before them, the changes are a tag of a later kov.
    const size_t follow = made_whole.find("changes-follow 0\n\n");
    ASSERT_NE(follow, std::string::npos);
    const std::string earlier = made_whole.substr(0, follow) + index.substr(made_whole.size());
    EXPECT_EQ(format_side_file(*parse_side_file(earlier)), before);
}

// The index read is added to only while its name holds it as read; a second name made for
// it, a link put at its name, or the file changed meanwhile, and the save makes the index
// anew by a rename, the other file unchanged. An index that cannot take the changes (a full
// disk) is as it was, and made anew where that can be done. Adding needs no new file: it is
// done where none can be made beside the book.
TEST(SideFile, TheChangesGoOnlyToTheIndexAsItWasRead) {
    enum class kind { second_name, own_link, changed, write_fails, all_fail, no_new_file };
    for (const kind what :
         {kind::second_name, kind::own_link, kind::changed, kind::write_fails, kind::all_fail, kind::no_new_file}) {
        const int trial = int(what);
        temp_dir dir;
        const std::string book = dir.file("book.dat"), name = side_file_name(book), other = dir.file("other");
        write_file(book, "the book");
        const address_entry ann = make_entry("Young", "Ann"), bob = make_entry("Brown", "Bob");
        ASSERT_TRUE(write_side_file(book, side_file_for(store_of({{"a", ann}, {"b", bob}}), side_file{})).ok());
        side_file side = read_side_index(book);
        file_faults faults;
        switch (what) {
            case kind::second_name: ASSERT_EQ(::link(name.c_str(), other.c_str()), 0); break;
            case kind::own_link:
                ASSERT_EQ(::rename(name.c_str(), other.c_str()), 0);
                ASSERT_EQ(::symlink("other", name.c_str()), 0);
                break;
            case kind::changed: write_file(name, read_file(name) + "deleted 1\nz\n"); break;
            case kind::write_fails: faults.write = {1, ENOSPC}; break;
            case kind::all_fail: faults.write = {2, ENOSPC}; break;
            case kind::no_new_file: faults.create = {2, EACCES}; break;
        }
        const std::string was = read_file(name), other_was = what == kind::second_name ? read_file(other) : "";
        address_store store = store_of({{"b", bob}});
        side_file_save save = begin_side_file_save(book, store, side, &faults);
        ASSERT_FALSE(save.changes.empty()) << trial;
        const os_result<void> done = finish_side_file_save(save, book, side, &faults);
        EXPECT_EQ(done.ok(), what != kind::all_fail) << trial;
        if (what == kind::all_fail) {
            EXPECT_EQ(read_file(name), was) << trial;
            continue;
        }
        const side_file read = read_side_index(book);
        ASSERT_EQ(read.records.size(), 1u) << trial;
        EXPECT_EQ(read.records[0].uid, "b") << trial;
        EXPECT_EQ(read_file(name).find("changes ") == std::string::npos, what != kind::no_new_file)
            << trial << ": made anew, or added to";
        if (what == kind::second_name) {
            EXPECT_EQ(read_file(other), other_was) << trial;
        }
    }
}

}  // namespace
