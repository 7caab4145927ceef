/*
 * Checks that a book written out as vCard or CSV and read in again is the same book, and pins down
 * the exact text of both formats. full_book builds a store of difficult entries, and
 * expect_round_trip takes it from a data file through run_export and run_import into a second data
 * file and compares the two. The Export tests call the writers directly on small stores, or
 * run_export on a missing and a damaged file.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/book_vcards.h"
#include "interchange/csv.h"
#include "interchange/export.h"
#include "interchange/import.h"
#include "store/data_file.h"
#include "store/entry_sort.h"
#include "store/side_file.h"
#include "os/cp437.h"
#include "interchange/vcard.h"
#include "support/kov_test.h"

namespace {

replace_options saves() { return {true, ""}; }

// Sets a field to exactly these bytes (no blank added).
void put(address_entry& e, field_id id, const std::string& bytes) { ASSERT_TRUE(set_field(e, id, bytes)) << bytes; }

// 240 entries in name order whose fields hold every byte a field can hold (all but 0 and
// "@"), letters outside ASCII, the characters vCard and CSV escape, fields of the longest
// length, fields without their blank or with blanks around, and single blanks.
address_store full_book() {
    // Between them the names hold the semicolon, comma, backslash and quote that the formats must
    // escape, and code page 437 letters such as \xA4 (ñ) and \x92 (Æ).
    static const char* names[] = {"M\x81ller", "\x8Fngstr\x94m", "Fran\x87ois", "G\xA4mez", "O'Neil; Jr",
                                  "Smith, Jones", "Back\\slash", "\"Quoted\"", "Stra\xE1" "e", "\x92sop"};
    address_store s;
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        address_entry e = make_entry(std::string(names[i % 10]) + std::to_string(i), "Dr. \x90mile", "1 Road",
                                     "Town", "", "", "AB1 2CD", "01 234 567", "Dear \x90mile");
        // The byte values run from 1 to 255 and begin again, each entry going on where the one
        // before stopped: entry 0 holds 1 to 37, entry 1 holds 38 to 74 with "a" in place of "@".
        // Seven entries in a row cover them all, as 7 times 37 is 259.
        std::string every;
        for (int k = 0; k < 37; ++k) {
            const char c = char(1 + (i * 37 + k) % 255);
            every += c == '@' ? 'a' : c;
        }
        put(e, field_id::address_3, every + " ");
        switch (i % 8) {
        case 0: put(e, field_id::last_name, std::string(19, '\x84') + " "); break;     // longest, ä
        case 1: put(e, field_id::first_name, "No blank"); break;                     // not as typed
        case 2: put(e, field_id::telephone, "  +1 555 0100  "); break;                // blanks around
        case 3: put(e, field_id::postal_code, " "); put(e, field_id::telephone, " "); break;
        case 4: put(e, field_id::address_4, std::string(30, '\xDB')); break;         // longest, no blank
        case 5: put(e, field_id::greeting, " "); break;                              // no greeting, kept
        // Text that looks like syntax but is not: the backslash and n must not come back as a line
        // break, nor may "tel:" be taken off as the scheme of a URI.
        case 6: put(e, field_id::address_1, "tel:12;34,56\\n "); put(e, field_id::telephone, "tel:99 "); break;
        case 7: put(e, field_id::last_name, "\x10 \x7F\xFF "); break;                 // glyphs
        }
        // Comes after the switch because it replaces the whole entry, including what case 4 set
        // for it (100 % 8 is 4).
        if (i == 100) e = make_entry("", "");  // every field skipped in the form: nine blanks
        s.append_entry(e);
    }
    // The comparison after the import goes position by position, so the order of the book matters
    // as much as its contents.
    sort_entries_by_name(s);
    return s;
}

void expect_round_trip(const std::string& format) {
    temp_dir dir;
    const address_store book = full_book();
    write_file(dir.file("book.dat"), format_address_file(book));
    const command_result exported = run_export(format, dir.file("book.dat"));
    ASSERT_EQ(exported.status, 0) << exported.err;
    write_file(dir.file("export"), exported.out);
    const command_result imported = run_import(dir.file("export"), dir.file("new.dat"), saves());
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Demands that nothing was shortened or left out, so a loss is caught here even before the
    // entries are compared. The 240 is MAX_ENTRIES written out and has to change with it.
    EXPECT_EQ(imported.out, "240 added, 0 shortened, 0 left out\n");
    address_store back;
    ASSERT_FALSE(parse_address_file(read_file(dir.file("new.dat")), back));
    ASSERT_EQ(back.entry_count, MAX_ENTRIES);
    // Names the position of each entry that differs; the comparison of the whole files after it
    // also covers bytes outside the entries.
    for (int i = 0; i < MAX_ENTRIES; ++i) EXPECT_EQ(back.entry_table[size_t(i)], book.entry_table[size_t(i)]) << i;
    EXPECT_EQ(read_file(dir.file("new.dat")), read_file(dir.file("book.dat")));
}

TEST(RoundTrip, VCardOfAFullBookGivesTheSameEntries) { expect_round_trip("vcard"); }

TEST(RoundTrip, CsvOfAFullBookGivesTheSameEntries) { expect_round_trip("csv"); }

TEST(Export, VCardUsesTheStandardPropertiesAndKovsOwn) {
    address_store s;
    s.append_entry(make_entry("M\x81ller", "Frau A.", "Hauptstra\xE1" "e 5", "Berlin", "", "", "10115", "030 123",
                              "Liebe Anna"));
    EXPECT_EQ(write_vcards(s),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "UID:" + uids_of(s)[0] + "\r\n"
              "FN:Frau A. M\xC3\xBCller\r\n"
              "N:M\xC3\xBCller;Frau A.;;;\r\n"
              "ADR;TYPE=home:;;Hauptstra\xC3\x9F" "e 5\\nBerlin;;;10115;\r\n"
              "TEL;TYPE=home,voice:030 123\r\n"
              "X-KOV-ADDRESS-1:Hauptstra\xC3\x9F" "e 5 \r\n"
              "X-KOV-ADDRESS-2:Berlin \r\n"
              "X-KOV-ADDRESS-3: \r\n"
              "X-KOV-ADDRESS-4: \r\n"
              "X-KOV-GREETING:Liebe Anna \r\n"
              "END:VCARD\r\n");
}

// The export keeps each text on one line, for readers that do not unfold (abook); a card
// kov writes into a folder is folded at 75 bytes, never inside a letter.
TEST(Export, VCardLinesStandWholeAndFoldedCardsFoldBetweenLetters) {
    address_store s;
    // Each of these letters takes two bytes in UTF-8, so the N line is 2 + 38 + 1 + 34 + 3 = 78
    // bytes: long enough that folding at 75 would break it and the search below would fail.
    s.append_entry(make_entry(std::string(19, '\x81'), std::string(17, '\x84'), std::string(37, '\x94')));
    const std::string out = write_vcards(s);
    EXPECT_NE(out.find("\r\nN:" + cp437_to_utf8(std::string(19, '\x81')) + ";" +
                       cp437_to_utf8(std::string(17, '\x84')) + ";;;\r\n"),
              std::string::npos)
        << out;
    const std::string folded = card_of_entry(s.entry_table[0], "u");
    size_t start = 0;
    while (start < folded.size()) {
        const size_t end = folded.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The length leaves out the CR LF but includes the blank that begins a continued line.
        EXPECT_LE(end - start, 75u) << folded.substr(start, end - start);
        start = end + 2;
    }
    EXPECT_NE(folded.find("\r\n \xC3\xB6"), std::string::npos);  // a fold before a whole ö
}

TEST(Export, CsvHasAHeaderAndEveryFieldQuoted) {
    address_store s;
    s.append_entry(make_entry("O\"Neil", "Ann", "1 Quay, Cork"));
    // The fields keep their trailing blank inside the quotes, and an empty field is written as a
    // single blank, not as nothing.
    EXPECT_EQ(write_csv(s),
              "\"Title and first name\",\"Last name\",\"Address line 1\",\"Address line 2\",\"Address line 3\","
              "\"Address line 4\",\"Postal code\",\"Telephone number\",\"Greeting\"\r\n"
              "\"Ann \",\"O\"\"Neil \",\"1 Quay, Cork \",\" \",\" \",\" \",\" \",\" \",\" \"\r\n");
}

TEST(Export, AMissingOrDamagedBookFails) {
    temp_dir dir;
    command_result r = run_export("vcard", dir.file("none.dat"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kov: cannot read " + dir.file("none.dat") + ": No such file or directory\n");
    write_file(dir.file("bad.dat"), "hello");
    r = run_export("csv", dir.file("bad.dat"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The file is damaged or not an address book"), std::string::npos);
}

}  // namespace
