// The lenient readers: files as phones, mail programs and servers really write them, broken
// ones included, each read person checked field by field, with the report the import prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/adding_people.h"
#include "interchange/import.h"
#include "os/icu_latin.h"
#include "support/kov_test.h"

namespace {

// Widens text to two bytes a character by putting a zero byte beside each one, which is right only
// for ASCII: "N" (0x4E) becomes 4E 00 with the little end first and 00 4E with the big end first.
// A character above 0x7F put in here would not come out as UTF-16 of that character.
std::string utf16(const std::string& ascii, bool little_end, bool mark) {
    // The mark is the character U+FEFF in the same byte order as the text after it, so both
    // choices hang on little_end. With mark false nothing is written here, and the reader has only
    // the zero bytes to tell the encoding by.
    std::string out = mark ? (little_end ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : ascii) {
        if (little_end) {
            out += c;
            // The zero is added as a char. Added as a string literal it would end at once and add
            // nothing, and the text would stay ASCII.
            out += '\0';
        } else {
            out += '\0';
            out += c;
        }
    }
    return out;
}

const std::string card_of_ann = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ashdown;Ann;;;\r\nEND:VCARD\r\n";
// The arguments are the last name, the title and first name, four address lines, the postal code,
// the telephone and the greeting. The card has no greeting of its own: the import makes "Dear Ann"
// from the first name. It leaves a title out ("Frau Lena" gives "Dear Lena"), and an entry without
// a first name has an empty greeting.
const address_entry ann = make_entry("Ashdown", "Ann", "", "", "", "", "", "", "Dear Ann");

// One file and what must come of it: the bytes go through read_people and import_people into an
// empty book, and both the entries and the messages are compared. An empty report is a check too:
// it means that nothing at all may be said about the file.
struct lenient_case {
    // Shown with each failure of the row through SCOPED_TRACE, as the rows share one loop and the
    // line of a failed check does not tell them apart.
    const char* what;
    // A std::string, since the UTF-16 rows hold zero bytes, at which a plain C string would end.
    std::string bytes;
    // Compared by position with the book's entry table. A card comes in when it is closed, so
    // cards nested in another stand before it (nest1, nest2, parent), and one that never gets its
    // END:VCARD comes after the closed ones: Beta, Gamma, then Alpha, though Alpha starts first.
    // The text is in code page 437, as the book stores it: the á of Esterházy is the two bytes C3
    // A1 in the file and the single byte A0 here.
    std::vector<address_entry> added;  // in the file's order
    std::vector<std::string> report;   // the lines about people (and the file's notes first)
};

// The table is built once, at the first call, and lives until the program ends, so the reference
// stays good. The rows copy card_of_ann and ann, which are defined above and so are ready by then.
const std::vector<lenient_case>& cases() {
    static const std::vector<lenient_case> table = {
        {"an iPhone export: CR CR LF line ends and a folded photo",
         "BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nN:Quill;Petra;;;\r\r\nFN:Petra Quill\r\r\n"
         "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\r\n AQEAAAxITGlubwIQAABtbnRy\r\r\n"
         " UkdCIFhZWiAHzgACAAkABgAx\r\r\nTEL;type=CELL;type=VOICE;type=pref:(555) 010-1234\r\r\nEND:VCARD\r\r\n",
         {make_entry("Quill", "Petra", "", "", "", "", "", "(555) 010-1234", "Dear Petra")},
         {}},
        {"Android 2.1: comment lines, and a quoted-printable soft break before a line that starts with #",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Brack;Tomas;;;\r\n# a comment of the exporter\r\n"
         "NOTE;ENCODING=QUOTED-PRINTABLE:sharp ->=\r\n#<- sharp\r\n# another comment\r\n"
         "TEL;HOME:555 0102\r\nEND:VCARD\r\n",
         {make_entry("Brack", "Tomas", "", "", "", "", "", "555 0102", "Dear Tomas")},
         {}},
        {"a 2.1 address continued with backslashes",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Corrie;Ines\r\nADR;HOME:;;Flat 3\\\r\nRowan House\\\r\n"
         "7 Elm Row;Dunmore;;DN1 2AB;Scotland\r\nEND:VCARD\r\n",
         {make_entry("Corrie", "Ines", "Flat 3", "Rowan House", "7 Elm Row", "Dunmore, Scotland", "DN1 2AB", "",
                     "Dear Ines")},
         {}},
        {"Outlook 2.1: base64 photo lines without indent, ended by a blank line",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;LANGUAGE=de:Dornbach;Lena;;Frau\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJ\r\n"
         "CAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEB\r\n"
         "D/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE\r\n"
         "\r\nADR;HOME:;;Lindenweg 4;Kassel;;34117;Deutschland\r\nEND:VCARD\r\n",
         {make_entry("Dornbach", "Frau Lena", "Lindenweg 4", "Kassel", "Deutschland", "", "34117", "", "Dear Lena")},
         {}},
        {"a soft line break followed by a blank line (a CR CR LF file seen by an editor of LF files)",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=utf-8;ENCODING=QUOTED-PRINTABLE:Esterh=C3=A1zy;Pe=\n\nter;;;\n"
         "END:VCARD\n",
         {make_entry("Esterh\xA0zy", "Peter", "", "", "", "", "", "", "Dear Peter")},
         {}},
        {"UTF-16 little end first without a byte order mark",
         utf16(card_of_ann, true, false), {ann}, {}},
        {"UTF-16 big end first with a byte order mark", utf16(card_of_ann, false, true), {ann}, {}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + card_of_ann, {ann}, {}},
        {"lone CR line ends", "BEGIN:VCARD\rVERSION:3.0\rN:Ashdown;Ann;;;\rEND:VCARD\r", {ann}, {}},
        {"a card cut off by the end of the file comes in as far as it goes",
         card_of_ann + "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Fenwick;Olga;;;\r\nADR:;;2 Mill Street;Ayr;;KA7 1AA",
         {ann, make_entry("Fenwick", "Olga", "2 Mill Street", "Ayr", "", "", "KA7 1AA", "", "Dear Olga")},
         {"card 2 (Olga Fenwick): cut off by the end of the file at line 8 (the card starts at line 5): read as far "
          "as it goes"}},
        // Cards run together: every card is a person of its own, never two cards' lines one entry.
        {"a BEGIN:VCARD with a blank before it, after END:VCARD, is no fold of the line before",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Alpha;Ann;;;\r\nEND:VCARD\r\n BEGIN:VCARD\r\nVERSION:3.0\r\nN:Beta;Bob;;;\r\n"
         "ADR:;;1 Bob Street;Bobtown;;BB1 1BB;\r\nEND:VCARD\r\n",
         {make_entry("Alpha", "Ann", "", "", "", "", "", "", "Dear Ann"),
          make_entry("Beta", "Bob", "1 Bob Street", "Bobtown", "", "", "BB1 1BB", "", "Dear Bob")},
         {}},
        {"a card without END:VCARD ends where the next card begins; the next one comes in whole",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Alpha;Ann;;;\r\nTEL:555 0101\r\n  begin:vcard\r\nVERSION:3.0\r\nN:Beta;Bob;;;\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nN:Gamma;Gil;;;\r\nEND:VCARD\r\n",
         {make_entry("Beta", "Bob", "", "", "", "", "", "", "Dear Bob"),
          make_entry("Gamma", "Gil", "", "", "", "", "", "", "Dear Gil"),
          make_entry("Alpha", "Ann", "", "", "", "", "", "555 0101", "Dear Ann")},
         {"card 1 (Ann Alpha): no END:VCARD before line 5 (the card starts at line 1): read as far as it goes"}},
        {"a nameless card without END:VCARD costs the next person nothing",
         "BEGIN:VCARD\nVERSION:3.0\nBEGIN:VCARD\nVERSION:3.0\nN:Beta;Bob;;;\nEND:VCARD\n",
         {make_entry("Beta", "Bob", "", "", "", "", "", "", "Dear Bob")},
         {"card 1: left out: no name or address; no END:VCARD before line 3 (the card starts at line 1): read as far "
          "as it goes"}},
        {"Android's nested 2.1 cards (AGENT): each is a person, the outer card goes on after them",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:parent\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:nest1\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:nest2\r\nEND:VCARD\r\nTEL:1\r\nEND:VCARD\r\n",
         {make_entry("nest1", ""), make_entry("nest2", ""), make_entry("parent", "", "", "", "", "", "", "1")},
         {}},
        {"a card inside a card that never ends: both cut off, each with its own lines",
         "BEGIN:VCARD\r\nN:Outer;Olive;;;\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Inner;Ida;;;\r\nEND:VCARD\r\n"
         "ADR:;;2 Outer Road;Oxton;;OX1 1OO;\r\n",
         {make_entry("Inner", "Ida", "", "", "", "", "", "", "Dear Ida"),
          make_entry("Outer", "Olive", "2 Outer Road", "Oxton", "", "", "OX1 1OO", "", "Dear Olive")},
         {"card 1 (Olive Outer): cut off by the end of the file at line 7 (the card starts at line 1): read as far "
          "as it goes"}},
        {"a card that cannot be read is left out with its line; the others come in",
         "BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nN:Gale;Uma;;;\r\r\nthis line is no property\r\r\nEND:VCARD\r\r\n" + card_of_ann,
         {ann},
         {"card 1 (Uma Gale): left out: it cannot be read: line 4 is no vCard line (it has no name and \":\")"}},
        {"text outside the cards and an END alone are passed over, and said",
         "garbage before\r\n" + card_of_ann + "END:VCARD\r\nnote: after\r\n" + card_of_ann,
         {ann, ann},
         {"line 1: text outside the cards; passed over", "line 6: END:VCARD without BEGIN:VCARD; passed over",
          "line 7: text outside the cards; passed over"}},
        {"a 2.1 card that names a Windows character set once: its other 8-bit values are read in it",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:\xD3\xE1\xF0\xE1;\r\nLABEL;CHARSET=Windows-1253:x\r\nEND:VCARD\r\n",
         {make_entry("\xE4\xE0\xE3\xE0", "", "", "", "", "", "", "", "")},
         {}},
        // Names
        {"a name that is only an e-mail address is none; a telephone alone puts nothing on a label",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:pat@example.org\r\nN:pat@example.org;;;;\r\nEMAIL:pat@example.org\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nX-SIP:sip:900\r\nTEL:555 0109\r\nEND:VCARD\r\n" + card_of_ann,
         {ann},
         {"card 1: left out: no name or address", "card 2: left out: no name or address"}},
        {"an organisation is a name; an address alone is enough",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nORG:Harbour Tools Ltd;Sales\r\nADR;TYPE=work:;;1 Dock Road;Leith;;EH6 6AA;\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nADR:;;9 Quay Lane;Wick;;KW1 4AA;\r\nEND:VCARD\r\n",
         {make_entry("Harbour Tools Ltd", "", "1 Dock Road", "Leith", "", "", "EH6 6AA", "", ""),
          make_entry("", "", "9 Quay Lane", "Wick", "", "", "KW1 4AA", "", "")},
         {}},
        {"a company's card (KIND:org, FN the organisation's name) keeps the name whole",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Lantern Works Ltd\r\nORG:Lantern Works Ltd;\r\n"
         "ADR:;;4 Forge Lane;Hull;;HU1 1AA;\r\nEND:VCARD\r\n",
         {make_entry("Lantern Works Ltd", "", "4 Forge Lane", "Hull", "", "", "HU1 1AA", "", "")},
         {}},
        {"CSV: Roundcube's Home Street beside Home Zip, Business Street beside Work City, a company column",
         "Display Name,First Name,Last Name,Company,Home Street,Home City,Home State,Home Zip,Home Country,"
         "Business Street,Work City,Work Zip\r\n"
         "Ivo Jansen,Ivo,Jansen,,Kade 12,Utrecht,,3511 AB,Nederland,,,\r\n"
         ",,,Kettle & Co,,,,,,Werf 1,Delft,2611 AA\r\n",
         {make_entry("Jansen", "Ivo", "Kade 12", "Utrecht", "Nederland", "", "3511 AB", "", "Dear Ivo"),
          make_entry("Kettle & Co", "", "Werf 1", "Delft", "", "", "2611 AA", "", "")},
         {}},
        {"CSV: a quoted field that is never closed leaves out its row; the rows after it come in",
         "Last Name,First Name\r\nLoman,\"Rita\r\nAshdown,Ann\r\n",
         {ann},
         {"line 2 (Rita Loman): left out: it cannot be read: a quoted field opened at line 2 is never closed; the "
          "rows go on at line 3"}},
        {"CSV in UTF-16 without a byte order mark, CR CR LF counted as one line end",
         utf16("Last Name,First Name,E-mail Address\r\r\nmo@example.net,,mo@example.net\r\r\nAshdown,Ann,\r\r\n", true,
               false),
         {ann},
         {"line 2: left out: no name or address"}},
    };
    return table;
}

// Checks the reader and the import together, as a person passes through both on the way to the
// book. A failed ASSERT ends the whole test, so the rows after it are not run; a failed EXPECT
// lets the row and the rest go on.
TEST(Lenient, EachShapeIsReadFieldByField) {
    for (const lenient_case& c : cases()) {
        SCOPED_TRACE(c.what);
        const read_result r = read_people(c.bytes);
        // A failure is for the file as a whole. A card or row that cannot be read is no failure:
        // it is left out with a line in the report and the others still come in, so even the
        // broken files of the table must pass here.
        ASSERT_FALSE(r.failure) << r.failure->message;
        // A new book for each row, so that the count and the positions below start from nothing.
        // Within one file equal cards are not merged: the row with card_of_ann twice expects ann
        // twice.
        address_store book;
        const import_report report = import_people(book, r.people);
        // The notes are what the reader says of the file itself, such as text outside the cards;
        // the import's lines follow them. Joined in this order they are compared as one list, so a
        // line too many, one missing or two exchanged all fail.
        std::vector<std::string> said = r.notes;
        said.insert(said.end(), report.lines.begin(), report.lines.end());
        EXPECT_EQ(said, c.report);
        // Must stop the test when it fails: the loop below takes entries by the index of the
        // expected ones and would go past the last one added.
        ASSERT_EQ(book.entry_count, int(c.added.size()));
        // Each field is compared on its own, so that a failure names the entry and the field, and
        // text that has slipped into a neighbouring address line is caught.
        for (size_t i = 0; i < c.added.size(); ++i)
            for (int f = 0; f < 9; ++f)
                EXPECT_EQ(field_value(book.entry_table[i], field_id(f)), field_value(c.added[i], field_id(f)))
                    << "entry " << i << ", field " << f;
    }
}

// When nobody comes in, one sentence for the whole file takes the place of a "left out" line for
// each person. Where someone does come in, the lines stay one a person, as the row of the table
// with two nameless cards before card_of_ann shows.
TEST(Lenient, AFileWhereNobodyHasANameOrAddressSaysSoInOneLine) {
    // Two CSV files with nothing but e-mail columns, and a card whose FN is an e-mail address,
    // which does not count as a name.
    for (const std::string& bytes : {std::string("Primary Email\r\na@example.com\r\nb@example.com\r\n"),
                                    std::string("E-mail Address,E-mail 2 Address\r\nc@example.com,d@example.com\r\n"),
                                    std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:e@example.com\r\nN:;;;;\r\n"
                                                "EMAIL:e@example.com\r\nEND:VCARD\r\n")}) {
        const read_result r = read_people(bytes);
        // Finding nobody to add is still a file read without failure; the import, not the reader,
        // decides that nobody can be used.
        ASSERT_FALSE(r.failure) << r.failure->message;
        address_store book;
        const import_report report = import_people(book, r.people);
        // The whole list is compared, so the sentence must stand alone. The reader's own notes are
        // not looked at here.
        EXPECT_EQ(report.lines, std::vector<std::string>{"nobody in the file has a name or a postal address"});
        EXPECT_EQ(report.added, 0);
        // The single sentence changes only what is printed: everyone the reader handed over is
        // still counted as left out.
        EXPECT_EQ(report.left_out, int(r.people.size()));
    }
}

