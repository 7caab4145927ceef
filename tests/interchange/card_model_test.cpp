// One vCard model: what kov changes goes back into the property (and component) it came
// from, and the export gives every card as one vCard 3.0 that other programs read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/book_vcards.h"
#include "interchange/card_fields.h"
#include "interchange/to_entry.h"
#include "interchange/vcard.h"
#include "interchange/vcard_writer.h"
#include "interchange/commands.h"
#include "interchange/csv.h"
#include "interchange/vdir.h"
#include "store/data_file.h"
#include "store/side_file.h"
#include "support/kov_test.h"

namespace {

vcard card_of(const std::string& text) {
    std::optional<vcard> card = parse_card(text);
    EXPECT_TRUE(card.has_value()) << text;
    return card.value_or(vcard{});
}

address_entry entry_of(const vcard& card) { return entry_from_contact(card_contact(1, card)).entry; }

// The bytes with folded lines (and quoted-printable soft line breaks) joined.
std::string unfolded(std::string text) {
    for (const std::string fold : {"\r\n ", "=\r\n"})
        for (size_t at; (at = text.find(fold)) != std::string::npos;) text.erase(at, fold.size());
    return text;
}

// The card with one field of its entry set anew, as its bytes.
std::string edited(const std::string& text, field_id id, const std::string& value) {
    vcard card = card_of(text);
    const address_entry before = entry_of(card);
    address_entry now = before;
    EXPECT_TRUE(set_field(now, id, value + " "));
    put_entry(card, before, now);
    // Read again, the card gives the entry as edited.
    EXPECT_EQ(entry_of(card_of(card_text(card))), now) << card_text(card);
    return unfolded(card_text(card));
}

const std::string apple =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a-1\r\nN:Avery;Ann;;;\r\nFN:Ann Avery\r\n"
    "item1.ADR;TYPE=HOME,pref:;;5 Acacia Avenue;Reading;Berkshire;RG1 4AB;United Kingdom\r\n"
    "item1.X-ABADR:gb\r\nTEL;TYPE=work,fax:111 111\r\nTEL;TYPE=cell:222 222\r\n"
    "item2.URL:https://example.org\r\nitem2.X-ABLabel:_$!<HomePage>!$_\r\nEND:VCARD\r\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CardModel, AnEditGoesIntoTheComponentAndPropertyItCameFrom) {
    struct edit {
        field_id id;
        std::string value;
        std::string from, to;  // the one change in the card's bytes
    };
    const std::string adr = "item1.ADR;TYPE=HOME,pref:;;5 Acacia Avenue;Reading;Berkshire;RG1 4AB;United Kingdom";
    const std::vector<edit> edits = {
        {field_id::address_1, "5 Kov Lane", adr,
         "item1.ADR;TYPE=HOME,pref:;;5 Kov Lane;Reading;Berkshire;RG1 4AB;United Kingdom"},
        {field_id::address_2, "Bristol", adr,
         "item1.ADR;TYPE=HOME,pref:;;5 Acacia Avenue;Bristol;Berkshire;RG1 4AB;United Kingdom"},
        {field_id::address_4, "UK", adr, "item1.ADR;TYPE=HOME,pref:;;5 Acacia Avenue;Reading;Berkshire;RG1 4AB;UK"},
        {field_id::postal_code, "RG2 9ZZ", adr,
         "item1.ADR;TYPE=HOME,pref:;;5 Acacia Avenue;Reading;Berkshire;RG2 9ZZ;United Kingdom"},
        // kov showed the cell number: that TEL changes, the fax stays.
        {field_id::telephone, "333 333", "TEL;TYPE=cell:222 222", "TEL;TYPE=cell:333 333"},
        {field_id::last_name, "Brown", "N:Avery;Ann;;;\r\nFN:Ann Avery", "N:Brown;Ann;;;\r\nFN:Ann Brown"},
    };
    for (const edit& e : edits) EXPECT_EQ(edited(apple, e.id, e.value), replaced(apple, e.from, e.to)) << e.value;
}

