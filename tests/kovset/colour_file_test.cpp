// kovset's own reader and writer of the data file.
#include <gtest/gtest.h>

#include "kovset/colour_file.h"

using namespace kovset;

namespace {

const std::string smith = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
const std::string jones = "Ms. A. @Jones @3 Low Road @ @ @ @ @Dear Ann @AB1 2CD @";

}  // namespace

TEST(ColourFile, ReadsAndWritesBackByteForByte) {
    const std::string bytes = "  2  48  96  31   4  14@" + smith + jones;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(file.entry_count, 2);
    EXPECT_EQ(file.colours, (std::array<int16_t, 5>{48, 96, 31, 4, 14}));
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[0].fields[1], "Smith ");
    EXPECT_EQ(file.entries[0].fields[7], "Dear John ");
    EXPECT_EQ(file.entries[0].fields[8], "NT1 2AB ");
    EXPECT_EQ(write_colour_file(file), bytes);
}

TEST(ColourFile, HeaderSpacingIsFreeAndWrittenBackNormal) {
    struct spacing_case {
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
    for (size_t capacity : field_capacity) entry += std::string(capacity - 1, 'x') + "@";
    entry[0] = '\n';
    const std::string bytes = "  1 112 112 112   7  15@" + entry;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(file.entries[0].fields[0].size(), 18u);
    EXPECT_EQ(file.entries[0].fields[8].size(), 12u);
    EXPECT_EQ(write_colour_file(file), bytes);
}

TEST(ColourFile, WhiteSpaceAfterTheLastEntryIsNotKept) {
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
    EXPECT_TRUE(file.entries.empty());
    EXPECT_EQ(read_colour_file("", file).status, read_status::empty);
}

TEST(ColourFile, DamagedFilesAreRefusedWithTheirFault) {
    const std::string header = "  1  48  96  31   4  14@";
    std::string long_last = "Mr. @" + std::string(21, 'L') + "@" + smith.substr(smith.find("12 High"));
    struct damage_case {
        std::string bytes;
        read_status status;
        std::string fault;
    } cases[] = {
        {"   \n", read_status::bad_header, "the header is not six numbers"},
        {"  1  48  96  31   4@", read_status::bad_header, "the header is not six numbers"},
        {"  1  48  x6  31   4  14@", read_status::bad_header, "the header is not six numbers"},
        {"  1 1000  96  31   4  14@" + smith, read_status::bad_header, "the header does not end with @"},
        {"  1  48  96  31   4  14 @" + smith, read_status::bad_header, "the header does not end with @"},
        {"  1  48  96  31   4  14", read_status::bad_header, "the header does not end with @"},
        {"251  48  96  31   4  14@", read_status::bad_count, "the header counts 251 entries (at most 250)"},
        {" -1  48  96  31   4  14@", read_status::bad_count, "the header counts -1 entries (at most 250)"},
        {"  2  48  96  31   4  14@" + smith, read_status::short_file, "the file ends after 1 of 2 entries"},
        {header + smith.substr(0, 30), read_status::short_file, "the file ends inside entry 1, address line 1"},
        {header + "Mr. J. @Smith @", read_status::short_file, "the file ends inside entry 1, address line 1"},
        {header + "Mr. @@" + smith.substr(14), read_status::empty_field, "entry 1, last name is empty"},
        {header + long_last, read_status::long_field, "entry 1, last name is longer than 20 characters"},
        {"  0  48  96  31   4  14@" + smith + smith, read_status::extra_text,
         "the header counts 0 entries but the file holds 2"},
        {header + smith + smith + "\r\n", read_status::extra_text, "the header counts 1 entries but the file holds 2"},
        {header + smith + "x", read_status::extra_text, "the header counts 1 entries but more text follows them"},
        {header + smith + "\r\n\x1a" + std::string(1, '\0'), read_status::extra_text,
         "the header counts 1 entries but more text follows them"},
    };
    for (const auto& c : cases) {
        colour_file file;
        read_result r = read_colour_file(c.bytes, file);
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.fault, c.fault) << c.bytes;
    }
}

TEST(ColourFile, TheTableHoldsTwoHundredAndFiftyEntries) {
    std::string bytes = "250  48  96  31   4  14@";
    for (int i = 0; i < 250; ++i) bytes += smith;
    colour_file file;
    ASSERT_EQ(read_colour_file(bytes, file).status, read_status::ok);
    EXPECT_EQ(file.entries.size(), 250u);
    EXPECT_EQ(write_colour_file(file), bytes);
}
