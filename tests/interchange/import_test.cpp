/*
 * Runs the import on small files written into a temporary folder and checks its status, its report
 * text byte for byte and the book on disk afterwards. A rig holds the folder and the book's path;
 * a test may first put a book there, then imports a file and parses the saved book again. People
 * left out or shortened still give status 0, with their lines in out; a run that is refused or
 * fails gives its reason in err, and the tests then compare the book's bytes with those from
 * before. Some tests put a fault, a lock or a missing library in the import's way to see what the
 * user is told.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "interchange/commands.h"
#include "interchange/export.h"
#include "interchange/import.h"
#include "os/book_file.h"
#include "os/icu_latin.h"
#include "os/japanese_reading.h"
#include "samples.h"
#include "store/backups.h"
#include "store/data_file.h"
#include "support/kov_test.h"

namespace {

// The saves of the tests keep the old book beside it, as NAME~.
replace_options saves() { return {true, ""}; }

// The member order matters: book is initialised from dir, so dir has to be declared, and so
// constructed, first. Each rig has its own folder, which keeps one test's book and backups out of
// another's.
struct import_rig {
    temp_dir dir;
    std::string book = dir.file("book.dat");
    // Writes the bytes and returns the path, so a call can stand directly as an argument of
    // run_import. To name a path without creating anything, the tests use dir.file instead.
    std::string file(const std::string& name, const std::string& bytes) const {
        write_file(dir.file(name), bytes);
        return dir.file(name);
    }
    // Goes through the parser of the book format, so a test sees what was really saved. A parse
    // failure is only an EXPECT, so the test carries on; callers therefore assert entry_count
    // before they index entry_table.
    address_store load() const {
        address_store s;
        EXPECT_FALSE(parse_address_file(read_file(book), s));
        return s;
    }
    // A book of n entries "B000 ", "B001 ", ... with the given first name.
    void make_book(int n, const std::string& first = "X") const {
        // Entries are appended in count order, and the zero padding makes that name order too:
        // "B002" comes before "B010". A name equal to one in an imported card needs the same first
        // name as well, which is why the first name can be chosen.
        address_store s;
        for (int i = 0; i < n; ++i) {
            char last[16];
            std::snprintf(last, sizeof last, "B%03d", i);
            s.append_entry(make_entry(last, first));
        }
        // Written straight to the path and not through a save, so making the book leaves no NAME~
        // behind.
        write_file(book, format_address_file(s));
    }
};

// A vCard file of n people "P000", "P001", ...
std::string cards(int n) {
    // The cards have no UID, so none is taken for another by its UID. Their names sort after all
    // the "B..." names of make_book, so in a sorted book the people added stand at the end.
    std::string out;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d", i);
        out += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:") + name + ";Ann;;;\r\nEND:VCARD\r\n";
    }
    return out;
}

TEST(Import, ReportsEachPersonChangedAndTheSummary) {
    import_rig r;
    const command_result res = run_import(r.file("phone.vcf", phone_vcard_3), r.book, saves());
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    EXPECT_EQ(res.out,
              "card 2 (John Doe@Work): \"@\" dropped from the last name; address line 1 shortened to 37 characters\n"
              "2 added, 1 shortened, 0 left out\n");
    const address_store s = r.load();
    // Stops the test here on a wrong count, since the lines below index the table.
    ASSERT_EQ(s.entry_count, 2);
    // Sorted by name: DoeWork before Lukasiewicz.
    EXPECT_EQ(s.entry_table[0].last_name.str(), "DoeWork ");
    // The last names are compared with the blank that the stored fields end in.
    EXPECT_EQ(s.entry_table[1].last_name.str(), "Lukasiewicz ");
    // There was no book before this import, so the new one starts with the default colours.
    EXPECT_EQ(s.display_colours, default_display_colours);
}

// The book is built out of order, Zander before Dupont, and with colours of its own. After the
// import it has to be sorted, with both entries and the colours unchanged.
TEST(Import, EntriesAlreadyThereStayAndTheSameEntryIsNotAddedTwice) {
    import_rig r;
    address_store before;
    before.display_colours = {112, 112, 112, 7, 15};
    before.append_entry(make_entry("Zander", "Mr. Z.", "1 Road"));
    // The entry's text is in code page 437, where \x87 is the c with cedilla, while the report
    // gives the same name in UTF-8. The CSV row has to be converted before it can be found equal
    // to this entry.
    before.append_entry(make_entry("Dupont", "M. Fran\x87ois", "12 rue de l'\x90glise", "Paris", "Ile-de-France",
                                   "France", "75004", "06 12 34 56 78", "Dear Fran\x87ois"));
    write_file(r.book, format_address_file(before));
    const command_result res = run_import(r.file("google.csv", google_csv), r.book, saves());
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out,
              // A row keeps its parts and e-mails beside the book as a card does.
              "line 2 (M. Fran\xC3\xA7ois Dupont): already in the book: its card is kept with the entry\n"
              "line 5 (Anna Acme @ Home): \"@\" dropped from the last name\n"
              "1 added, 1 shortened, 0 left out, 1 matched to entries already in the book\n");
    const address_store s = r.load();
    ASSERT_EQ(s.entry_count, 3);
    EXPECT_EQ(s.display_colours, before.display_colours);
    // Only the "@" of "Acme @ Home" is dropped, so the blanks on both sides of it stay and stand
    // next to each other.
    EXPECT_EQ(s.entry_table[0].last_name.str(), "Acme  Home ");
    // The indices cross because of the sorting: Dupont was appended second and is now at 1, Zander
    // was appended first and is now at 2.
    EXPECT_EQ(s.entry_table[1], before.entry_table[1]);
    EXPECT_EQ(s.entry_table[2], before.entry_table[0]);
}

// Once the book is full, most people are told left out without their whole conversion:
// each of these gets the line that the full conversion gives, wherever they stand.
TEST(Import, AFullBookTellsEachPersonAsTheWholeConversionDoes) {
    auto card = [](const std::string& lines) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n"; };
    // Each card takes a different way through the import: a match, a near match, a name that
    // conversion empties, nothing to store, a name that needs converting, and two plain ones. The
    // order of the cards fixes the card numbers expected below.
    const std::string tricky = card("N:B005;;;;\r\n")                  // equal to an entry
                               + card("N:B006;Ann;;;\r\n")             // an entry's last name, not equal
                               + card("N:@;;;;\r\n")                   // "@" only: empty after conversion
                               + card("EMAIL:x@example.org\r\n")       // no name or address
                               + card("N:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n")  // not ASCII
                               + card("N:Plain;Pat;;;\r\n") + card("ORG:Acme Ltd\r\n");
    const std::string fillers = cards(5);
    // With five free places, the first order adds cards 2, 5, 6, 7 and 8 and finds the book full
    // from card 9 on. The second order fills the book with cards 1 to 5, so every tricky card
    // meets a full book. There a match is still a match, and "@" still gets its own reason and not
    // "the book is full".
    struct order {
        std::string file, out;
    } orders[] = {
        {tricky + fillers,
         "card 1 (B005): already in the book: its card is kept with the entry\n"
         "card 3 (@): left out: no name or address; \"@\" dropped from the last name\n"
         "card 4: left out: no name or address\n"
         "card 9 (Ann P001): left out: the book is full\n"
         "card 10 (Ann P002): left out: the book is full\n"
         "card 11 (Ann P003): left out: the book is full\n"
         "card 12 (Ann P004): left out: the book is full\n"
         "5 added, 0 shortened, 6 left out: the book is full, 1 matched to entries already in the book\n"},
        {fillers + tricky,
         "card 6 (B005): already in the book: its card is kept with the entry\n"
         "card 7 (Ann B006): left out: the book is full\n"
         "card 8 (@): left out: no name or address; \"@\" dropped from the last name\n"
         "card 9: left out: no name or address\n"
         "card 10 (J\xC3\xBCrgen M\xC3\xBCller): left out: the book is full\n"
         "card 11 (Pat Plain): left out: the book is full\n"
         "card 12 (Acme Ltd): left out: the book is full\n"
         "5 added, 0 shortened, 6 left out: the book is full, 1 matched to entries already in the book\n"},
    };
    for (const order& o : orders) {
        // A fresh rig for each order, or the second import would start from the book the first one
        // filled.
        import_rig r;
        // 235 entries leave 5 of the 240 places. The empty first name makes the entry "B005" equal
        // to the card "N:B005;;;;", while "B006" differs from the card that also has the first
        // name Ann.
        r.make_book(235, "");
        const command_result res = run_import(r.file("people.vcf", o.file), r.book, saves());
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.out, o.out);
        EXPECT_EQ(r.load().entry_count, 240);
    }
}

TEST(Import, StopsAt240AndSaysHowManyWereLeftOut) {
    import_rig r;
    // 236 entries leave room for 4 of the 7 people: P000 to P003 go in at indices 236 to 239, and
    // cards 5 to 7 are left out.
    r.make_book(236);
    const command_result res = run_import(r.file("many.vcf", cards(7)), r.book, saves());
    // A full book is no failure: those who fitted are saved and the rest are named.
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out,
              "card 5 (Ann P004): left out: the book is full\n"
              "card 6 (Ann P005): left out: the book is full\n"
              "card 7 (Ann P006): left out: the book is full\n"
              "4 added, 0 shortened, 3 left out: the book is full\n");
    const address_store s = r.load();
    ASSERT_EQ(s.entry_count, MAX_ENTRIES);
    EXPECT_EQ(s.entry_table[236].last_name.str(), "P000 ");
    EXPECT_EQ(s.entry_table[239].last_name.str(), "P003 ");
}

TEST(Import, AReportOfTensOfThousandsOfLinesGivenInPiecesIsTheWholeReportByteForByte) {
    // Beyond a megabyte the report's blocks wait in a scratch file; the pieces give them back in order.
    import_rig r;
    // The book takes 240 of the 60000 people, so nearly every card gives a line of about 50 bytes
    // and the report passes three million bytes.
    const std::string file = r.file("many.vcf", cards(60000));
    const command_result whole = run_import(file, r.book, saves());
    ASSERT_GT(whole.out.size(), 3000000u);
    ASSERT_FALSE(whole.more_out);
    // Both runs have to start without a book. Against the book just filled, the first 240 people
    // would be met again as entries and the two reports would differ.
    std::filesystem::remove(r.book);
    std::filesystem::remove(r.book + "~");
    // The last argument asks for the report in pieces: out then holds only its beginning, and
    // more_out hands over the rest.
    const command_result pieces = run_import(file, r.book, saves(), nullptr, true);
    EXPECT_EQ(pieces.status, whole.status);
    ASSERT_TRUE(pieces.more_out);
    // The start in out comes first and the pieces are added in the order given; only the two
    // together make the whole report.
    std::string given = pieces.out;
    int calls = 0;
    pieces.more_out([&](std::string_view piece) {
        ++calls;
        given += piece;
        return true;
    });
    // More than one call shows that the rest was not handed over as a single block.
    EXPECT_GT(calls, 1);
    // Compared with == inside EXPECT_TRUE, so that a difference does not print two texts of three
    // megabytes.
    EXPECT_TRUE(given == whole.out);
    EXPECT_EQ(r.load().entry_count, MAX_ENTRIES);
    // An output that takes no more (a full disk, a closed pipe) is given nothing after it refused.
    std::filesystem::remove(r.book);
    std::filesystem::remove(r.book + "~");
    const command_result refused = run_import(file, r.book, saves(), nullptr, true);
    calls = 0;
    // Counts the call and then refuses by returning false; a count of 1 afterwards shows that no
    // second piece was offered.
    refused.more_out([&](std::string_view) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
    // A save that fails gives no report at all, however long it was, as when it is given whole.
    r.make_book(3);
    file_faults faults;
    faults.write = {1, ENOSPC};
    const command_result failed = run_import(file, r.book, saves(), &faults, true);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    // An empty more_out matters as much as the empty out: a caller that prints whatever it is
    // given must not report people as added when the save failed.
    EXPECT_FALSE(failed.more_out);
    EXPECT_NE(failed.err.find("could not be saved"), std::string::npos) << failed.err;
}

// Ann and Bob share the UID u-1, so the first one read wins and the second is left out, although
// the names differ. Cy has a UID of his own and shows that reading goes on after the refusal. The
// report names the earlier card by its number in a file and by its file name in a folder.
TEST(Import, ASecondCardOfOneUidIsNamedAndNotAddedInAFileOrAFolder) {
    const std::string ann = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nN:Alpha;Ann;;;\r\nEND:VCARD\r\n";
    const std::string bob = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nN:Beta;Bob;;;\r\nEND:VCARD\r\n";
    const std::string cy = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-2\r\nN:Gamma;Cy;;;\r\nEND:VCARD\r\n";
    struct shape {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // one file, or the folder's files
        std::string out;
    };
    const std::vector<shape> shapes = {
        {"a file", {{"both.vcf", ann + bob + cy}},
         "card 2 (Bob Beta): left out: its UID is that of card 1\n2 added, 0 shortened, 1 left out\n"},
        {"a vdir", {{"a.vcf", ann}, {"b.vcf", bob}, {"c.vcf", cy}},
         "b.vcf (Bob Beta): left out: its UID is that of a.vcf\n2 added, 0 shortened, 1 left out\n"},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.what);
        import_rig r;
        std::string from;
        // One pair is written as a file and imported by its path; several pairs become the files
        // of a new folder, and the folder's path is imported.
        if (s.files.size() == 1) {
            from = r.file(s.files[0].first, s.files[0].second);
        } else {
            from = r.dir.file("vdir");
            std::filesystem::create_directory(from);
            for (const auto& [name, bytes] : s.files) write_file(from + "/" + name, bytes);
        }
        const command_result res = run_import(from, r.book, saves());
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.out, s.out);
        const address_store book = r.load();
        ASSERT_EQ(book.entry_count, 2);
        EXPECT_EQ(book.entry_table[0].last_name.str(), "Alpha ");
        EXPECT_EQ(book.entry_table[1].last_name.str(), "Gamma ");
        // Read again, the first card's person is met again, and the second is named again.
        const command_result again = run_import(from, r.book, saves());
        // Looks for Bob's line only, since the second report also has to deal with Ann and Cy, who
        // are in the book by now.
        EXPECT_NE(again.out.find("(Bob Beta): left out: its UID is that of"), std::string::npos) << again.out;
        EXPECT_EQ(r.load().entry_count, 2);
    }
}

TEST(Import, PeopleWithoutNameOrAddressAreLeftOut) {
    import_rig r;
    const command_result res = run_import(
        r.file("mail.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@example.com\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ashdown;Ann;;;\r\nEND:VCARD\r\n"),
        r.book, saves());
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, "card 1: left out: no name or address\n1 added, 0 shortened, 1 left out\n");
    // A name of which no letter has a spelling, and nothing else, leaves nothing either; a
    // file of such people says so in one line, and makes no book.
    const std::string other = r.dir.file("other.dat");
    // The row has nothing but a name that converts to nothing, so nobody is left to add. A single
    // line for the whole file takes the place of a line for each person.
    const command_result none = run_import(r.file("none.csv", "Last Name,First Name\r\n\xF0\x9F\x98\x80,\r\n"), other, saves());
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "nobody in the file has a name or a postal address\n0 added, 0 shortened, 1 left out\n");
    // With nothing to store, not even an empty book may appear at the path given.
    EXPECT_FALSE(file_exists(other));
}

TEST(Import, ADamagedBookIsRefusedAndLeftAsItWas) {
    import_rig r;
    const std::string damaged = "  2  48  96  31   4  14@Mr. J. @Smith @";
    write_file(r.book, damaged);
    const command_result res = run_import(r.file("four.vcf", vcard_4), r.book, saves());
    EXPECT_NE(res.status, 0);
    EXPECT_EQ(res.out, "");
    // The first 5 characters are "kov: ", so this compares the prefix and the path; the wording
    // after them is checked on its own below.
    EXPECT_EQ(res.err.substr(0, 5 + r.book.size()), "kov: " + r.book);
    EXPECT_NE(res.err.find("The file is damaged or not an address book; it has been left as it was"),
              std::string::npos);
    EXPECT_EQ(read_file(r.book), damaged);
}

TEST(Import, TheRefusalOfADamagedBookNamesTheNewestWholeCopy) {
    import_rig r;
    const std::string damaged = "  2  48  96  31   4  14@Mr. J. @Smith @";
    write_file(r.book, damaged);
    write_file(r.book + "~", "  0  48  96  31   4  14@");
    // Sets both times of NAME~ far into the past. The copy in the state folder is written
    // afterwards with the present time, so of two whole copies it is clearly the newer and has to
    // be the one named.
    const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (r.book + "~").c_str(), long_ago, 0), 0);
    const std::string state = r.dir.file("state");
    std::filesystem::create_directory(state);
    const std::string copy = backup_name_in(state, r.book);
    write_file(copy, one_entry_file);
    // The second option is the folder of the further copies; the other tests leave it empty and
    // have NAME~ alone.
    const command_result res = run_import(r.file("four.vcf", vcard_4), r.book, {true, state});
    EXPECT_NE(res.status, 0);
    // The expected text is built with the helpers that find and describe a copy, so it would
    // follow a wrong choice made by them. The check of the copy's own path after it settles which
    // copy that must be.
    EXPECT_NE(res.err.find("it has been left as it was; the book as it was before its last save is in " +
                           kept_book_text(*newest_whole_backup(r.book, state)) + "\n"),
              std::string::npos)
        << res.err;
    EXPECT_NE(res.err.find(copy + " (dated "), std::string::npos) << res.err;
    EXPECT_EQ(read_file(r.book), damaged);
    // The export's refusal names it the same way.
    const command_result exported = run_export("csv", r.book, -1, state);
    EXPECT_NE(exported.err.find(copy + " (dated "), std::string::npos) << exported.err;
}

TEST(Import, AFailingSaveLeavesTheBookAsItWas) {
    import_rig r;
    r.make_book(3);
    const std::string before = read_file(r.book);
    file_faults faults;
    // Makes the writing of the save fail as a full disk does. The error's text then has to appear
    // in the message, and the book must keep its old bytes.
    faults.write = {1, ENOSPC};
    const command_result res = run_import(r.file("four.vcf", vcard_4), r.book, saves(), &faults);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(res.err, "kov: " + r.book + " could not be saved (writing: No space left on device); it is as it was\n");
    EXPECT_EQ(read_file(r.book), before);
}

TEST(Import, AFileThatCannotBeReadWholeWritesNothing) {
    import_rig r;
    r.make_book(3);
    const std::string before = read_file(r.book);
    // Two sources that give nobody: a path where no file exists, and the rig's own folder, which
    // holds the book but no cards.
    for (const std::string& file : {r.dir.file("missing.vcf"), r.dir.path.string()}) {
        const command_result res = run_import(file, r.book, saves());
        EXPECT_EQ(res.status, 1);
        // 17 is the length of "kov: cannot read ", so the comparison ends with the path and leaves
        // the reason open.
        EXPECT_EQ(res.err.substr(0, 17 + file.size()), "kov: cannot read " + file);
        EXPECT_NE(res.err.find("nothing was imported"), std::string::npos);
    }
    // The same failure with a book that does not exist yet: the refused import must not create it.
    const command_result res = run_import(r.dir.file("missing.vcf"), r.dir.file("new.dat"), saves());
    EXPECT_EQ(res.status, 1);
    EXPECT_FALSE(file_exists(r.dir.file("new.dat")));
    EXPECT_EQ(read_file(r.book), before);
}

TEST(Import, ACardThatCannotBeReadIsNamedAndTheOthersComeIn) {
    import_rig r;
    const command_result res = run_import(
        r.file("bad.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\nthis is no property\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:Ashdown;Ann;;;\nEND:VCARD\n"),
        r.book, saves());
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, "card 1 (B A): left out: it cannot be read: line 4 is no vCard line (it has no name and \":\")\n"
                       "1 added, 0 shortened, 1 left out\n");
    EXPECT_EQ(r.load().entry_count, 1);
}

TEST(Import, AFileThatIsNotVCardOrCsvIsRefusedWithTheLine) {
    import_rig r;
    const command_result res = run_import(r.file("bad.vcf", std::string("hello\r\r\nworld") + '\0'), r.book, saves());
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.err, "kov: " + r.dir.file("bad.vcf") +
                           ", line 2: a NUL byte: this is no vCard or CSV text; nothing was imported\n");
    EXPECT_FALSE(file_exists(r.book));
}

TEST(Import, AReadOnlyBookIsRefusedAndALongNameTaken) {
    import_rig r;
    r.make_book(1);
    chmod(r.book.c_str(), 0444);
    command_result res = run_import(r.file("four.vcf", vcard_4), r.book, saves());
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.err, "kov: " + r.book + " cannot be opened - may be protected\n");
    // The full screen's 63 characters do not hold on the command line.
    const std::string long_name = r.dir.file(std::string(200, 'x'));
    // Uses the four.vcf written for the first import; dir.file only gives its path.
    res = run_import(r.dir.file("four.vcf"), long_name, saves());
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_TRUE(file_exists(long_name));
}

TEST(Import, TheBookAsItWasIsKeptAsNameTilde) {
    import_rig r;
    r.make_book(3);
    const std::string before = read_file(r.book);
    EXPECT_EQ(run_import(r.file("four.vcf", vcard_4), r.book, saves()).status, 0);
    EXPECT_EQ(read_file(r.book + "~"), before);
    EXPECT_EQ(r.load().entry_count, 4);
}

TEST(Import, ABookOpenInAnotherSessionIsRefused) {
    import_rig r;
    r.make_book(3);
    const std::string before = read_file(r.book);
    // The stream stays open during the import and is closed only after it. Both opens happen in
    // this one process, so the book has to count as in use between two opens of the same process
    // too.
    os_result<opened_book> other = open_book(r.book);  // as a full-screen session holds it
    ASSERT_TRUE(other.ok());
    const command_result res = run_import(r.file("four.vcf", vcard_4), r.book, saves());
    std::fclose(other->stream);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.err, "kov: " + r.book + " is in use - it is open in another session; it has been left as it was\n");
    EXPECT_EQ(read_file(r.book), before);
    // The refusal comes before anything is written, so there is no backup either.
    EXPECT_FALSE(file_exists(r.book + "~"));
}

TEST(Import, ABookThatIsNoFileIsRefused) {
    import_rig r;
    const std::string fifo = r.dir.file("pipe.dat");
    // Opening a pipe that has no other end can wait for ever, so the import must see that this is
    // no regular file and refuse; a wait would show as a test that never ends.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const command_result res = run_import(r.file("four.vcf", vcard_4), fifo, saves());
    EXPECT_EQ(res.status, 1);
    // 36 is the length of " cannot be opened - may be protected"; whatever follows it in the
    // message is left open.
    EXPECT_EQ(res.err.substr(0, 5 + fifo.size() + 36), "kov: " + fifo + " cannot be opened - may be protected");
}

TEST(Import, CommandLineArguments) {
    // An empty result means the arguments are no import or export, as with a book's name alone,
    // and the caller can go on with them. A command that is recognised but wrongly used gives a
    // result with status 2, unlike the 1 of an import that failed.
    EXPECT_FALSE(interchange_command({}, {}));
    EXPECT_FALSE(interchange_command({"book.dat"}, {}));
    auto usage = interchange_command({"--import", "only-one"}, {});
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->status, 2);
    EXPECT_EQ(usage->err, "kov: usage: kov --import FILE|DIR BOOK\n");
    usage = interchange_command({"--export", "ldif", "book.dat"}, {});
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->status, 2);
    EXPECT_EQ(usage->err, "kov: --export takes vcard, csv or contacts-csv, not \"ldif\"\n");
}

}  // namespace

namespace {

TEST(Import, WithoutIcuANameOfAnotherScriptKeepsItsCodePageLettersAndTheReportSaysSo) {
    import_rig r;
    // A library name that cannot be loaded stands in for a system without ICU. The second call
    // comes right after the import and before the checks, so only the import runs with this name.
    use_icu_library_for_tests("libkov-no-such-icu.so");
    const command_result res = run_import(
        r.file("greek.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xCE\xA3\xCE\xB1\xCE\xB2\xCE\xB2\xCE\xB1\xCF\x82;;;;\r\n"
                            "ADR:;;1 Odos;Patra;;26221;\r\nEND:VCARD\r\n"),
        r.book, saves());
    use_icu_library_for_tests("");
    EXPECT_EQ(res.status, 0);
    // Takes the report's first line with its line end, so the notice has to come before the lines
    // about people. Without any line end, npos + 1 is 0 and the empty text fails the comparison.
    EXPECT_EQ(res.out.substr(0, res.out.find('\n') + 1),
              "ICU is not installed (libicu72 on Debian): names in other scripts kept only the letters code page 437 "
              "has\n");
    // Six letters come down to three: the betas and the final sigma are dropped, and the usual
    // blank ends the field.
    EXPECT_EQ(r.load().entry_table[0].last_name.str(), "\xE4\xE0\xE0 ");  // the sigma and alphas code page 437 has
}

TEST(Import, WithoutMeCabAJapaneseNameIsReadByChineseReadingsAndTheReportSaysSo) {
    // Needs the real ICU, since the Chinese and Korean readings expected below come from it once
    // MeCab is missing.
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    import_rig r;
    // LC_ALL and LC_MESSAGES both take precedence over LANG, so they have to go before LANG can
    // decide the language.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);  // the country in English
    use_mecab_library_for_tests("libkov-no-such-mecab.so");
    // 鈴木 花子 of 東京都, 日本; and 김 민준 by the full name alone, family name first.
    const command_result res = run_import(
        r.file("japan.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xE9\x88\xB4\xE6\x9C\xA8;\xE8\x8A\xB1\xE5\xAD\x90;;;\r\n"
                            "ADR:;;;\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD;;100-0001;\xE6\x97\xA5\xE6\x9C\xAC\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xEA\xB9\x80 \xEB\xAF\xBC\xEC\xA4\x80\r\nEND:VCARD\r\n"),
        r.book, saves());
    use_mecab_library_for_tests("");
    EXPECT_EQ(res.status, 0);
    EXPECT_NE(res.out.find("MeCab is not installed (libmecab2 and mecab-ipadic-utf8 on Debian): Japanese kanji read by "
                           "their Chinese readings\n"),
              std::string::npos)
        << res.out;
    const address_store book = r.load();
    ASSERT_EQ(book.entry_count, 2);
    // The Korean card is second in the file but sorts first. It has only an FN, so its first word
    // has to be taken as the family name.
    EXPECT_EQ(book.entry_table[0].last_name.str(), "Kim ");
    EXPECT_EQ(book.entry_table[0].first_name.str(), "Min-jun ");
    // Lingmu is the Chinese reading of characters that a Japanese reader would read as Suzuki,
    // which is just what the notice warns of.
    EXPECT_EQ(book.entry_table[1].last_name.str(), "Lingmu ");
    EXPECT_EQ(book.entry_table[1].address_2.str(), "Japan ");
}

}  // namespace
