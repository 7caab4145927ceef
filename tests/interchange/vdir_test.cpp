// A vdir in and out: the cards of a contacts server's folder imported, edited in kov and
// written back with only what kov holds changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "book/startup.h"
#include "interchange/card_files.h"
#include "interchange/commands.h"
#include "interchange/vdir.h"
#include "store/side_file.h"
#include "support/kov_test.h"

namespace {

const std::string ann =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\nN:Young;Ann;;;\r\nFN:Ann Young\r\nEMAIL:ann@example.org\r\n"
    "BDAY:1970-01-02\r\nADR;TYPE=home:;;1 Quay;Cork;;T12;Ireland\r\nTEL;TYPE=cell:0123\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\nEND:VCARD\r\n";
const std::string bob = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:../x\r\nFN:Bob Old\r\nN:Old;Bob;;;\r\nNOTE:kept\r\nEND:VCARD\r\n";

command_result command(const std::vector<std::string>& args) { return *interchange_command(args, environment{}); }

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(dir)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void session(const std::string& book, const std::string& keys) {
    scripted_terminal term;
    term.add_keys(keys);
    EXPECT_EQ(run_kov({book}, environment{}, term), 0);
}

TEST(Vdir, AnEditGoesBackAsTheSameCardWithOnlyItsAddressChanged) {
    temp_dir dir;
    const std::string folder = dir.file("contacts"), book = dir.file("book.dat");
    std::filesystem::create_directory(folder);
    write_file(folder + "/abc-1.vcf", ann);
    write_file(folder + "/bob.vcf", bob);
    write_file(folder + "/notes.txt", "not a card");
    command_result r = command({"--import", folder, book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 added, 0 shortened, 0 left out\n");
    // Nothing changed: nothing is written.
    r = command({"--export", "vdir", folder, book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 written, 0 removed\n");
    // Ann (the second after sorting: Old, Young) moves; the list is sorted by postal code on the way.
    session(book, "{Down}{Tab}{F2}{F2}{F1}2 Mill Lane{Enter}{F2}{F2}{F2}{F2}{F2}{F2}{F6}{Esc}");
    r = command({"--export", "vdir", folder, book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 written, 0 removed\n");
    const std::string now = read_file(folder + "/abc-1.vcf");
    EXPECT_EQ(now.substr(0, now.find("ADR")), ann.substr(0, ann.find("ADR")));
    // The street alone changes; city, country and every other line stay as they were.
    EXPECT_EQ(now.substr(now.find("ADR")), "ADR;TYPE=home:;;2 Mill Lane;Cork;;T12;Ireland\r\nTEL;TYPE=cell:0123\r\n"
                                           "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\nX-KOV-SUM:" +
                                               now.substr(now.find("X-KOV-SUM:") + 10, 16) + "\r\nEND:VCARD\r\n");
    EXPECT_EQ(read_file(folder + "/bob.vcf"), bob);
    EXPECT_EQ(read_file(folder + "/notes.txt"), "not a card");
    // Written once: the next export leaves it.
    r = command({"--export", "vdir", folder, book});
    EXPECT_EQ(r.out, "0 written, 0 removed\n");
    // Re-importing the folder adds nobody and changes nothing.
    r = command({"--import", folder, book});
    EXPECT_EQ(r.out, "0 added, 0 shortened, 0 left out\n");

    // The server changes Bob's card: the import updates the entry of the same UID.
    write_file(folder + "/bob.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:../x\r\nFN:Bob Older\r\nN:Older;Bob;;;\r\nNOTE:kept\r\nEND:VCARD\r\n");
    r = command({"--import", folder, book});
    EXPECT_EQ(r.out, "bob.vcf (Bob Older): updated from the card of the same UID\n0 added, 0 shortened, 0 left out, 1 updated\n");

    // Ann deleted in kov: her card, as kov wrote it, goes.
    session(book, "{Down}{Del}{Esc}");
    r = command({"--export", "vdir", folder, book});
    EXPECT_EQ(r.out, "0 written, 1 removed\n");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"bob.vcf", "notes.txt"}));
}

// A grouped address of Apple's and a card of two telephones: the line edited in kov goes
// into its component alone, the telephone into the TEL kov showed alone; groups,
// parameters, the other components and every other line stay byte for byte.
TEST(Vdir, AnEditChangesTheComponentAndTheTelItCameFromAlone) {
    temp_dir dir;
    const std::string folder = dir.file("contacts"), book = dir.file("book.dat");
    std::filesystem::create_directory(folder);
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\nN:Avery;Ann;;;\r\nFN:Ann Avery\r\n"
        "item1.ADR;type=HOME;type=pref:;;5 Acacia Avenue;Reading;Berkshire;RG1 4AB;United Kingdom\r\n"
        "item1.X-ABADR:gb\r\nTEL;type=WORK;type=FAX:111 111\r\nTEL;type=CELL;type=VOICE:222 222\r\n"
        "item2.URL;type=pref:https://example.org\r\nitem2.X-ABLabel:_$!<HomePage>!$_\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n /2wBDAAIBAQEBAQ==\r\nUID:apple-1\r\nEND:VCARD\r\n";
    write_file(folder + "/apple-1.vcf", card);
    ASSERT_EQ(command({"--import", folder, book}).status, 0);
    session(book, "{Tab}{F2}{F2}{F1}5 Kov Lane{Enter}{F2}{F2}{F2}{F2}{F1}333 333{Enter}{F2}{Esc}");
    const command_result r = command({"--export", "vdir", folder, book});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = card;
    want.replace(want.find("5 Acacia Avenue"), 15, "5 Kov Lane");
    want.replace(want.find("222 222"), 7, "333 333");
    const std::string now = read_file(folder + "/apple-1.vcf");
    const size_t mark = now.find("X-KOV-SUM:");
    ASSERT_NE(mark, std::string::npos) << now;
    EXPECT_EQ(now.substr(0, mark) + now.substr(now.find("\r\n", mark) + 2), want);
    // Read again, the card gives the entry as edited, and nothing is written twice.
    EXPECT_EQ(command({"--export", "vdir", folder, book}).out.substr(0, 10), "0 written,");
}

TEST(Vdir, NewCardsGetSafeNamesAndTheMark) {
    temp_dir dir;
    const std::string folder = dir.file("contacts"), book = dir.file("book.dat");
    std::filesystem::create_directory(folder);
    write_file(book, "  1  48  96  31   4  14@Ann @Young @ @ @ @ @ @ @ @");
    command_result r = command({"--export", "vdir", folder, book});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = files_in(folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(is_marked_and_unchanged(read_file(folder + "/" + names[0])));
    EXPECT_FALSE(is_marked_and_unchanged(read_file(folder + "/" + names[0]) + "NOTE:x\r\n"));
    EXPECT_EQ(card_file_name("../x"), "_.._x.vcf");
    EXPECT_EQ(card_file_name("a b/c\xC3\xA4"), "a_b_c__.vcf");
    EXPECT_EQ(card_file_name(""), "_.vcf");
    EXPECT_EQ(card_file_name("-rf"), "_-rf.vcf");
    r = command({"--export", "vdir", dir.file("missing"), book});
    EXPECT_EQ(r.status, 1);
}

}  // namespace

namespace {

// A link another user planted at a name kov makes (a card of the vdir, the side file) is
// not followed: the file it points to stays as it was.
TEST(Vdir, LinksOtherUsersPlantedAtNamesKovMakesAreNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    temp_dir dir;
    const std::string shared = dir.file("shared"), folder = shared + "/contacts", book = shared + "/book.dat";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    write_file(book, "  1  48  96  31   4  14@Ann @Young @ @ @ @ @ @ @ @");
    address_store s;
    s.append_entry(make_entry("Young", "Ann"));
    const std::string uid = uids_of(s)[0];
    const std::string victim_card = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + uid + "\r\nFN:Someone Else\r\nEND:VCARD\r\n";
    write_file(dir.file("victim.vcf"), victim_card);
    write_file(dir.file("victim"), "precious");
    const std::string card = folder + "/" + card_file_name(uid);
    for (const auto& [name, target] : {std::pair{side_file_name(book), dir.file("victim")}, std::pair{card, dir.file("victim.vcf")}}) {
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
        ASSERT_EQ(::lchown(name.c_str(), 65533, 65533), 0);
    }
    command_result r = command({"--export", "vdir", folder, book});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("it is a symbolic link another user made"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.file("victim.vcf")), victim_card);
    // The export goes out; the side file it could not save ends it with status 1.
    r = command({"--export", "vcard", book});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("BEGIN:VCARD"), std::string::npos);
    EXPECT_NE(r.err.find("could not be saved (it is a symbolic link another user made)"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.file("victim")), "precious");
}

}  // namespace

namespace {

// A card from a vCard file goes out as it came (its structured ADR, its EMAIL), with what
// kov changed put in its place; a card without UID or FN gets them.
TEST(CardsKept, AnImportedCardIsExportedWholeWithKovsChangesInPlace) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Young;Ann;;;\r\nEMAIL:ann@example.org\r\n"
                             "ADR;TYPE=work:;;1 Quay;Cork;Munster;T12;Ireland\r\nTEL:0123\r\nEND:VCARD\r\n";
    write_file(dir.file("in.vcf"), card);
    ASSERT_EQ(command({"--import", dir.file("in.vcf"), book}).status, 0);
    std::string out = command({"--export", "vcard", book}).out;
    const std::string uid = out.substr(out.find("UID:") + 4, out.find("\r\n", out.find("UID:")) - out.find("UID:") - 4);
    EXPECT_EQ(out, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + card.substr(26, card.find("END:") - 26) +
                       "FN:Ann Young\r\nEND:VCARD\r\n");
    // The telephone edited in kov: only the TEL's value changes.
    session(book, "{Tab}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F1}0999{Enter}{F2}{Esc}");
    out = command({"--export", "vcard", book}).out;
    EXPECT_EQ(out, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:Young;Ann;;;\r\nEMAIL:ann@example.org\r\n"
                   "ADR;TYPE=work:;;1 Quay;Cork;Munster;T12;Ireland\r\nTEL:0999\r\nFN:Ann Young\r\nEND:VCARD\r\n");
}

}  // namespace

namespace {

// The sync with a folder, each side against its own state at the last sync.
struct sync_rig {
    temp_dir dir;
    std::string folder = dir.file("contacts"), book = dir.file("book.dat");
    sync_rig() { std::filesystem::create_directory(folder); }
    command_result import() { return command({"--import", folder, book}); }
    command_result export_() { return command({"--export", "vdir", folder, book}); }
    std::string card(const std::string& name) { return read_file(folder + "/" + name); }
};

std::string card_of(const std::string& uid, const std::string& name, const std::string& tel) {
    const std::string last = name.substr(name.find(' ') + 1), first = name.substr(0, name.find(' '));
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" + name +
           "\r\nEMAIL:" + uid + "@example.org\r\nADR;TYPE=home:;;1 Quay;Cork;;T12;Ireland\r\nTEL;TYPE=cell:" + tel +
           "\r\nEND:VCARD\r\n";
}

// A phone file's people (cards without UID) reach an empty folder, every one of them, and
// a second empty folder as well; a typed entry goes along.
TEST(VdirSync, EveryEntryReachesAnEmptyFolder) {
    sync_rig r;
    std::string phone;
    for (int i = 0; i < 12; ++i)
        phone += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + std::to_string(i) + ";Ann;;;\r\nFN:Ann Person" +
                 std::to_string(i) + "\r\nTEL;TYPE=cell:0123 " + std::to_string(i) + "\r\nNOTE:kept\r\nEND:VCARD\r\n";
    write_file(r.dir.file("phone.vcf"), phone);
    ASSERT_EQ(command({"--import", r.dir.file("phone.vcf"), r.book}).status, 0);
    session(r.book, "{Ins}Typed{Enter}Tom{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}");
    EXPECT_EQ(r.export_().out, "13 written, 0 removed\n");
    EXPECT_EQ(files_in(r.folder).size(), 13u);
    for (const std::string& name : files_in(r.folder)) {
        const std::string c = r.card(name);
        EXPECT_NE(c.find("\r\nUID:"), std::string::npos) << c;
        EXPECT_TRUE(name == card_file_name(c.substr(c.find("UID:") + 4, c.find("\r\n", c.find("UID:")) - c.find("UID:") - 4)));
        if (c.find("Typed") == std::string::npos) {
            EXPECT_NE(c.find("\r\nNOTE:kept\r\n"), std::string::npos) << c;
        }
    }
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    // The folder read back gives nobody new and changes nothing.
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    const std::string other = r.dir.file("other");
    std::filesystem::create_directory(other);
    EXPECT_EQ(command({"--export", "vdir", other, r.book}).out,
              "kov has not synced with this folder before (the last sync was with another): nobody is taken as "
              "deleted there\n13 written, 0 removed\n");
    // The first folder's state is its own: it is as the book.
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
}

// A phone's 2.1 card goes into the folder as vCard 3.0, its quoted-printable values decoded.
TEST(VdirSync, APhonesCardGoesInAsVersion3) {
    sync_rig r;
    write_file(r.dir.file("phone.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
                                        "M=C3=BCller;Ann;;;\r\nTEL;CELL;PREF:0123\r\nNOTE;ENCODING=QUOTED-PRINTABLE:"
                                        "one=0D=0Atwo\r\nEND:VCARD\r\n");
    ASSERT_EQ(command({"--import", r.dir.file("phone.vcf"), r.book}).status, 0);
    EXPECT_EQ(r.export_().out, "1 written, 0 removed\n");
    const std::string card = r.card(files_in(r.folder).at(0));
    for (const char* line : {"\r\nVERSION:3.0\r\n", "\r\nN:M\xC3\xBCller;Ann;;;\r\n", "\r\nTEL;TYPE=CELL,PREF:0123\r\n",
                             "\r\nNOTE:one\\ntwo\r\n"})
        EXPECT_NE(card.find(line), std::string::npos) << line << " in " << card;
    EXPECT_EQ(card.find("QUOTED-PRINTABLE"), std::string::npos) << card;
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
}

// Deletes in kov reach the folder, and the person does not come back unasked.
TEST(VdirSync, ADeleteInKovReachesTheFolderAndNobodyComesBack) {
    sync_rig r;
    write_file(r.folder + "/ann.vcf", card_of("ann-1", "Ann Young", "1"));
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "2"));
    write_file(r.folder + "/cy.vcf", card_of("cy-3", "Cy Cole", "3"));
    ASSERT_EQ(r.import().out, "3 added, 0 shortened, 0 left out\n");
    // Brown, Cole, Young: Brown and Young deleted in kov.
    session(r.book, "{Del}{Down}{Del}{Esc}");
    // An import before the export does not bring them back.
    EXPECT_EQ(r.import().out, "ann.vcf (Ann Young): deleted in kov since the last sync: not added again\n"
                              "bob.vcf (Bob Brown): deleted in kov since the last sync: not added again\n"
                              "0 added, 0 shortened, 2 left out\n");
    // Bob's card changed in the folder meanwhile: it stays, and the report names it.
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "22"));
    EXPECT_EQ(r.export_().out, "bob.vcf (Bob Brown): deleted in kov, but changed in the folder since the last sync: "
                               "left there, and the next import adds it again\n0 written, 1 removed\n");
    EXPECT_EQ(files_in(r.folder), (std::vector<std::string>{"bob.vcf", "cy.vcf"}));
    EXPECT_EQ(r.import().out, "bob.vcf (Bob Brown): deleted in kov, but changed in the folder since the last sync: "
                              "added again\n1 added, 0 shortened, 0 left out\n");
    // Ann's card is gone; the folder is as the book: nothing more happens.
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    // A sync brings her card back as it was (the server kept it): she stays deleted.
    write_file(r.folder + "/ann.vcf", card_of("ann-1", "Ann Young", "1"));
    EXPECT_EQ(r.import().out, "ann.vcf (Ann Young): deleted in kov since the last sync: not added again\n"
                              "0 added, 0 shortened, 1 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 1 removed\n");
    // So does a file of her card without its UID, by the fields it gives.
    std::string phone = card_of("", "Ann Young", "1");
    phone.erase(phone.find("UID:"), 6);
    write_file(r.dir.file("phone.vcf"), phone);
    EXPECT_EQ(command({"--import", r.dir.file("phone.vcf"), r.book}).out,
              "card 1 (Ann Young): deleted in kov since the last sync: not added again\n0 added, 0 shortened, 1 left out\n");
}

