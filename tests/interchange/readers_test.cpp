/*
 * Feeds vCard and CSV text to the contact readers and checks what comes out, mostly as finished
 * address entries. The usual path is entries_of: read_people turns the bytes into contacts,
 * entry_from_contact turns each contact into an entry with a list of the changes it needed, and
 * expect_entry compares the fields. Other tests stop earlier, at the contacts, their card text, or
 * the failure and its line number. Expected field text is in code page 437 bytes, such as \x81 for
 * ü, while the originals quoted in transliteration messages are UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/card_categories.h"
#include "interchange/import.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "os/icu_latin.h"
#include "samples.h"
#include "support/kov_test.h"

namespace {

// The people of a file as entries, and the changes each needed.
std::vector<converted_entry> entries_of(const std::string& bytes) {
    // A fatal ASSERT of GoogleTest returns without a value, so it cannot stand in a function that
    // returns a vector. After a failed read the loop still runs over whatever people there are,
    // which is why callers check the size with ASSERT_EQ before they index.
    const read_result r = read_people(bytes);
    EXPECT_FALSE(r.failure) << (r.failure ? r.failure->message : "");
    std::vector<converted_entry> out;
    for (const contact& c : r.people) out.push_back(entry_from_contact(c));
    return out;
}

// Goes field by field, so a failure prints the number of the field that differs and the remaining
// fields are still compared. The list of changes is not looked at here; a test that cares about it
// compares it separately.
void expect_entry(const address_entry& got, const address_entry& want) {
    for (field_id id : {field_id::last_name, field_id::first_name, field_id::address_1, field_id::address_2,
                        field_id::address_3, field_id::address_4, field_id::postal_code, field_id::telephone,
                        field_id::greeting})
        EXPECT_EQ(field_value(got, id), field_value(want, id)) << int(id);
}

TEST(Readers, PhoneVCard3TakesTheHomeAddressAndThePreferredTelephone) {
    const auto people = entries_of(phone_vcard_3);
    ASSERT_EQ(people.size(), 2u);
    // The title goes into the first name field, but the greeting uses the given name without it:
    // "Dr. Jan" is greeted "Dear Jan". \xA2 is ó in code page 437.
    expect_entry(people[0].entry, make_entry("Lukasiewicz", "Dr. Jan", "ul. Dluga 5", "m. 12", "Krak\xA2w",
                                             "malopolskie, Polska", "31-147", "+48 601 234 567", "Dear Jan"));
    EXPECT_TRUE(people[0].changes.empty());
    // The second card: "@" dropped, a street cut to the 37 letters of a line, the work address
    // and the only telephone taken as there is nothing better.
    expect_entry(people[1].entry, make_entry("DoeWork", "John", "1 Infinite Loop Building Number Four",
                                             "Cupertino", "CA", "USA", "95014", "555 0100", "Dear John"));
    // The vectors are compared element by element, so the order of the messages counts too: the
    // last name is reported before the address line.
    EXPECT_EQ(people[1].changes, (std::vector<std::string>{"\"@\" dropped from the last name",
                                                           "address line 1 shortened to 37 characters"}));
}

TEST(Readers, VCard4WithQuotedParametersAndATelUri) {
    const auto people = entries_of(vcard_4);
    ASSERT_EQ(people.size(), 1u);
    // \x8F, \x94 and \x89 are Å, ö and ë in code page 437. The telephone is expected without the
    // tel: scheme of its URI, and the postal code keeps its inner blank.
    expect_entry(people[0].entry, make_entry("\x8Fngstr\x94m", "Zo\x89", "Storgatan 1", "Stockholm", "Sverige", "",
                                             "111 22", "+46-8-123-4567", "Dear Zo\x89"));
}

TEST(Readers, VCard21QuotedPrintableAndCharset) {
    const auto people = entries_of(vcard_21);
    ASSERT_EQ(people.size(), 1u);
    // The literal is split after \xE1 (ß) because a hex escape takes every hex digit that follows,
    // and the "e" of "Strasse" spelt with ß would be read as one.
    expect_entry(people[0].entry, make_entry("M\x81ller", "J\x81rgen", "Stra\xE1" "e des 17. Juni 135, Hinterhaus,",
                                             "Berlin", "Deutschland", "", "10623", "+49 170 1234567",
                                             "Dear J\x81rgen"));
    EXPECT_EQ(people[0].changes, (std::vector<std::string>{"address line 1 shortened to 37 characters"}));
}

// A handler that needs no more of a person than their names, UID and notes is handed them
// so, and one that needs all is handed the whole person, as a handler that is not asked.
TEST(Readers, AVCardPersonIsReadAsFarAsTheHandlerNeeds) {
    // The order of the pieces fixes the indexes used at the end: 0 and 1 are the phone cards, 2
    // and 3 the next two samples, 4 the Acme card and 5 the Tanaka card that has no end. A new
    // card in front would shift them.
    const std::string bytes = phone_vcard_3 + vcard_4 + vcard_21 +
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:k-1\r\nN;SORT-AS=\"Tanaka,Hanako\":\xE7\x94\xB0\xE4\xB8\xAD;"
                              "\xE8\x8A\xB1\xE5\xAD\x90;;;\r\nX-KOV-LAST-NAME:Tanaka \r\nADR;LANGUAGE=ja:;;1-2-3;Tokyo;;100-0001;JP\r\n"
                              "TEL:tel:+81-3-1234-5678\r\n"  // and no END:VCARD: a note
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme Ltd\r\nX-PHONETIC-FIRST-NAME:Akme\r\nEND:VCARD\r\n";
    // The yardstick for both passes below: a plain read, in which nobody is asked how much of a
    // person is needed.
    const read_result plain = read_people(bytes);
    ASSERT_EQ(plain.people.size(), 6u);
    for (const bool all : {true, false}) {
        std::vector<contact> got;
        std::vector<std::string> asked;
        // The first callback takes over each person, the second ignores the text it is handed, and
        // the third answers whether the whole person is needed.
        read_vcards(bytes, {[&](contact&& c) { got.push_back(std::move(c)); }, [](std::string&&) {},
                            [&](const contact& c) {
                                // Written down at the moment of the question, so the comparison
                                // below also proves that the place, last name and UID are filled
                                // in before the handler has to answer.
                                asked.push_back(c.where + " " + c.last_name + " " + c.uid);
                                return all;
                            }});
        ASSERT_EQ(got.size(), plain.people.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const contact &g = got[i], &w = plain.people[i];
            EXPECT_EQ(asked[i], w.where + " " + w.last_name + " " + w.uid);
            EXPECT_EQ(g.where, w.where);
            EXPECT_EQ(g.last_name, w.last_name);
            EXPECT_EQ(g.first_name, w.first_name);
            EXPECT_EQ(g.given_name, w.given_name);
            EXPECT_EQ(g.organisation, w.organisation);
            EXPECT_EQ(g.uid, w.uid);
            EXPECT_EQ(g.exact, w.exact);
            EXPECT_EQ(g.notes, w.notes);
            EXPECT_EQ(g.unreadable, w.unreadable);
            const contact none;
            // If the handler wanted less, the other fields must equal those of a default contact,
            // so a field that is filled in anyway fails the test. Both choices are const contacts,
            // so the reference binds to one of them without a copy.
            const contact& rest = all ? w : none;
            EXPECT_EQ(g.address_lines, rest.address_lines) << i;
            EXPECT_EQ(g.postal_code, rest.postal_code);
            EXPECT_EQ(g.country, rest.country);
            EXPECT_EQ(g.telephone, rest.telephone);
            EXPECT_EQ(g.language, rest.language);
            EXPECT_EQ(g.phonetic_last, rest.phonetic_last);
            EXPECT_EQ(g.phonetic_given, rest.phonetic_given);
            EXPECT_EQ(g.card, rest.card);
        }
    }
    // What the cards hold, so that the comparisons above compare something (the card
    // without an end comes last, after the one that began inside it).
    EXPECT_EQ(plain.people[4].phonetic_given, "Akme");
    // SORT-AS gives the family name first, so "Tanaka,Hanako" yields Tanaka here.
    EXPECT_EQ(plain.people[5].phonetic_last, "Tanaka");
    EXPECT_EQ(plain.people[5].language, "ja");
    // The card carries X-KOV-LAST-NAME beside its N property, and that makes the last name an
    // exact one.
    EXPECT_TRUE(plain.people[5].exact_of(field_id::last_name));
    EXPECT_EQ(plain.people[5].notes.size(), 1u);
    EXPECT_FALSE(plain.people[0].card.empty());
}

TEST(Readers, GoogleCsv) {
    const auto people = entries_of(google_csv);
    ASSERT_EQ(people.size(), 2u);
    expect_entry(people[0].entry, make_entry("Dupont", "M. Fran\x87ois", "12 rue de l'\x90glise", "Paris",
                                             "Ile-de-France", "France", "75004", "06 12 34 56 78",
                                             "Dear Fran\x87ois"));
    EXPECT_TRUE(people[0].changes.empty());
    // Nothing is put in the place of a dropped "@", so the blanks around it remain, two in a row.
    expect_entry(people[1].entry, make_entry("Acme  Home", "Anna", "", "", "", "", "", "", "Dear Anna"));
    EXPECT_EQ(people[1].changes, (std::vector<std::string>{"\"@\" dropped from the last name"}));
}

TEST(Readers, OutlookCsvInWindows1252WithSemicolons) {
    const auto people = entries_of(outlook_csv);
    ASSERT_EQ(people.size(), 1u);
    // Code page 437 has no letter ø, so the Danish names are expected with a plain o.
    expect_entry(people[0].entry, make_entry("Sorensen", "Fru Birgitte", "Norregade 7", "2. sal", "Kobenhavn",
                                             "Danmark", "1165", "+45 33 12 34 56", "Dear Birgitte"));
}

TEST(Readers, TheGroupsOfACsvRowAreTheCategoriesOfItsCard) {
    using names = std::vector<std::string>;
    // In "Friends; Work;;friends" the pieces are Friends, Work, an empty one and friends. The
    // empty one goes, and the last equals the first but for case, so Friends and Work remain, in
    // the spelling and order first met.
    struct {
        const char* file;
        std::vector<names> categories;  // of each row
    } cases[] = {
        // Google's labels, its own groups marked "* "; an older export's group membership.
        {"Name,Family Name,Labels\r\nAnn Ash,Ash,* myContacts ::: Friends ::: * starred\r\nBo Birch,Birch,\r\n",
         {{"myContacts", "Friends", "starred"}, {}}},
        {"Name,Family Name,Group Membership\r\nAnn Ash,Ash,\"* My Contacts ::: Chris,tmas ::: friends\"\r\n",
         {{"My Contacts", "Chris,tmas", "friends"}}},
        // Outlook's categories at ";", blanks and empty ones left out; each once in any case.
        {"First Name,Last Name,Categories\r\nAnn,Ash,Friends; Work;;friends\r\nBo,Birch, \r\n",
         {{"Friends", "Work"}, {}}},
        // Both kinds in one file: every column read.
        {"First Name,Last Name,Labels,Categories\r\nAnn,Ash,Friends,Work;Friends\r\n", {{"Friends", "Work"}}},
    };
    for (const auto& c : cases) {
        const read_result r = read_people(c.file);
        ASSERT_FALSE(r.failure) << c.file;
        std::vector<names> got;
        // The categories are read back from the card text made for the row, not from the row
        // itself. "Chris,tmas" therefore has to survive the card, where a bare comma would
        // separate two categories.
        for (const contact& p : r.people) got.push_back(card_categories(p.card));
        EXPECT_EQ(got, c.categories) << c.file;
    }
}

TEST(Readers, ThunderbirdCsvWithLettersOutsideTheCodePage) {
    const auto people = entries_of(thunderbird_csv);
    ASSERT_EQ(people.size(), 2u);
    // Whether ICU can be used is known only at run time, so both outcomes are spelled out and the
    // test passes on machines with and without it.
    if (icu_available()) {
        // Chinese names and a street in Latin letters, whole words, and said.
        expect_entry(people[0].entry, make_entry("Wang", "Xiaoming", "Jianguo Menwai Dajie 1", "Beijing", "China", "",
                                                 "100022", "+86 10 1234 5678", "Dear Xiaoming"));
        EXPECT_TRUE(people[0].changes.empty());
        // A spelling in Latin letters is reported in this list of its own and does not count as a
        // change, hence the empty changes above.
        EXPECT_EQ(people[0].transliterations,
                  (std::vector<std::string>{"last name in Latin letters (\xE7\x8E\x8B as Wang)",
                                            "title and first name in Latin letters (\xE5\xB0\x8F\xE6\x98\x8E as Xiaoming)",
                                            "address line 1 in Latin letters (\xE5\xBB\xBA\xE5\x9B\xBD\xE9\x97\xA8\xE5\xA4"
                                            "\x96\xE5\xA4\xA7\xE8\xA1\x97 as Jianguo Menwai Dajie 1)"}));
    } else {
        // Without ICU no letter of the name has a spelling: dropped and said, and no
        // greeting made of nothing.
        expect_entry(people[0].entry, make_entry("", "", " 1", "Beijing", "China", "", "100022", "+86 10 1234 5678", ""));
        EXPECT_EQ(people[0].changes.size(), 3u);
        EXPECT_TRUE(people[0].without_icu);
    }
    // \x82 is é, and the plain "e" after it is written \x65 so that it does not become part of the
    // hex escape.
    expect_entry(people[1].entry, make_entry("O'Brien", "Ren\x82\x65", "5 Main St, Apt 2", "Dublin", "Ireland", "",
                                             "D02 X285", "01 234 5678", "Dear Ren\x82\x65"));
}

TEST(Readers, FilesThatAreNotVCardOrCsvFailAtTheLine) {
    struct {
        const char* what;
        std::string bytes;
        int line;
        std::string message_start;
    } cases[] = {
        {"a book of kov", "  1  48  96  31   4  14@Mr. J. @Smith @ @ @ @ @ @ @ @", 1, "not a vCard file"},
        {"an unclosed quote in the header row", "Last Name,\"First Name\r\nSmith,John\r\n", 1,
         "a quoted field of the header row is not closed"},
        {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), 3, "a NUL byte"},
        {"a NUL after CR CR LF lines", std::string("BEGIN:VCARD\r\r\nN:A\r\r\n") + '\0', 3, "a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const read_result r = read_people(c.bytes);
        ASSERT_TRUE(r.failure);
        EXPECT_EQ(r.failure->line, c.line);
        // Just the start of the message is compared, so the wording after it may change without
        // breaking this table.
        EXPECT_EQ(r.failure->message.substr(0, c.message_start.size()), c.message_start);
    }
}

TEST(Readers, AnEmptyFileHoldsNobody) {
    // No bytes at all, a UTF-8 byte order mark alone, and blank lines alone: each is a successful
    // read of nobody, not a failure.
    for (const std::string bytes : {"", "\xEF\xBB\xBF", "\r\n\r\n"}) {
        const read_result r = read_people(bytes);
        EXPECT_FALSE(r.failure);
        EXPECT_TRUE(r.people.empty());
    }
}

TEST(Readers, ACsvWithoutKnownColumnsSaysWhatKovReadsInOneShortLine) {
    const read_result r = read_people("Colour,Size\r\nred,1\r\n");
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->message, "not a vCard file, and as CSV its header row names none of the columns kov reads "
                                  "(such as Last Name, First Name, Home Street, Phone 1 - Value)");
}

TEST(Readers, CsvQuotingAndBlankRows) {
    const auto people = entries_of("Last Name;First Name;Home Street\n"
                                   "\"O\"\"Neil; Jr\";Ann;\"1 Quay\nFlat 2\"\n"
                                   ";;\n"
                                   "Brown;Bob;\n");
    // The row ";;" has fields but no text in them, and makes no person.
    ASSERT_EQ(people.size(), 2u);
    expect_entry(people[0].entry, make_entry("O\"Neil; Jr", "Ann", "1 Quay", "Flat 2", "", "", "", "", "Dear Ann"));
    expect_entry(people[1].entry, make_entry("Brown", "Bob", "", "", "", "", "", "", "Dear Bob"));
}

// Every line end an editor counts ends a CSV row, or is an LF inside a quoted field, and
// the rows' lines are counted as the editor counts them.
TEST(Readers, CsvRowsEndAtEveryKindOfLineEnd) {
    const std::string rows = "Last Name,First Name,Home Street\n"
                             "\"O\"\"Neil\",Ann,\"1 Quay\nFlat 2\"\n"
                             "\n"
                             "Brown,Bob,\"\"\n"
                             "Gale,\"Uma\",\"3 Road\n\nLeeds\"x\n"
                             "\"Hart\",Ivy,\"never closed\n"
                             "Lane,Jo,";
    // Flattens each person into one string of place, last name, first name, address lines,
    // unreadable message and card, so that whole reads can be compared with a single check.
    auto people_of = [](const std::string& bytes) {
        std::vector<std::string> out;
        for (const contact& c : read_people(bytes).people) {
            std::string lines;
            for (const std::string& l : c.address_lines) lines += l + "/";
            out.push_back(c.where + "|" + c.last_name + "|" + c.first_name + "|" + lines + "|" +
                          c.unreadable.value_or("") + "|" + c.card);
        }
        return out;
    };
    const std::vector<std::string> want = people_of(rows);
    ASSERT_EQ(want.size(), 5u);
    EXPECT_EQ(want[0].substr(0, want[0].find("||")), "line 2|O\"Neil|Ann|1 Quay/Flat 2/");
    // Bob has no address, so the first "||" comes straight after his name. With an address, as in
    // the row before, it comes after the address lines, where the unreadable message is empty.
    EXPECT_EQ(want[1].substr(0, want[1].find("||")), "line 5|Brown|Bob");
    // The x after the closing quote is kept as part of the field, and the blank line inside the
    // quotes gives no address line.
    EXPECT_EQ(want[2].substr(0, want[2].find("||")), "line 6|Gale|Uma|3 Road/Leedsx/");
    EXPECT_EQ(want[3].substr(0, want[3].find("|BEGIN")),
              "line 9|Hart|Ivy|never closed/|a quoted field opened at line 9 is never closed; the rows go on at line 10");
    EXPECT_EQ(want[4].substr(0, want[4].find("||")), "line 10|Lane|Jo");
    for (const std::string end : {"\r\n", "\r\r\n", "\r"}) {
        std::string bytes;
        for (const char c : rows) bytes += c == '\n' ? end : std::string(1, c);
        EXPECT_EQ(people_of(bytes), want) << testing::PrintToString(end);
    }
    // Three CRs before an LF are two line ends (a CR alone, then CR CR LF).
    std::string crs;
    for (const char c : rows) crs += c == '\n' ? "\r\r\r\n" : std::string(1, c);
    const std::vector<std::string> doubled = people_of(crs);
    ASSERT_EQ(doubled.size(), 5u);
    // Each line end now counts twice, so line n moves to 2n - 1: 2 becomes 3, 5 becomes 9, 6
    // becomes 11, 9 becomes 17 and 10 becomes 19.
    const std::vector<std::string> lines = {"line 3", "line 9", "line 11", "line 17", "line 19"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(doubled[i].substr(0, doubled[i].find('|')), lines[i]);
        // The extra line ends inside the quoted streets must leave no trace in the cards, which
        // stay equal to those of the LF file.
        EXPECT_EQ(doubled[i].substr(doubled[i].rfind("|BEGIN")), want[i].substr(want[i].rfind("|BEGIN")));
    }
    EXPECT_NE(doubled[3].find("opened at line 17 is never closed; the rows go on at line 18"), std::string::npos);
}

TEST(Readers, FullNameAloneAndAddressesOfMoreThanFourLines) {
    const auto people = entries_of("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mary Ann Smith\r\n"
                                   "ADR:PO Box 7;Unit 4;1 Long Rd;Leeds;West Yorkshire;LS1 1AA;United Kingdom\r\n"
                                   "END:VCARD\r\n");
    ASSERT_EQ(people.size(), 1u);
    // Without an N property the last word of FN is the last name. The address has six parts
    // besides the postal code, so the first three get a line each and the rest share the fourth.
    // "Leeds, West Yorkshire, United Kingdom" is 37 characters, and that line is cut to 29.
    expect_entry(people[0].entry, make_entry("Smith", "Mary Ann", "PO Box 7", "Unit 4", "1 Long Rd",
                                             "Leeds, West Yorkshire, United", "LS1 1AA", "", "Dear Mary Ann"));
    EXPECT_EQ(people[0].changes, (std::vector<std::string>{"address line 4 shortened to 29 characters"}));
}

}  // namespace
