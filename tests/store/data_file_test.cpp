/*
 * Checks that an address book survives the trip from bytes to an address_store and back: a header
 * of six numbers ended by @, then nine fields for each entry, each ended by @. parse_address_file
 * fills the store and format_address_file writes it out again. A good file may be laid out loosely
 * and is written back in the fixed form; a bad one must be refused with a message and a position,
 * and the store left as it was. The last tests do the same through real files.
 */
#include "store/data_file.h"

#include <cstdio>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "support/kov_test.h"

namespace {

// With no `error` given, a failed load fails the test and shows the parser's message. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
std::unique_ptr<address_store> load(const std::string& bytes, std::optional<data_file_error>* error = nullptr) {
    auto store = std::make_unique<address_store>();
    auto result = parse_address_file(bytes, *store);
    if (error) *error = result;
    else EXPECT_FALSE(result) << result->message;
    return store;
}

// An entry with every field filled to its capacity, in characters of the whole code page.
address_entry full_entry(int n) {
    address_entry e;
    for (field_id id : file_field_order) {
        std::string text;
        // Stops one character short of the capacity. The bytes run from 0x80 to 0xFE, so a field
        // never holds @ or a zero byte. `n` shifts the pattern: entry 18 starts at 0x80 + 126 =
        // 0xFE and wraps to 0x80 at the next character.
        for (size_t i = 0; i + 1 < field_capacity(id); ++i) text += char(0x80 + (n * 7 + int(i)) % 0x7F);
        set_field(e, id, text);
    }
    return e;
}

}  // namespace

TEST(DataFile, TheOneEntryExampleLoadsAndWritesBackUnchanged) {
    // 24 bytes of header and 76 of fields; other tests cut the header off with substr(24).
    ASSERT_EQ(one_entry_file.size(), 100u);
    auto store = load(one_entry_file);
    ASSERT_EQ(store->entry_count, 1);
    EXPECT_EQ(store->display_colours, default_display_colours);
    const address_entry& e = store->entry_table[0];
    EXPECT_EQ(e.first_name.str(), "Mr. J. ");
    EXPECT_EQ(e.last_name.str(), "Smith ");
    EXPECT_EQ(e.address_1.str(), "12 High Street ");
    EXPECT_EQ(e.address_2.str(), "Newtown ");
    // An empty address line is stored as one blank, since two @ in a row are an error.
    EXPECT_EQ(e.address_3.str(), " ");
    EXPECT_EQ(e.address_4.str(), " ");
    EXPECT_EQ(e.telephone.str(), "01 234 567 ");
    EXPECT_EQ(e.greeting.str(), "Dear John ");
    EXPECT_EQ(e.postal_code.str(), "NT1 2AB ");
    EXPECT_EQ(format_address_file(*store), one_entry_file);
}

TEST(DataFile, WritesHeaderThenFieldsWithTheGreetingBeforeThePostalCode) {
    address_store store;
    store.display_colours = {112, 7, 255, -5, 999};
    // make_entry takes the last name first, yet the file starts with the first name; the postal
    // code, given before the telephone, is written last.
    store.append_entry(make_entry("Jones", "Ann", "1 Road", "", "", "", "AB1", "555", "Hi"));
    EXPECT_EQ(format_address_file(store), "  1 112   7 255  -5 999@Ann @Jones @1 Road @ @ @ @555 @Hi @AB1 @");
    // The count alone decides what is written: the entry is still in the table but is left out.
    store.entry_count = 0;
    EXPECT_EQ(format_address_file(store), "  0 112   7 255  -5 999@");
}

TEST(DataFile, HeaderWithoutLeadingBlanksLoadsLikeThePaddedOne) {
    auto store = load("1 48 96 31 4 14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @");
    EXPECT_EQ(store->entry_count, 1);
    EXPECT_EQ(format_address_file(*store), one_entry_file);
    // White space of any kind and amount between the numbers, or none where the widths part them.
    auto other = load("\n 0\t\t112\n7 112 7 15@");
    EXPECT_EQ(other->entry_count, 0);
    EXPECT_EQ(other->display_colours, (std::array<int16_t, 5>{112, 7, 112, 7, 15}));
    auto packed = load("  0 48 96 31  4 14@");
    EXPECT_EQ(packed->display_colours, default_display_colours);
    // Each number is at most three characters, a sign included: a longer one goes on
    // into the next number, as the scan of the header reads it.
    auto split = load("0 48 96 31 1004@");
    // 1004 is read as 100 and then 4, which supplies the fifth colour just before the @.
    EXPECT_EQ(split->display_colours, (std::array<int16_t, 5>{48, 96, 31, 100, 4}));
    auto signed_numbers = load("+0 +48 -1234 5 6@");
    // The sign takes one of the three places, so -1234 splits into -12 and 34, and the header
    // still comes to six numbers.
    EXPECT_EQ(signed_numbers->display_colours, (std::array<int16_t, 5>{48, -12, 34, 5, 6}));
}