// A card deleted in the folder deletes its entry when kov did not change it since; one
// changed in kov stays and goes out again. A folder without any of the last sync's cards
// deletes nothing.
TEST(VdirSync, ADeleteInTheFolderReachesTheBook) {
    sync_rig r;
    write_file(r.folder + "/ann.vcf", card_of("ann-1", "Ann Young", "1"));
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "2"));
    write_file(r.folder + "/cy.vcf", card_of("cy-3", "Cy Cole", "3"));
    ASSERT_EQ(r.import().out, "3 added, 0 shortened, 0 left out\n");
    const std::string cy = r.card("cy.vcf");
    // Another folder, or one not mounted: nobody is deleted.
    const std::string elsewhere = r.dir.file("elsewhere");
    std::filesystem::create_directory(elsewhere);
    write_file(elsewhere + "/dan.vcf", card_of("dan-4", "Dan Dale", "4"));
    EXPECT_EQ(command({"--import", elsewhere, r.book}).out,
              "kov has not synced with this folder before (the last sync was with another): nobody is taken as "
              "deleted there\n1 added, 0 shortened, 0 left out\n");
    // The folder emptied (not mounted, say): nobody is deleted either.
    std::filesystem::remove(elsewhere + "/dan.vcf");
    write_file(elsewhere + "/new.vcf", card_of("eve-5", "Eve Eden", "5"));
    EXPECT_EQ(command({"--import", elsewhere, r.book}).out,
              "the folder holds none of the cards of the last sync (it is empty, not mounted or another folder): "
              "nobody is taken as deleted there\n1 added, 0 shortened, 0 left out\n");
    session(r.book, "{Down}{Down}{Down}{Del}{Esc}");  // Eden goes again (Brown, Cole, Dale, Eden, Young)
    session(r.book, "{Down}{Down}{Del}{Esc}");  // Dale goes again (Brown, Cole, Dale, Young)
    // Bob's telephone is changed in kov; then both cards are deleted in the folder.
    session(r.book, "{Tab}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F1}0999{Enter}{F2}{Esc}");
    std::filesystem::remove(r.folder + "/ann.vcf");
    std::filesystem::remove(r.folder + "/bob.vcf");
    EXPECT_EQ(r.export_().out, "Bob Brown: deleted in the folder since the last sync, changed in kov since: written "
                               "again\nAnn Young: deleted in the folder since the last sync: not written again (the "
                               "next import deletes it from the book)\n1 written, 0 removed\n");
    EXPECT_NE(r.card(card_file_name("bob-2")).find("\r\nEMAIL:bob-2@example.org\r\n"), std::string::npos);
    EXPECT_EQ(r.import().out, "Ann Young: deleted in the folder since the last sync: deleted from the book\n"
                              "0 added, 0 shortened, 0 left out, 1 deleted\n");
    EXPECT_EQ(read_file(r.book).substr(0, 3), "  2");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    // The same with the import first: the entry changed in kov stays, and the export writes it.
    std::filesystem::remove(r.folder + "/" + card_file_name("bob-2"));
    session(r.book, "{Tab}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F1}0888{Enter}{F2}{Esc}");
    EXPECT_EQ(r.import().out, "Bob Brown: deleted in the folder since the last sync, changed in kov since: kept, and "
                              "the next export writes it again\n0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "1 written, 0 removed\n");
    EXPECT_NE(r.card(card_file_name("bob-2")).find("0888"), std::string::npos);
    EXPECT_EQ(r.card("cy.vcf"), cy);
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
}

