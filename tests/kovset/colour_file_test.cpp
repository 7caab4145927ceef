// kovset's reading and rewriting of the data file: kov's reader, the colours of the header.
#include <gtest/gtest.h>

#include "kovset/colour_file.h"

#include <memory>

#include "store/data_file.h"

using namespace kovset;

namespace {

// Nine fields, each closed by '@', make one entry. The blank before the '@' belongs to the field's
// text, so a field with nothing in it is stored as a single blank. Cases further down cut this
// text by position, as in smith.substr(14), so a change here shifts what they test.
const std::string smith = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
const std::string jones = "Ms. A. @Jones @3 Low Road @ @ @ @ @Dear Ann @AB1 2CD @";

}  // namespace

TEST(ColourFile, ReadsAndWritesBackByteForByte) {
    // The header takes 24 characters: the count in three places, five colours in four places each,
    // and the closing '@' (3 + 5 * 4 + 1). The write-back is compared byte for byte, so the writer
    // has to use exactly these widths.
    const std::string bytes = "  2  48  96  31   4  14@" + smith + jones;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(file.entry_count, 2);
    EXPECT_EQ(file.colours, (std::array<int16_t, 5>{48, 96, 31, 4, 14}));
    ASSERT_TRUE(file.book);
    EXPECT_EQ(field_value(file.book->entry_table[0], field_id::last_name), "Smith ");
    EXPECT_EQ(field_value(file.book->entry_table[0], field_id::greeting), "Dear John ");
    EXPECT_EQ(field_value(file.book->entry_table[0], field_id::postal_code), "NT1 2AB ");
    EXPECT_EQ(write_colour_file(file), bytes);
}

TEST(ColourFile, HeaderSpacingIsFreeAndWrittenBackNormal) {
    struct spacing_case {
        // One set of six numbers in four spellings, with line breaks, tabs and a plus sign among
        // them. The reader takes them as equal, and the writer gives the padded form for each.
        std::string header;
    } cases[] = {{"1 48 96 31 4 14@"}, {"\n1\t48\r\n96   31 4 14@"}, {"  1  48  96  31   4  14@"}, {"+1 48 96 31 4 14@"}};
    for (const auto& c : cases) {
        colour_file file;
        ASSERT_EQ(read_colour_file(c.header + smith, file).status, read_status::ok) << c.header;
        EXPECT_EQ(write_colour_file(file), "  1  48  96  31   4  14@" + smith) << c.header;
    }
}

TEST(ColourFile, FieldsKeepBlanksLineBreaksAndFullCapacity) {
    // Longest texts each field holds; a line break is field text like any other character.
    std::string entry;
    // The longest text is one character under the capacity: the sizes 18 and 12 expected below
    // come from capacities of 19 and 13.
    for (field_id id : file_field_order) entry += std::string(field_capacity(id) - 1, 'x') + "@";
    // The line break replaces a character instead of being added, so the field stays exactly at
    // its limit.
    entry[0] = '\n';
    const std::string bytes = "  1 112 112 112   7  15@" + entry;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(field_value(file.book->entry_table[0], field_id::first_name).size(), 18u);
    EXPECT_EQ(field_value(file.book->entry_table[0], field_id::postal_code).size(), 12u);
    EXPECT_EQ(write_colour_file(file), bytes);
}

TEST(ColourFile, WhiteSpaceAfterTheLastEntryIsNotKept) {
    // "\x1a" is Ctrl-Z, the old DOS mark for the end of a text file. The header is already in its
    // normal form, so the tail is the one thing a rewrite drops.
    for (std::string tail : {"\r\n", "   ", "\x1a", "\r\n\x1a", "\n\n \t\x1a\x1a"}) {
        colour_file file;
        ASSERT_EQ(read_colour_file("  1  48  96  31   4  14@" + smith + tail, file).status, read_status::ok);
        EXPECT_EQ(write_colour_file(file), "  1  48  96  31   4  14@" + smith);
    }
}

TEST(ColourFile, HeaderOnlyAndEmptyFiles) {
    colour_file file;
    ASSERT_EQ(read_colour_file("  0  30  40  50  60  70@", file).status, read_status::ok);
    EXPECT_EQ(file.colours, (std::array<int16_t, 5>{30, 40, 50, 60, 70}));
    EXPECT_EQ(file.entry_count, 0);
    // No bytes at all has a status of its own; a header with a count of 0 is an ordinary, valid
    // book.
    EXPECT_EQ(read_colour_file("", file).status, read_status::empty);
}

TEST(ColourFile, TheFilesKovRefusesAreRefusedWithKovsFault) {
    const std::string header = "  1  48  96  31   4  14@";
    // The rest of smith follows from the address on, so there are still nine fields and the
    // 21-character last name is the one fault.
    std::string long_last = "Mr. @" + std::string(21, 'L') + "@" + smith.substr(smith.find("12 High"));
    std::string nul_in_field = header + smith;
    // Offset 8 in smith is the S of Smith, just after "Mr. J. @". A std::string carries its
    // length, so the NUL travels on as data.
    nul_in_field[header.size() + 8] = '\0';  // in the last name
    std::string over_240 = "241  48  96  31   4  14@";
    // 241 whole entries match the count of 241, which leaves the limit on entries as the reason to
    // refuse.
    for (int i = 0; i < 241; ++i) over_240 += smith;
    const std::string cases[] = {
        "   \n",
        "  1  48  96  31   4@",
        "  1  48  x6  31   4  14@",
        "  1 1000  96  31   4  14@" + smith,
        "  1  48  96  31   4  14 @" + smith,
        "  1  48  96  31   4  14",
        " -1  48  96  31   4  14@",
        over_240,
        "  2  48  96  31   4  14@" + smith,
        header + smith.substr(0, 30),
        header + "Mr. J. @Smith @",
        header + "Mr. @@" + smith.substr(14),
        header + long_last,
        nul_in_field,
        "  0  48  96  31   4  14@" + smith + smith,
        header + smith + smith + "\r\n",
        header + smith + "x",
        header + smith + "\r\n\x1a" + std::string(1, '\0'),
    };
    for (const std::string& bytes : cases) {
        auto book = std::make_unique<address_store>();
        const auto kov = parse_address_file(bytes, *book);
        // The loop has to stop here if kov accepts the bytes, because the fault's message is read
        // below. Taking the expected words from kov's own parser ties the two readers together
        // without copying any text.
        ASSERT_TRUE(kov) << bytes;
        colour_file file;
        read_result r = read_colour_file(bytes, file);
        EXPECT_EQ(r.status, read_status::damaged) << bytes;
        EXPECT_EQ(r.fault, kov->message) << bytes;
    }
}

TEST(ColourFile, ABookOfTwoHundredAndFortyEntriesIsTheLargest) {
    std::string bytes = "240  48  96  31   4  14@";
    for (int i = 0; i < 240; ++i) bytes += smith;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(file.entry_count, 240);
    EXPECT_EQ(write_colour_file(file), bytes);
}

TEST(ColourFile, NewColoursChangeTheHeaderAlone) {
    const std::string bytes = "  2  48  96  31   4  14@" + smith + jones;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    // A negative colour is written in the same four places, as "  -3", so the header keeps its
    // length.
    file.colours = {112, 7, 15, 1, -3};
    EXPECT_EQ(write_colour_file(file), "  2 112   7  15   1  -3@" + smith + jones);
}
