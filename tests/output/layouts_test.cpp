/*
 * Checks the exact characters that the print layouts append to a string: quick print, labels in
 * one column, label sheets, two-column pages and the telephone directory. The tests build entries
 * with the helpers below, call a write function or a label_sheet, and compare the result with text
 * put together from ends(), pad() and numbered_label(). Lines end in "\r\n" and a form feed ends a
 * page, so counting the two checks the paging. The expected strings also show that make_entry
 * stores a field with a closing blank, which is why a blank stands before the line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/layouts.h"
#include "support/kov_test.h"

namespace {

std::string ends(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n";
    return out;
}

// Counts matches that do not overlap, since the search resumes after the whole match. The text
// looked for must not be empty: the step forward would be zero and the loop would not end.
int count_of(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

address_entry full_entry() {
    return make_entry("Smith", "Anna", "1 High St", "Townsville", "Berks", "Kent", "AB1 2CD", "555 1234", "Dear Anna");
}
// The fields not given come out as a single blank, not as empty text; the quick print and label
// tests depend on that difference.
address_entry bare_entry() { return make_entry("Lee", "Bo", "2 Low Rd"); }

std::vector<address_entry> numbered(int n) {
    std::vector<address_entry> out;
    for (int i = 0; i < n; ++i) out.push_back(make_entry("Name" + std::to_string(i), "F", "A1", "A2", "A3", "", "P" + std::to_string(i), "T"));
    return out;
}

// The five lines of a numbered entry's label.
std::string numbered_label(int i, long indent = 0) {
    std::string n(size_t(indent), ' ');
    return n + "F Name" + std::to_string(i) + " \r\n" + n + "A1 \r\n" + n + "A2 \r\n" + n + "A3 \r\n" + n + "P" +
           std::to_string(i) + " \r\n";
}

TEST(QuickPrintLayout, FullEntryAndSingleBlankFields) {
    std::string out;
    // The result is the number of lines written: seven printed lines and two blank ones make 9.
    EXPECT_EQ(write_quick_print(out, full_entry()), 9);
    EXPECT_EQ(out,
              "      Anna Smith \r\n      1 High St \r\n      Townsville \r\n      Berks \r\n      Kent \r\n"
              "      AB1 2CD \r\n      555 1234 \r\n\r\n\r\n");
    out.clear();
    EXPECT_EQ(write_quick_print(out, bare_entry()), 9);
    EXPECT_EQ(out, "      Bo Lee \r\n      2 Low Rd \r\n       \r\n       \r\n       \r\n       \r\n       \r\n\r\n\r\n");
}

TEST(QuickPrintLayout, EmptyOptionalFieldsAreLeftOut) {
    address_entry e = bare_entry();
    e.address_3.assign("");
    e.telephone.assign("");
    std::string out;
    EXPECT_EQ(write_quick_print(out, e), 7);
    EXPECT_EQ(out, "      Bo Lee \r\n      2 Low Rd \r\n       \r\n       \r\n       \r\n\r\n\r\n");
}

TEST(LabelLayout, FourthAddressLineEmptyAndNot) {
    std::string out;
    write_label(out, full_entry(), 0);
    EXPECT_EQ(out, "Anna Smith \r\n1 High St \r\nTownsville \r\nBerks \r\nKent   AB1 2CD \r\n");
    out.clear();
    write_label(out, bare_entry(), 3);
    // With a blank fourth address line the fifth line is just the indent and the postal code, here
    // 3 + 1 blanks.
    EXPECT_EQ(out, "   Bo Lee \r\n   2 Low Rd \r\n    \r\n    \r\n    \r\n");
    out.clear();
    write_label(out, bare_entry(), -4);  // no indent for a negative number
    EXPECT_EQ(out.substr(0, 8), "Bo Lee \r");
}

TEST(LabelLayout, PercentSignsAreCharacters) {
    std::string out;
    write_label(out, make_entry("100%", "%s%d", "%n"), 0);
    EXPECT_EQ(out.substr(0, 17), "%s%d 100% \r\n%n \r\n");
}

TEST(LabelRun, TenDotMatrixLabels) {
    auto entries = numbered(10);
    std::string out;
    write_label_run(out, entries, 0, 0, nullptr);
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += numbered_label(i) + ends(4);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(count_of(out, "\r\n"), 90);
    EXPECT_EQ(out.find('\f'), std::string::npos);
}

TEST(LabelRun, LaserSheetsOfSevenAndEight) {
    for (int n : {7, 8}) {
        auto entries = numbered(n);
        std::string out;
        write_label_run(out, entries, 21, 1, nullptr);
        std::string expected;
        for (int i = 0; i < n; ++i) expected += numbered_label(i, 21) + (i == 6 ? "\f" : ends(4));
        // The run adds a closing form feed even when the sheet has just been ejected: seven labels
        // end in two form feeds, eight in a gap and one.
        expected += "\f";
        EXPECT_EQ(out, expected) << n << " labels";
    }
}

TEST(LabelRun, FilterThatPassesNothingStillEjectsInSheetMode) {
    auto entries = numbered(3);
    std::string out;
    write_label_run(out, entries, 0, 1, [](const address_entry&) { return false; });
    EXPECT_EQ(out, "\f");
    out.clear();
    write_label_run(out, entries, 0, 0, [](const address_entry& e) { return e.postal_code.view() == "P1 "; });
    EXPECT_EQ(out, numbered_label(1) + ends(4));
}

TEST(LabelSheet, BlankLabelsCountOnTheFirstSheet) {
    // Two blank labels, five marked entries, leading spaces 21: the 5th label is the 7th.
    auto entries = numbered(5);
    label_sheet sheet;
    std::string out;
    sheet.blank_label(out);
    sheet.blank_label(out);
    // A blank label is as tall as a printed one, five lines plus the gap of four, so two make 18.
    EXPECT_EQ(out, ends(18));
    // Blank labels are counted even before sheet mode is switched on: 2 + 5 = 7, so the fifth
    // printed label ejects the sheet.
    sheet.sheet_mode = 1;
    for (int i = 0; i < 5; ++i) {
        write_label(out, entries[size_t(i)], 21);
        sheet.end_label(out);
    }
    sheet.finish_partly_used(out);
    std::string expected = ends(18);
    for (int i = 0; i < 5; ++i) expected += numbered_label(i, 21) + (i == 4 ? "\f" : ends(4));
    EXPECT_EQ(out, expected);  // no closing form feed: the new sheet is empty

    label_sheet partly;
    partly.sheet_mode = 1;
    std::string one;
    write_label(one, entries[0], 0);
    partly.end_label(one);
    partly.finish_partly_used(one);
    EXPECT_EQ(one, numbered_label(0) + ends(4) + "\f");
}

TEST(LabelSheet, MoreBlankLabelsThanASheetStillEjectIt) {
    label_sheet sheet;
    std::string out;
    for (int i = 0; i < 8; ++i) sheet.blank_label(out);
    sheet.sheet_mode = 1;
    write_label(out, numbered(1)[0], 0);
    sheet.end_label(out);
    // Eight blank labels have passed the sheet's seven without a form feed, because sheet mode was
    // still off. The ninth label must eject the sheet at once, so a check for exactly seven would
    // miss it.
    EXPECT_EQ(out, ends(72) + numbered_label(0) + "\f");
}

two_column_settings two_column(column_layout layout, int sheet_mode, int rows, int width = 40, int tabs = 0) {
    two_column_settings s;
    s.two_column_layout = layout;
    s.sheet_mode = sheet_mode;
    s.rows_per_page = rows;
    s.column_width = width;
    s.tab_separated = tabs;
    return s;
}

std::string pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

TEST(TwoColumnLayout, ListOfThreeWithBlanks) {
    std::vector<address_entry> entries = {full_entry(), bare_entry(), make_entry("Ng", "Cy", "3 Mid Way", "", "", "", "ZZ9")};
    std::string out, screen;
    write_two_column(out, two_column(column_layout::list, 0, 7), entries,
                     [&](std::string_view t) { screen += t; });
    std::string expected = ends(2);
    // The left part is filled up to column_width + 1 characters, here 41, before the right part
    // starts.
    expected += pad("Anna Smith ", 41) + "Bo Lee \r\n";
    expected += pad("1 High St ", 41) + "2 Low Rd \r\n";
    expected += pad("Townsville ", 41) + " \r\n";
    expected += pad("Berks ", 41) + " \r\n";
    expected += pad("Kent    AB1 2CD ", 41) + " \r\n";
    // The first of these three line ends finishes the telephone line, which leaves two blank lines
    // between the rows.
    expected += pad("555 1234 ", 41) + " " + ends(3);
    expected += pad("Cy Ng ", 41) + "\r\n" + pad("3 Mid Way ", 41) + "\r\n" + pad(" ", 41) + "\r\n" + pad(" ", 41) +
                "\r\n" + pad("ZZ9 ", 41) + "\r\n" + pad(" ", 41) + ends(3);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(screen, "Printing ..");
}

TEST(TwoColumnLayout, ListOfThreeWithTabs) {
    std::vector<address_entry> entries = {full_entry(), bare_entry(), make_entry("Ng", "Cy", "3 Mid Way", "", "", "", "ZZ9")};
    std::string out;
    write_two_column(out, two_column(column_layout::list, 0, 7, 40, 1), entries, nullptr);
    std::string expected = ends(2);
    // With tabs, a tab stands before each part and nothing is padded. Where the right entry is
    // missing, its tab remains.
    expected += "\tAnna Smith \tBo Lee \r\n\t1 High St \t2 Low Rd \r\n\tTownsville \t \r\n\tBerks \t \r\n";
    expected += "\tKent    AB1 2CD \t \r\n\t555 1234 \t " + ends(3);
    expected += "\tCy Ng \t\r\n\t3 Mid Way \t\r\n\t \t\r\n\t \t\r\n\tZZ9 \t\r\n\t \t" + ends(3);
    EXPECT_EQ(out, expected);
}

TEST(TwoColumnLayout, ListToAPrinterPagesAfterSevenRows) {
    auto entries = numbered(16);
    std::string out, screen;
    write_two_column(out, two_column(column_layout::list, 1, 7), entries, [&](std::string_view t) { screen += t; });
    size_t ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    // The margin gives 2 line ends, the first six rows 8 apiece and the seventh 5, because the
    // form feed replaces its gap: 2 + 48 + 5 = 55, and the unfinished last line makes 56.
    EXPECT_EQ(count_of(out.substr(0, ff), "\r\n") + 1, 56);  // lines before the form feed
    EXPECT_EQ(count_of(out, "\f"), 1);                        // the list writes no closing form feed
    EXPECT_EQ(screen, "Printing .......\n         .");
}

TEST(TwoColumnLayout, FourteenLabelsToAPrinter) {
    auto entries = numbered(14);
    std::string out;
    write_two_column(out, two_column(column_layout::labels_14, 1, 7), entries, nullptr);
    std::string expected = ends(1);
    for (int k = 0; k < 7; ++k) {
        int l = 2 * k, r = l + 1;
        auto name = [](int i) { return "F Name" + std::to_string(i) + " "; };
        auto post = [](int i) { return "P" + std::to_string(i) + " "; };
        expected += "  " + pad(name(l), 41) + name(r) + "\r\n";
        expected += "  " + pad("A1 ", 41) + "A1 \r\n";
        expected += "  " + pad("A2 ", 41) + "A2 \r\n";
        expected += "  " + pad("A3 ", 41) + "A3 \r\n";
        expected += "  " + pad(post(l), 41) + post(r);
        expected += k == 6 ? std::string("\f") + ends(1) : ends(5);
    }
    EXPECT_EQ(out, expected);
}

TEST(TwoColumnLayout, LabelsToAFileEndWithOneFormFeed) {
    for (auto layout : {column_layout::labels_8, column_layout::labels_14}) {
        auto entries = numbered(20);
        std::string out;
        // Twenty entries need more than one page in both layouts, yet with sheet mode off the
        // pages run on and just the end has a form feed.
        write_two_column(out, two_column(layout, 0, layout == column_layout::labels_8 ? 4 : 7), entries, nullptr);
        EXPECT_EQ(count_of(out, "\f"), 1);
        EXPECT_EQ(out.back(), '\f');
    }
}

TEST(TwoColumnLayout, EightLabelsAtWidth68) {
    auto entries = numbered(2);
    std::string out;
    write_two_column(out, two_column(column_layout::labels_8, 1, 4, 68), entries, nullptr);
    std::string expected = ends(4) + "  " + pad("F Name0 ", 69) + "F Name1 \r\n" + "  " + pad("A1 ", 69) + "A1 \r\n" +
                           "  " + pad("A2 ", 69) + "A2 \r\n" + "  " + pad("A3 ", 69) + "A3 \r\n" + "  " +
                           pad("P0 ", 69) + "P1 " + ends(11) + "\f";
    EXPECT_EQ(out, expected);
    // Four line ends are 8 characters, then come the prefix of 2 and the left part of 69, so the
    // right name starts at 8 + 71 = 79.
    EXPECT_EQ(out.find("F Name1"), 4 * 2 + 71u);
}

TEST(TwoColumnLayout, LongLeftPartIsWrittenWhole) {
    std::vector<address_entry> entries = {
        make_entry("A", "B", "", "", "", "Cambridgeshire & Isle of Ely", "CB12 3XY 99"), bare_entry()};
    std::string out;
    write_two_column(out, two_column(column_layout::labels_14, 0, 7), entries, nullptr);
    // The left part is 29 + 3 + 12 = 44 characters against a column of 41, so it gets no padding
    // and the right entry's single blank follows directly.
    EXPECT_NE(out.find("\r\n  Cambridgeshire & Isle of Ely    CB12 3XY 99  \r\n"), std::string::npos);
}

TEST(DirectoryLayout, LeaderOfDots) {
    std::vector<address_entry> entries = {make_entry("Smith", "Annie", "", "", "", "", "", "555 1234")};
    ASSERT_EQ(entries[0].last_name.size(), 6u);
    ASSERT_EQ(entries[0].first_name.size(), 6u);
    entries[0].first_name.assign("Annie  ");  // 7 stored characters
    std::string out;
    write_directory(out, entries, false);
    // Dots fill up what the stored names leave of 40 characters: 40 - (6 + 7) = 27. With the blank
    // between the names, the telephone number starts at column 41, counted from 0.
    EXPECT_EQ(out, "Smith  Annie  " + std::string(27, '.') + "555 1234 \r\n");

    address_entry longest = make_entry("Abcdefghijklmnopqrs", "Abcdefghijklmnopq", "", "", "", "", "", "1");
    out.clear();
    write_directory(out, std::span(&longest, 1), true);  // 20 + 18 stored characters: two dots
    EXPECT_EQ(out, "Abcdefghijklmnopqrs  Abcdefghijklmnopq ..1 \r\n");
}

TEST(DirectoryLayout, SixtyEntriesToAPrinterAndToAFile) {
    auto entries = numbered(60);
    std::string to_printer, to_file;
    write_directory(to_printer, entries, true);
    write_directory(to_file, entries, false);
    EXPECT_EQ(to_file.find('\f'), std::string::npos);
    EXPECT_EQ(count_of(to_file, "\r\n"), 60);
    size_t ff = to_printer.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(count_of(to_printer.substr(0, ff), "\r\n"), 56);
    // Taking out the one form feed must give the file's text, so paging adds no margin and no
    // closing form feed.
    EXPECT_EQ(to_printer.substr(0, ff) + to_printer.substr(ff + 1), to_file);
}

}  // namespace
