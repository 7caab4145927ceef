// The UIDs and the two CSV flavours of the exports: what other programs read, and what a
// spreadsheet must never take for a formula.
#include <gtest/gtest.h>

#include <string>

#include "book/startup.h"
#include "interchange/csv.h"
#include "interchange/export.h"
#include "interchange/import.h"
#include "interchange/vcard.h"
#include "store/data_file.h"
#include "store/side_file.h"
#include "support/kov_test.h"

namespace {

replace_options saves() { return {true, ""}; }

// The status is checked with EXPECT, so after a failed export the caller still goes on with
// whatever text came out. An export is more than a read: it also leaves a side file beside the
// book, and the UID tests below build on that.
std::string exported(const std::string& format, const std::string& book) {
    const command_result r = run_export(format, book);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The UID lines of a vCard export, in order.
std::vector<std::string> uid_lines(const std::string& cards) {
    std::vector<std::string> uids;
    // The search takes in the line break before "UID:", so the same letters inside a value do not
    // count. Those are 6 characters: in "\r\nUID:abc-1\r\n" found at 0 the value starts at 6, the
    // next break is at 11, and 11 - 0 - 6 gives the 5 characters of "abc-1". A UID folded over two
    // lines would come back only up to the fold.
    for (size_t at = cards.find("\r\nUID:"); at != std::string::npos; at = cards.find("\r\nUID:", at + 1))
        uids.push_back(cards.substr(at + 6, cards.find("\r\n", at + 6) - at - 6));
    return uids;
}

TEST(CsvGuard, CellsASpreadsheetWouldTakeAsFormulasGetAMark) {
    // A leading "=", "+" or "-" gets an apostrophe in front, while "=" further in, as in "a=b",
    // does not. A value that already starts with an apostrophe gets a second one, so that the
    // import can take one away without eating the user's own. A telephone may keep its "+" when
    // only digits, blanks and the usual punctuation follow: "ext" costs it the exemption, and so
    // does a leading "-".
    struct {
        const char* stored;  // a field as stored (one blank after the typed text)
        field_id where;
        const char* cell;
    } cases[] = {
        {"=1+1 ", field_id::last_name, "\"'=1+1 \""},
        {"=cmd|' /C calc'!A ", field_id::address_1, "\"'=cmd|' /C calc'!A \""},
        {"+SUM(1+1) ", field_id::address_2, "\"'+SUM(1+1) \""},
        {"-2+3 ", field_id::first_name, "\"'-2+3 \""},
        {"'=x ", field_id::postal_code, "\"''=x \""},
        {"'plain ", field_id::last_name, "\"''plain \""},
        {"a=b ", field_id::last_name, "\"a=b \""},
        {"+44 (0)20 7946-0018 ", field_id::telephone, "\"+44 (0)20 7946-0018 \""},
        {"+1 555.0100/2 ", field_id::telephone, "\"+1 555.0100/2 \""},
        {"+1 555 0100 ext 2 ", field_id::telephone, "\"'+1 555 0100 ext 2 \""},
        {"+=1 ", field_id::telephone, "\"'+=1 \""},
        {"-555 ", field_id::telephone, "\"'-555 \""},
        {"+44 20 ", field_id::address_1, "\"'+44 20 \""},  // a plain number only in the telephone
    };
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        address_store s;
        address_entry e = make_entry("Doe", "Jo");
        ASSERT_TRUE(set_field(e, c.where, c.stored));
        s.append_entry(e);
        const std::string book = dir.file("book.dat");
        write_file(book, format_address_file(s));
        // The cases share one directory and one book name, so the side file of the case before
        // would otherwise be read for this book.
        std::remove(side_file_name(book).c_str());
        // Both flavours guard the cell; the exact one gives the stored value back.
        const std::string csv = exported("csv", book);
        EXPECT_NE(csv.find(c.cell), std::string::npos) << csv;
        // The contacts flavour writes values without the stored blank at the end. The last two
        // characters, blank and quote, are cut and the quote is put back: "'=1+1 " becomes "'=1+1"
        // inside its quotes.
        const std::string typed = std::string(c.cell).substr(0, std::string(c.cell).size() - 2) + "\"";
        if (c.where != field_id::greeting) {
            const std::string contacts = exported("contacts-csv", book);
            EXPECT_NE(contacts.find(typed), std::string::npos) << contacts;
        }
        write_file(dir.file("book.csv"), csv);
        // An import adds to a book that is already there, so the result of the case before has to
        // go first.
        std::remove(dir.file("back.dat").c_str());
        const command_result in = run_import(dir.file("book.csv"), dir.file("back.dat"), saves());
        ASSERT_EQ(in.status, 0) << in.err;
        // Whole files are compared, so the mark must be gone, the stored blank must be back and no
        // other field may have changed.
        EXPECT_EQ(read_file(dir.file("back.dat")), read_file(book));
    }
}

TEST(ContactsCsv, GoogleContactsColumnsAndValuesAsTyped) {
    address_store s;
    s.append_entry(make_entry("Smith", "Mr. J.", "12 High Street", "Newtown", "", "Shire", "NT1 2AB", "01 234 567"));
    s.append_entry(make_entry("", ""));
    // The empty third address line is dropped, and the rest is joined with bare line feeds inside
    // one quoted cell, while rows end in CR LF. City and Region stay blank and the whole address
    // goes into Street; "Mr." stays in the given name. The empty entry still gets its group, but
    // no "Home" type without a value beside it.
    EXPECT_EQ(write_contacts_csv(s),
              "\"Name\",\"Given Name\",\"Additional Name\",\"Family Name\",\"Name Prefix\",\"Name Suffix\","
              "\"Group Membership\",\"E-mail 1 - Type\",\"E-mail 1 - Value\",\"Phone 1 - Type\",\"Phone 1 - Value\","
              "\"Address 1 - Type\",\"Address 1 - Formatted\",\"Address 1 - Street\",\"Address 1 - City\","
              "\"Address 1 - PO Box\",\"Address 1 - Region\",\"Address 1 - Postal Code\",\"Address 1 - Country\","
              "\"Address 1 - Extended Address\",\"Organization 1 - Type\",\"Organization 1 - Name\","
              "\"Organization 1 - Title\"\r\n"
              "\"Mr. J. Smith\",\"Mr. J.\",\"\",\"Smith\",\"\",\"\",\"* myContacts\",\"\",\"\",\"Home\",\"01 234 567\","
              "\"Home\",\"12 High Street\nNewtown\nShire\nNT1 2AB\",\"12 High Street\nNewtown\nShire\",\"\",\"\",\"\","
              "\"NT1 2AB\",\"\",\"\",\"\",\"\",\"\"\r\n"
              "\"\",\"\",\"\",\"\",\"\",\"\",\"* myContacts\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
              "\"\",\"\",\"\"\r\n");
    // kov reads its own contacts flavour back as a Google file.
    const read_result back = read_csv(write_contacts_csv(s));
    ASSERT_FALSE(back.failure);
    ASSERT_EQ(back.people.size(), 2u);  // the second holds nothing, and the import leaves it out
    EXPECT_EQ(back.people[0].last_name, "Smith");
    EXPECT_EQ(back.people[0].telephone, "01 234 567");
    EXPECT_EQ(back.people[0].postal_code, "NT1 2AB");
    // Three lines come back where the entry had four with a gap: this flavour does not keep the
    // position of an address line.
    EXPECT_EQ(back.people[0].address_lines, (std::vector<std::string>{"12 High Street", "Newtown", "Shire"}));
}

TEST(Uid, EveryCardHasOneThatStaysThroughEditsSortsAndLaterExports) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    // Two equal entries, and one without any name.
    write_file(book, "  3  48  96  31   4  14@Ann @Young @ @ @ @ @ @ @ @Ann @Young @ @ @ @ @ @ @ @ @ @1 Quay @ @ @ @ @ @ @");
    const std::string first = exported("vcard", book);
    const std::vector<std::string> uids = uid_lines(first);
    ASSERT_EQ(uids.size(), 3u);
    // Equal text must not lead to equal UIDs, or the two Youngs could not be told apart later.
    EXPECT_NE(uids[0], uids[1]);
    EXPECT_NE(uids[1], uids[2]);
    EXPECT_NE(first.find("\r\nFN:1 Quay\r\n"), std::string::npos);  // never empty
    // Equality of the whole text shows that the second export took the UIDs from the side file
    // instead of making new ones.
    EXPECT_EQ(exported("vcard", book), first);
    ASSERT_TRUE(file_exists(side_file_name(book)));