TEST(DataFile, OnlyAFileOfNoBytesIsAnEmptyBook) {
    address_store store;
    store.display_colours = {1, 2, 3, 4, 5};
    store.entry_count = 3;
    EXPECT_FALSE(parse_address_file("", store));
    EXPECT_EQ(store.entry_count, 0);
    EXPECT_EQ(store.display_colours, default_display_colours);
    // Blanks and line ends alone, of any length, are no book of this program.
    for (std::string bytes : {std::string(" "), std::string("   "), std::string("\r\n"), std::string(5000, ' ') + "\n\n\t"}) {
        address_store other;
        other.entry_count = 3;
        auto error = parse_address_file(bytes, other);
        ASSERT_TRUE(error) << bytes.size();
        EXPECT_EQ(error->message, "the header is not six numbers: the file holds only blanks and line ends");
        EXPECT_EQ(other.entry_count, 3);
    }
    // A header with a count of 0 is an empty book too, but it keeps its own colours, where a file
    // of no bytes gets the default ones.
    auto header_only = load("  0 112 112 112   7  15@");
    EXPECT_EQ(header_only->entry_count, 0);
    EXPECT_EQ(header_only->display_colours, (std::array<int16_t, 5>{112, 112, 112, 7, 15}));
}

TEST(DataFile, LineBreaksAfterTheLastEntryAreIgnoredAndInsideFieldsKept) {
    // Blanks, tabs, line ends and 0x1A (the DOS end-of-file mark) may follow the last @. They are
    // dropped, so the book is written back without them.
    for (std::string tail : {"\r\n\x1a", "   ", "\x1a", "\n\n\n", "\r\n \t\x1a\x1a"}) {
        auto trailing = load(one_entry_file + tail);
        EXPECT_EQ(format_address_file(*trailing), one_entry_file);
    }
    auto header_and_break = load("  0  48  96  31   4  14@\r\n");
    EXPECT_EQ(header_and_break->entry_count, 0);

    std::string with_break = "  1  48  96  31   4  14@Mr. J. @\nSmith @12 High\r\nStreet @Newtown @ @ @01 @Dear @NT1 @";
    auto broken = load(with_break);
    // A line break right after an @ belongs to the next field; after the last entry there is no
    // field left to take it.
    EXPECT_EQ(broken->entry_table[0].last_name.str(), "\nSmith ");
    EXPECT_EQ(broken->entry_table[0].address_1.str(), "12 High\r\nStreet ");
    EXPECT_EQ(format_address_file(*broken), with_break);
}

TEST(DataFile, AFullBookOfFullFieldsRoundTrips) {
    address_store store;
    store.display_colours = {244, 0, 1, 2, 3};
    for (int i = 0; i < MAX_ENTRIES; ++i) store.append_entry(full_entry(i));
    std::string bytes = format_address_file(store);
    EXPECT_EQ(bytes.substr(0, 24), "240 244   0   1   2   3@");
    auto again = load(bytes);
    ASSERT_EQ(again->entry_count, MAX_ENTRIES);
    for (int i = 0; i < MAX_ENTRIES; ++i) ASSERT_EQ(again->entry_table[size_t(i)], store.entry_table[size_t(i)]);
    EXPECT_EQ(format_address_file(*again), bytes);
}