// A name in its own script: the part kov did not change keeps the card's spelling.
TEST(CardModel, ANameChangesInThePartEditedAlone) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82;"
                             "\xCE\x9C\xCE\xB1\xCF\x81\xCE\xAF\xCE\xB1;;;\r\nFN:x\r\nEND:VCARD\r\n";
    const std::string out = edited(card, field_id::first_name, "Marina");
    EXPECT_NE(out.find("\r\nN:\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82;Marina;;;\r\n"),
              std::string::npos)
        << out;
}

TEST(CardModel, LinesThatCameFromNoComponentGoToTheStreet) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Cy;;;\r\nFN:Cy Cole\r\n"
                             "ADR;TYPE=work:;;1 Quay\\nBlock B;Cork;;T12;\r\nEND:VCARD\r\n";
    // Line 2 is the street's second line; line 4 came from nothing and joins the street,
    // where it stands before the city: kov's lines go along to keep their order.
    EXPECT_EQ(edited(card, field_id::address_2, "Block C"), replaced(card, "Block B", "Block C"));
    EXPECT_EQ(edited(card, field_id::address_4, "Top floor"),
              replaced(replaced(card, "Block B;", "Block B\\nTop floor;"), "END:VCARD",
                       "X-KOV-ADDRESS-1:1 Quay \r\nX-KOV-ADDRESS-2:Block B \r\nX-KOV-ADDRESS-3:Cork \r\n"
                       "X-KOV-ADDRESS-4:Top floor \r\nEND:VCARD"));
    // Emptied, the line goes from its component.
    EXPECT_EQ(edited(card, field_id::address_3, ""), replaced(card, ";Cork;", ";;"));
    // The fourth line holds the rest of a longer address: its parts go back to theirs.
    const std::string longer = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Cy;;;\r\nFN:Cy Cole\r\n"
                               "ADR:;Flat 2;1 Quay;Cork;Munster;T12;Ireland\r\nEND:VCARD\r\n";
    EXPECT_EQ(edited(longer, field_id::address_4, "Leinster, Eire"), replaced(longer, "Munster;T12;Ireland", "Leinster;T12;Eire"));
    EXPECT_EQ(edited(longer, field_id::address_4, "Leinster"), replaced(longer, "Munster;T12;Ireland", "Leinster;T12;"));
}

TEST(CardModel, A21CardIsPatchedInItsOwnVersion) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Hans;;;\r\n"
        "TEL;HOME;VOICE:0123\r\nADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Hauptstra=C3=9Fe 5;Berlin;;10115;\r\n"
        "END:VCARD\r\n";
    const std::string out = edited(card, field_id::address_1, "Gartenstra\xE1" "e 9");
    EXPECT_EQ(out, replaced(card, "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Hauptstra=C3=9Fe 5;Berlin;;10115;",
                            "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Gartenstra=C3=9Fe 9;Berlin;;10115;"));
    EXPECT_EQ(edited(card, field_id::telephone, "0999"), replaced(card, "TEL;HOME;VOICE:0123", "TEL;HOME;VOICE:0999"));
}

TEST(CardModel, AFieldTheCardCannotCarryGetsKovsOwnProperty) {
    // A greeting of kov's own: the card has no place for it.
    std::string out = edited(apple, field_id::greeting, "Hello Ann");
    EXPECT_EQ(out, replaced(apple, "END:VCARD", "X-KOV-GREETING:Hello Ann \r\nEND:VCARD"));
}

// What --export vcard makes of a card: the version, conversions and the name.
std::string exported(const std::string& text) {
    vcard card = card_in_export_version(card_of(text));
    complete_identity(card, entry_of(card), "made-uid");
    return card_text(card);
}