// The same Japanese name shows which source wins: with a phonetic name in the card it becomes
// Hanako Yamada, and without one its characters are read as Chinese and give Huazi Shantian. The
// phonetic name may be in Latin letters already or in kana, which are turned into Latin letters in
// their turn.
TEST(Lenient, NamesOfOtherScriptsArriveInLatinLettersThePhoneticNameFirst) {
    // The expected spellings come from ICU. Without it such names come out differently, so the
    // test is skipped, not failed.
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    struct {
        const char* what;
        std::string bytes;
        // In code page 437, while the line below quotes the card's own letters in UTF-8.
        address_entry entry;
        // Left empty where the wording is not checked; that the report has exactly one line is
        // checked all the same.
        std::string line;
    } cases[] = {
        {"iPhone: X-PHONETIC-LAST-NAME and -FIRST-NAME, already in Latin letters",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xE5\xB1\xB1\xE7\x94\xB0;\xE8\x8A\xB1\xE5\xAD\x90;;;\r\n"
         "X-PHONETIC-FIRST-NAME:Hanako\r\nX-PHONETIC-LAST-NAME:Yamada\r\nEND:VCARD\r\n",
         make_entry("Yamada", "Hanako", "", "", "", "", "", "", "Dear Hanako"),
         "card 1 (\xE8\x8A\xB1\xE5\xAD\x90 \xE5\xB1\xB1\xE7\x94\xB0): last name in Latin letters (\xE5\xB1\xB1\xE7\x94\xB0 "
         "by the card's phonetic name Yamada); title and first name in Latin letters (\xE8\x8A\xB1\xE5\xAD\x90 by the "
         "card's phonetic name Hanako)"},
        {"vCard 4: SORT-AS in kana",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nN;SORT-AS=\"\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0,\xE3\x81\xAF\xE3\x81\xAA\xE3\x81"
         "\x93\":\xE5\xB1\xB1\xE7\x94\xB0;\xE8\x8A\xB1\xE5\xAD\x90;;;\r\nEND:VCARD\r\n",
         make_entry("Yamada", "Hanako", "", "", "", "", "", "", "Dear Hanako"), ""},
        {"Japanese 2.1: SOUND;X-IRMC-N in half-width katakana",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:\xE5\xB1\xB1\xE7\x94\xB0;\xE8\x8A\xB1\xE5\xAD\x90;;;\r\n"
         "SOUND;X-IRMC-N;CHARSET=UTF-8:\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E;\xEF\xBE\x8A\xEF\xBE\x85\xEF\xBD\xBA;;;\r\n"
         "END:VCARD\r\n",
         make_entry("Yamada", "Hanako", "", "", "", "", "", "", "Dear Hanako"), ""},
        {"Google CSV: the Yomi columns",
         "Name,Given Name,Family Name,Given Name Yomi,Family Name Yomi\r\n"
         "\xE5\xB1\xB1\xE7\x94\xB0\xE8\x8A\xB1\xE5\xAD\x90,\xE8\x8A\xB1\xE5\xAD\x90,\xE5\xB1\xB1\xE7\x94\xB0,Hanako,Yamada\r\n",
         make_entry("Yamada", "Hanako", "", "", "", "", "", "", "Dear Hanako"), ""},
        {"without a phonetic name the Han characters read as Chinese",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xE5\xB1\xB1\xE7\x94\xB0;\xE8\x8A\xB1\xE5\xAD\x90;;;\r\nEND:VCARD\r\n",
         make_entry("Shantian", "Huazi", "", "", "", "", "", "", "Dear Huazi"),
         "card 1 (\xE8\x8A\xB1\xE5\xAD\x90 \xE5\xB1\xB1\xE7\x94\xB0): last name in Latin letters (\xE5\xB1\xB1\xE7\x94\xB0 as "
         "Shantian); title and first name in Latin letters (\xE8\x8A\xB1\xE5\xAD\x90 as Huazi)"},
        {"a Greek name CP437 holds in part is written whole; a Greek word it holds stays",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xCE\x91\xCE\xBB\xCE\xB5\xCE\xBE\xCE\xAF\xCE\xBF\xCF\x85;\xCE\xA3\xCF\x84\xCE\xB1"
         "\xCF\x85\xCF\x81\xCE\xBF\xCF\x8D\xCE\xBB\xCE\xB1;;;\r\nADR:;;\xCF\x80\xCE\xA3\xC2\xB5 3;;;;\r\nEND:VCARD\r\n",
         make_entry("Alexiou", "Stavroula", "\xE3\xE4\xE6 3", "", "", "", "", "", "Dear Stavroula"), ""},
    };
    // The struct has no name, so its type can only be taken with auto.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const read_result r = read_people(c.bytes);
        ASSERT_FALSE(r.failure) << r.failure->message;
        address_store book;
        const import_report report = import_people(book, r.people);
        // Guards the use of entry 0 below.
        ASSERT_EQ(book.entry_count, 1);
        for (int f = 0; f < 9; ++f)
            EXPECT_EQ(field_value(book.entry_table[0], field_id(f)), field_value(c.entry, field_id(f))) << "field " << f;
        // One line for each card, even where both names were changed: the two parts are joined in
        // it with a semicolon. It must hold before lines[0] is read.
        ASSERT_EQ(report.lines.size(), 1u);
        if (!c.line.empty()) {
            EXPECT_EQ(report.lines[0], c.line);
        }
        // Counts people, not names: the last name and the first name were both rewritten, and the
        // count is still 1.
        EXPECT_EQ(report.transliterated, 1);
    }
}

}  // namespace