TEST(DataFile, DamagedFilesAreReportedWithWhatAndWhere) {
    const std::string header1 = "  1  48  96  31   4  14@";
    const std::string rest = "Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
    // `entry` and `field` count from 1. Entry 0 means the header, and field 0 an entry as a whole
    // or a count that does not fit the entries.
    struct damage {
        std::string bytes;
        int entry, field;
        std::string message;
    };
    // "Mr. J. Smithsonian " is 19 characters because its closing blank counts, one over the limit
    // of 18. In the header ending in 1400@ the sixth number stops at 140, so the scan meets 0
    // where @ must stand. When entries outnumber the count, the entry named is the first one
    // beyond it; when they fall short, the first one not there. The zero byte case gives its
    // length, 8, or the literal would be cut at the zero.
    const damage cases[] = {
        {header1, 1, 0, "the header gives a count of 1 but no entry follows it"},
        {"  2  48  96  31   4  14@" + one_entry_file.substr(24), 2, 0,
         "the header gives a count of 2 but the file ends after entry 1"},
        {"241  48  96  31   4  14@", 0, 0, "the header gives a count of 241; a book holds 0 to 240"},
        {" -1  48  96  31   4  14@", 0, 0, "the header gives a count of -1; a book holds 0 to 240"},
        {header1 + "Mr. J. Smithsonian @" + rest, 1, 1,
         "entry 1, field 1 (title and first name) is longer than 18 characters"},
        {header1 + "Mr. J. @@12 High Street @Newtown @ @ @01 @Dear @NT1 @", 1, 2,
         "entry 1, field 2 (last name) is empty (two @ in a row)"},
        {header1 + "Mr. J. @Smith @12 High Street @Newtown @ @ @01 @Dear @NT1 2AB", 1, 9,
         "entry 1, field 9 (postal code) is not ended by @"},
        {header1 + "Mr. J. @Smith @12 High Street @", 1, 4, "entry 1, field 4 (address line 2) is missing: the file ends before it"},
        {header1 + "Mr. J. @Smith @12 High Street @Newtown @ @ @01 @Dear John and all the family @NT1 @", 1, 8,
         "entry 1, field 8 (greeting) is longer than 25 characters"},
        {header1 + std::string("Mr.\0J. @", 8) + rest, 1, 1, "entry 1, field 1 (title and first name) holds a zero byte"},
        {"Dear John, this is a letter", 0, 0, "the header is not six numbers: item 1 is not a number"},
        {"  1  48  96  red", 0, 0, "the header is not six numbers: item 4 is not a number"},
        {"  1  48  96", 0, 0, "the file ends inside the header, after 3 of its six numbers"},
        {"  1  48  96  31   4  14 Mr. J. @", 0, 0, "the header is not ended by @ after its six numbers"},
        {"  1  48  96  31   4 1400@", 0, 0, "the header is not ended by @ after its six numbers"},
        // A count below the entries present: the entries beyond it would be lost at the next save.
        {"  0  48  96  31   4  14@" + one_entry_file.substr(24) + one_entry_file.substr(24), 1, 0,
         "the header gives a count of 0 but the file holds 2 entries"},
        {one_entry_file + one_entry_file.substr(24) + "\r\n", 2, 0, "the header gives a count of 1 but the file holds 2 entries"},
        {"  0  48  96  31   4  14@Mr. J. @", 0, 0, "the header gives a count of 0 but text follows it"},
        {one_entry_file + "\r\nP.S. call him", 1, 0, "the header gives a count of 1 but text follows entry 1"},
        {one_entry_file + std::string(1, '\0'), 1, 0, "the header gives a count of 1 but text follows entry 1"},
    };
    for (const damage& d : cases) {
        address_store store;
        // Values that none of the cases holds, so a change made before the error was found shows
        // up below.
        store.display_colours = {1, 2, 3, 4, 5};
        store.entry_count = 7;
        std::optional<data_file_error> error = parse_address_file(d.bytes, store);
        ASSERT_TRUE(error) << d.bytes;
        EXPECT_EQ(error->message, d.message);
        EXPECT_EQ(error->entry, d.entry) << d.message;
        EXPECT_EQ(error->field, d.field) << d.message;
        // A damaged file changes nothing.
        EXPECT_EQ(store.entry_count, 7);
        EXPECT_EQ(store.display_colours, (std::array<int16_t, 5>{1, 2, 3, 4, 5}));
    }
}

TEST(DataFile, RandomBytesNeverLoadHalfway) {
    // The seed is fixed, so a failing round comes back the same on the next run.
    std::mt19937 random(12345);
    const std::string alphabet = "@@@@  0123456789-+\n\rab\x80\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // Odd rounds start with a sound header for two entries, so the random part is read as
        // fields; even rounds leave the header to chance as well. Rounds that divide by 3 draw
        // from all 256 byte values, the others from the alphabet.
        if (round % 2) bytes = "  2  48  96  31   4  14@";
        size_t length = random() % 200;
        for (size_t i = 0; i < length; ++i)
            bytes += round % 3 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        auto store = std::make_unique<address_store>();
        store->entry_count = 5;
        auto error = parse_address_file(bytes, *store);
        if (error) {
            EXPECT_EQ(store->entry_count, 5);
            EXPECT_FALSE(error->message.empty());
            continue;
        }
        // What loads writes back as a file that loads to the same book.
        auto again = load(format_address_file(*store));
        // The books are compared, not the bytes, because white space in the header and after the
        // last entry is not kept.
        ASSERT_EQ(again->entry_count, store->entry_count);
        for (int i = 0; i < store->entry_count; ++i)
            EXPECT_EQ(again->entry_table[size_t(i)], store->entry_table[size_t(i)]);
    }
}

TEST(DataFile, LoadsThroughTheStreamOpenedInAppendUpdateMode) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, one_entry_file);
    // This mode keeps the old contents and sends every write to the end, so the bytes compared
    // after closing show that loading wrote nothing.
    std::FILE* stream = std::fopen(name.c_str(), "a+");
    ASSERT_TRUE(stream);
    address_store store;
    EXPECT_FALSE(load_address_file(stream, store));
    EXPECT_EQ(store.entry_count, 1);
    std::fclose(stream);
    EXPECT_EQ(read_file(name), one_entry_file);
}

TEST(DataFile, WriteReplacesTheFileWithTheBook) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, "old contents that are longer than the new book's bytes ........................................");
    auto store = load(one_entry_file);
    EXPECT_TRUE(write_address_file(name, *store).ok());
    EXPECT_EQ(read_file(name), one_entry_file);
    // A failure says why and leaves the old file alone.
    file_faults faults;
    faults.write = {1, ENOSPC};
    // The book now differs from the file, so the old bytes found below prove that nothing was
    // replaced.
    store->entry_count = 0;
    os_result<void> failure = write_address_file(name, *store, &faults);
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().reason(), "writing: No space left on device");
    EXPECT_EQ(read_file(name), one_entry_file);
}