// A card of the same UID from a file changes the entry; the export takes the change into
// the folder's card, whose state it then is.
TEST(VdirSync, AFilesChangeReachesTheFolder) {
    sync_rig r;
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "2"));
    ASSERT_EQ(r.import().out, "1 added, 0 shortened, 0 left out\n");
    write_file(r.dir.file("bob.vcf"), card_of("bob-2", "Bob Brown", "0555"));
    EXPECT_EQ(command({"--import", r.dir.file("bob.vcf"), r.book}).out,
              "card 1 (Bob Brown): updated from the card of the same UID\n0 added, 0 shortened, 0 left out, 1 updated\n");
    EXPECT_EQ(r.export_().out, "1 written, 0 removed\n");
    EXPECT_NE(r.card("bob.vcf").find("0555"), std::string::npos) << r.card("bob.vcf");
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
}

// Each side is compared with its own state: a book whose kov spelt a name otherwise than
// today's reading of the card (Muller for M\xC3\xBCller) keeps its spelling, and the card its own,
// when the card changes elsewhere.
TEST(VdirSync, AChangeInHowKovSpellsACardChangesNeitherSide) {
    sync_rig r;
    std::string card = card_of("ann-1", "Ann M\xC3\xBCller", "1");
    write_file(r.folder + "/ann.vcf", card);
    ASSERT_EQ(r.import().out, "1 added, 0 shortened, 0 left out\n");
    for (const std::string& file : {r.book, side_file_name(r.book)}) {
        std::string bytes = read_file(file);
        ASSERT_NE(bytes.find("M\x81ller"), std::string::npos) << file;
        for (size_t at; (at = bytes.find("M\x81ller")) != std::string::npos;) bytes.replace(at, 6, "Muller");
        write_file(file, bytes);
    }
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    card.replace(card.find("TEL;TYPE=cell:1"), 15, "TEL;TYPE=cell:9");
    write_file(r.folder + "/ann.vcf", card);
    EXPECT_EQ(r.import().out, "ann.vcf (Ann M\xC3\xBCller): updated from the card of the same UID\n"
                              "0 added, 0 shortened, 0 left out, 1 updated\n");
    EXPECT_NE(read_file(r.book).find("@Ann @Muller @1 Quay @Cork @Ireland @ @9 @"), std::string::npos) << read_file(r.book);
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    EXPECT_EQ(r.card("ann.vcf"), card);
}