    // A session edits the second Young's address, sorts by postal code and deletes the first.
    scripted_terminal term;
    term.add_keys("{Down}{Tab}{F2}{F2}{F1}2 Mill Lane{Enter}{F2}{F2}{F2}{F2}{F2}{F2}{F6}{Esc}");
    EXPECT_EQ(run_kov({book}, environment{}, term), 0);
    const std::string data = read_file(book);
    ASSERT_NE(data.find("2 Mill Lane"), std::string::npos) << data;
    const std::vector<std::string> after = uid_lines(exported("vcard", book));
    ASSERT_EQ(after.size(), 3u);
    // The export follows the order of the book, which the session has just sorted, so the UIDs are
    // compared as sets.
    std::vector<std::string> sorted_before = uids, sorted_after = after;
    std::sort(sorted_before.begin(), sorted_before.end());
    std::sort(sorted_after.begin(), sorted_after.end());
    EXPECT_EQ(sorted_after, sorted_before);
    // The edited entry kept its own UID.
    const std::string cards = exported("vcard", book);
    const size_t mill = cards.find("2 Mill Lane");
    // Searching backwards from the address finds the UID of the same card only because a card's
    // UID line stands before its address.
    const size_t uid_at = cards.rfind("\r\nUID:", mill);
    EXPECT_EQ(cards.substr(uid_at + 6, uids[1].size()), uids[1]);