TEST(CardExport, EveryCardIsVCard30WithItsIdentityAndNoControls) {
    struct sample {
        std::string in, out;
    } samples[] = {
        // 2.1: quoted-printable and CHARSET decoded, bare types as TYPE=, a version and UID added.
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Hans;;;\r\n"
         "TEL;HOME;VOICE:0123\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a, b=0D=0Ac\r\nPHOTO;ENCODING=BASE64;JPEG:AAA\r\n"
         " ABB\r\nEND:VCARD\r\n",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:made-uid\r\nN:M\xC3\xBCller;Hans;;;\r\nTEL;TYPE=HOME,VOICE:0123\r\n"
         "NOTE:a\\, b\\nc\r\nPHOTO;TYPE=JPEG;ENCODING=b:AAAABB==\r\nFN:Hans M\xC3\xBCller\r\nEND:VCARD\r\n"},
        // A company's card: the FN is its ORG; ESC and other controls go.
        {"BEGIN:VCARD\r\nN:;;;;\r\nFN:\r\nORG:Fischer\x1B[2J\x07 Holdings\r\nEND:VCARD\r\n",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:made-uid\r\nN:;;;;\r\nFN:Fischer[2J Holdings\r\nORG:Fischer[2J Holdings\r\n"
         "END:VCARD\r\n"},
        // 4.0: PREF, a tel: URI and a data: URI as 3.0 writes them; KIND only as an extension.
        {"BEGIN:VCARD\r\nVERSION:4.0\r\nUID:u4\r\nKIND:individual\r\nFN:Bo Ek\r\nN:Ek;Bo;;;\r\n"
         "TEL;VALUE=uri;TYPE=cell;PREF=1:tel:+46-8-123\r\nPHOTO:data:image/png;base64,QUJD\r\nEND:VCARD\r\n",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u4\r\nX-KIND:individual\r\nFN:Bo Ek\r\nN:Ek;Bo;;;\r\n"
         "TEL;TYPE=cell,pref:+46-8-123\r\nPHOTO;TYPE=PNG;ENCODING=b:QUJD\r\nEND:VCARD\r\n"},
    };
    for (const sample& s : samples) EXPECT_EQ(exported(s.in), s.out);
}

// A card written by an earlier kov (vCard 4.0, TEL as text, kov's X-KOV- lines) still
// imports exactly, the stored blanks included.
TEST(CardExport, EarlierExportsImportExactly) {
    const std::string old = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:kov-1\r\nFN:Mr. J. Smith\r\nN:Smith;Mr. J.;;;\r\n"
                            "ADR;TYPE=home:;;12 High Street\\nNewtown;;;NT1 2AB;\r\n"
                            "TEL;TYPE=home,voice;VALUE=text:tel:01 234\r\nX-KOV-ADDRESS-1:12 High Street \r\n"
                            "X-KOV-ADDRESS-2:Newtown \r\nX-KOV-ADDRESS-3: \r\nX-KOV-ADDRESS-4:  \r\n"
                            "X-KOV-GREETING:Dear John \r\nEND:VCARD\r\n";
    const read_result r = read_vcards(old);
    ASSERT_EQ(r.people.size(), 1u);
    const address_entry e = entry_from_contact(r.people[0]).entry;
    EXPECT_EQ(e, make_entry("Smith", "Mr. J.", "12 High Street", "Newtown", "", " ", "NT1 2AB", "tel:01 234", "Dear John"));
    // And the entry's card of today gives it back the same.
    address_store s;
    s.append_entry(e);
    const read_result again = read_vcards(write_vcards(s));
    ASSERT_EQ(again.people.size(), 1u);
    EXPECT_EQ(entry_from_contact(again.people[0]).entry, e);
}

// The contacts CSV of an entry from a card gives the card's own parts in Google's columns;
// a row of a CSV file keeps its parts and e-mails likewise; kov reads the file back.
TEST(ContactsCsvOfCards, TheCardsPartsInGooglesColumns) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    auto command = [](const std::vector<std::string>& args) { return *interchange_command(args, environment{}); };
    write_file(dir.file("in.vcf"),
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mr. Jo Lee\r\nN:Lee;Jo;;Mr.;\r\nORG:Lee Ltd\r\n"
               "EMAIL;TYPE=INTERNET,HOME:jo@example.org\r\nEMAIL;TYPE=WORK:lee@example.com\r\n"
               "TEL;TYPE=WORK,FAX:111\r\nTEL;TYPE=CELL:222\r\n"
               "item1.ADR;TYPE=HOME:;;26 High Street;Toronto;ON;M5V 2T6;Canada\r\nEND:VCARD\r\n");
    write_file(dir.file("in.csv"),
               "Name,Given Name,Family Name,Name Prefix,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,"
               "Address 1 - Type,Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
               "Address 1 - Country,Organization 1 - Name\r\n"
               "Dr. Ann Ek,Ann,Ek,Dr.,* Work,ann@ek.se ::: a@ek.se,Mobile,+46 70 1,Work,Box 5,Lund,Skane,22100,Sweden,Ek AB\r\n");
    ASSERT_EQ(command({"--import", dir.file("in.vcf"), book}).status, 0);
    ASSERT_EQ(command({"--import", dir.file("in.csv"), book}).status, 0);
    const command_result out = command({"--export", "contacts-csv", book});
    ASSERT_EQ(out.status, 0) << out.err;
    const read_result rows = read_csv(out.out);
    ASSERT_FALSE(rows.failure);
    ASSERT_EQ(rows.people.size(), 2u);
    // Read back by kov, each gives its entry again (Ek before Lee).
    address_store s;
    ASSERT_FALSE(parse_address_file(read_file(book), s));
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(entry_from_contact(rows.people[i]).entry, s.entry_table[i]) << i;
    const std::string header = out.out.substr(0, out.out.find("\r\n"));
    const std::string lee = out.out.substr(out.out.rfind("\"Mr. Jo Lee\""));
    EXPECT_EQ(lee,
              "\"Mr. Jo Lee\",\"Jo\",\"\",\"Lee\",\"Mr.\",\"\",\"* myContacts\",\"Home\",\"jo@example.org\",\"Work\","
              "\"lee@example.com\",\"* Mobile\",\"222\",\"Work Fax\",\"111\",\"* Home\","
              "\"26 High Street\nToronto\nON\nM5V 2T6\nCanada\",\"26 High Street\",\"Toronto\",\"\",\"ON\",\"M5V 2T6\","
              "\"Canada\",\"\",\"Work\",\"Lee Ltd\",\"\"\r\n");
    EXPECT_EQ(header.substr(0, header.find(",\"Phone 1")),
              "\"Name\",\"Given Name\",\"Additional Name\",\"Family Name\",\"Name Prefix\",\"Name Suffix\","
              "\"Group Membership\",\"E-mail 1 - Type\",\"E-mail 1 - Value\",\"E-mail 2 - Type\",\"E-mail 2 - Value\"");
    // The row's two e-mails, its mobile number and its address's parts went along.
    const std::string ek = out.out.substr(out.out.find("\"Dr. Ann Ek\""), out.out.find("\"Mr. Jo Lee\"") - out.out.find("\"Dr. Ann Ek\""));
    EXPECT_EQ(ek,
              "\"Dr. Ann Ek\",\"Ann\",\"\",\"Ek\",\"Dr.\",\"\",\"* myContacts\",\"* Work\",\"ann@ek.se\",\"Work\","
              "\"a@ek.se\",\"* Mobile\",\"+46 70 1\",\"\",\"\",\"* Work\",\"Box 5\nLund\nSkane\n22100\nSweden\",\"Box 5\","
              "\"Lund\",\"\",\"Skane\",\"22100\",\"Sweden\",\"\",\"Work\",\"Ek AB\",\"\"\r\n");
}

}  // namespace
