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

}  // namespace
