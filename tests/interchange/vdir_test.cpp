// A vdir in and out: the cards of a contacts server's folder imported, edited in kov and
// written back with only what kov holds changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "book/startup.h"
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
    EXPECT_NE(now.find("\r\nADR;TYPE=home:;;2 Mill Lane\\nCork\\nIreland;;;T12;\r\nTEL;TYPE=cell:0123\r\n"
                       "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\nX-KOV-ADDRESS-1:2 Mill Lane \r\n"),
              std::string::npos)
        << now;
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

    // Ann deleted in kov: the card kov wrote, unchanged since, goes (a card kov did not
    // write is never removed: it carries no mark of kov's, see below).
    session(book, "{Down}{Del}{Esc}");
    r = command({"--export", "vdir", folder, book});
    EXPECT_EQ(r.out, "0 written, 1 removed\n");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"bob.vcf", "notes.txt"}));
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