// A change on each side meets in one cycle: each field takes the side that changed it; a
// field both changed differently keeps kov's, said once.
TEST(VdirSync, BothSidesConverge) {
    sync_rig r;
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "2"));
    ASSERT_EQ(r.import().out, "1 added, 0 shortened, 0 left out\n");
    session(r.book, "{Tab}{F1}Browne{Enter}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{Esc}");  // kov: the last name
    write_file(r.folder + "/bob.vcf", card_of("bob-2", "Bob Brown", "0777"));       // the folder: the telephone
    EXPECT_EQ(r.import().out, "bob.vcf (Bob Brown): updated from the card of the same UID\n"
                              "0 added, 0 shortened, 0 left out, 1 updated\n");
    EXPECT_NE(read_file(r.book).find("@Bob @Browne @1 Quay @Cork @Ireland @ @0777 @"), std::string::npos)
        << read_file(r.book);
    EXPECT_EQ(r.export_().out, "1 written, 0 removed\n");
    const std::string out = r.card("bob.vcf");
    EXPECT_NE(out.find("\r\nN:Browne;Bob;;;\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nTEL;TYPE=cell:0777\r\n"), std::string::npos) << out;
    for (int quiet = 0; quiet < 3; ++quiet) {
        EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
        EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
    }
    EXPECT_EQ(r.card("bob.vcf"), out);
    // Both change the telephone: kov's stays, and the report says so once.
    session(r.book, "{Tab}{F2}{F2}{F2}{F2}{F2}{F2}{F2}{F1}0111{Enter}{F2}{Esc}");
    std::string theirs = out;
    theirs.replace(theirs.find("TEL;TYPE=cell:0777"), 18, "TEL;TYPE=cell:0222");
    write_file(r.folder + "/bob.vcf", theirs);
    EXPECT_EQ(r.import().out, "bob.vcf (Bob Browne): changed in kov and in the card: kov's kept for the telephone "
                              "number\n0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "1 written, 0 removed\n");
    EXPECT_NE(r.card("bob.vcf").find("0111"), std::string::npos);
    EXPECT_EQ(r.import().out, "0 added, 0 shortened, 0 left out\n");
    EXPECT_EQ(r.export_().out, "0 written, 0 removed\n");
}

}  // namespace