    scripted_terminal del;
    del.add_keys("{Del}{Esc}");
    EXPECT_EQ(run_kov({book}, environment{}, del), 0);
    const std::vector<std::string> left = uid_lines(exported("vcard", book));
    ASSERT_EQ(left.size(), 2u);
    const side_file side = read_side_file(book);
    // The UID of a deleted entry is kept in a list of its own, and no remaining card may carry it.
    ASSERT_EQ(side.deleted.size(), 1u);
    EXPECT_EQ(std::count(left.begin(), left.end(), side.deleted[0]), 0);
}

TEST(Uid, AStaleOrDamagedSideFileCostsOnlyTheMatching) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, "  1  48  96  31   4  14@Ann @Young @ @ @ @ @ @ @ @");
    // The last value announces 999 bytes and 5 follow. The export must still succeed and give the
    // entry a UID.
    write_file(side_file_name(book), "kov cards 1\nuid 3\nabc\nfields 999\nshort");
    const std::string cards = exported("vcard", book);
    ASSERT_EQ(uid_lines(cards).size(), 1u);
    // Another program changed the book: the entry no longer matches its record.
    write_file(book, "  1  48  96  31   4  14@Ann @Younger @ @ @ @ @ @ @ @");
    const std::vector<std::string> uids = uid_lines(exported("vcard", book));
    ASSERT_EQ(uids.size(), 1u);
    // Entries are matched to records by their text. A change made in a session keeps the UID, as
    // the test above shows, but one made outside leaves nothing to match, so a new UID is given.
    EXPECT_NE(uids[0], uid_lines(cards)[0]);
}

TEST(Uid, AnImportKeepsTheCardsUidAndAReimportUpdatesTheEntry) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(dir.file("a.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\nN:Young;Ann;;;\r\nTEL:0123\r\nEND:VCARD\r\n");
    ASSERT_EQ(run_import(dir.file("a.vcf"), book, saves()).status, 0);
    EXPECT_EQ(uid_lines(exported("vcard", book)), std::vector<std::string>{"abc-1"});
    write_file(dir.file("a.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\nN:Young;Ann;;;\r\nTEL:0999\r\nEND:VCARD\r\n");
    const command_result again = run_import(dir.file("a.vcf"), book, saves());
    ASSERT_EQ(again.status, 0) << again.err;
    // The phone number differs, so only the UID can tie the card to the entry; an update is
    // counted apart from the additions.
    EXPECT_EQ(again.out, "card 1 (Ann Young): updated from the card of the same UID\n0 added, 0 shortened, 0 left out, 1 updated\n");
    EXPECT_EQ(read_file(book), "  1  48  96  31   4  14@Ann @Young @ @ @ @ @0999 @Dear Ann @ @");
}

}  // namespace

namespace {

// The side file is read back as written, and a file cut anywhere, or with a byte changed,
// is read as a side file or refused whole, never half.
TEST(SideFile, RoundTripAndDamage) {
    side_file side;
    side.records.push_back({"../x", "Ann @Young @ @ @ @ @ @ @ @", "BEGIN:VCARD\r\nUID:../x\r\nEND:VCARD\r\n", "f", "0123-9"});
    side.records.push_back({"kov-1", "a@", "", "", ""});
    // A line end inside a UID and an empty UID must both survive, so a reader may not split the
    // values at line ends.
    side.deleted = {"gone\nwith a line end", ""};
    side.departed.push_back({"gone\nwith a line end", "Bob @Brown @ @ @ @ @ @ @ @", "", "Bob @Brown @ @ @ @ @ @ @ @", "77-3"});
    const std::string bytes = format_side_file(side);
    const std::optional<side_file> back = parse_side_file(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(format_side_file(*back), bytes);
    // Each position serves twice: as the length of a cut file, from empty to one byte short, and
    // as the place of one changed byte.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::optional<side_file> part = parse_side_file(bytes.substr(0, cut));
        if (part) {
            EXPECT_LE(part->records.size(), 2u);
        }
        std::string changed = bytes;
        // XOR with a value other than zero always changes the byte: "a" (0x61) becomes ";" (0x3B).
        changed[cut] = char(changed[cut] ^ 0x5A);
        if (auto damaged = parse_side_file(changed)) {
            // The undamaged file has 2 records and 2 deleted UIDs, 4 together, so 8 is a loose
            // ceiling against a damaged file that yields entries without end.
            EXPECT_LE(damaged->records.size() + damaged->deleted.size(), 8u);
        }
    }
    // The announced length does not fit in 32 bits and nothing follows it; it must be refused, not
    // wrapped round to a smaller number.
    EXPECT_FALSE(parse_side_file("kov cards 1\nuid 99999999999\n"));
    EXPECT_FALSE(parse_side_file("something else"));
}

}  // namespace
