// Labels fitted into their boxes and placed on sheets.
#include <gtest/gtest.h>

#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_job.h"
#include "sheets/sheet_layout.h"

namespace {

// The codes are the bare ones of the built-in table, such as L7160. An unknown code throws, so a
// mistyped one ends the test instead of giving a sheet of zeros.
sheet_type sheet(const char* code) {
    for (const sheet_type& s : built_in_sheets())
        if (s.code == code) return s;
    throw std::runtime_error(code);
}

// Width is estimated as if letters were equally wide: the number of letters times letter_width_em
// times the type size gives points, and mm_per_point turns them into the millimetres that x is in.
double right_edge(const placed_line& l) { return l.x + double(letter_count(l.text)) * letter_width_em * l.size * mm_per_point; }

// Every placed line lies inside its box, the inset kept on each side.
void expect_inside(const placed_label& p) {
    // A label with no placed lines passes, so the cases that place nothing can come through here
    // too. The 1e-9 only absorbs rounding in the sums.
    for (const placed_line& l : p.lines) {
        EXPECT_GE(l.x, p.x + label_inset - 1e-9) << l.text;
        EXPECT_LE(right_edge(l), p.x + p.width - label_inset + 1e-9) << l.text;
        // The baseline lies ascent_em below the top of the line, and the rest of line_pitch_em
        // lies under it. Both parts have to fit, so a line takes its whole pitch inside the box
        // and not just the height of its letters.
        EXPECT_GE(l.baseline - ascent_em * l.size * mm_per_point, p.y + label_inset - 1e-9) << l.text;
        EXPECT_LE(l.baseline + (line_pitch_em - ascent_em) * l.size * mm_per_point, p.y + p.height - label_inset + 1e-9) << l.text;
        EXPECT_GE(l.size, least_type_size);
    }
}

TEST(FitLabel, ByTheLinesAndTheBox) {
    const std::vector<std::string> address = {"Mr. J. Smith ", "12 High Street ", "Newtown ", " ", "NT1 2AB "};
    const std::string long_line(40, 'x'), longer_line(80, 'y');
    struct {
        const char* name;
        std::vector<std::string> lines;
        double width, height;
        int placed, shrunk, cut, left_out;
    } cases[] = {
        {"fits as it is, the blank line kept in its place", address, 63.99, 38.1, 4, 0, 0, 0},
        {"a long line: the whole label in a smaller type", {long_line, "b"}, 63.99, 38.1, 2, 2, 0, 0},
        {"a line too long even at the least type is cut", {longer_line}, 63.99, 38.1, 1, 1, 1, 0},
        {"blank lines go before the type gets smaller", {"a", "", "b", "", "c", "d"}, 63.5, 25.4, 4, 0, 0, 0},
        {"then the type gets smaller, then lines are left out", {"1", "2", "3", "4", "5"}, 44.45, 12.7, 3, 3, 0, 2},
        {"no room at all", {"a"}, 3, 3, 0, 0, 0, 1},
        {"nothing but blanks", {"  ", " "}, 63.5, 38.1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placed_label p = fit_label(c.lines, 10, 20, c.width, c.height);
        EXPECT_EQ(int(p.lines.size()), c.placed);
        EXPECT_EQ(p.shrunk, c.shrunk);
        EXPECT_EQ(p.cut, c.cut);
        EXPECT_EQ(p.left_out, c.left_out);
        expect_inside(p);
    }
    // The blank fourth line keeps its place: the postal code stands on the fifth line.
    placed_label p = fit_label(address, 0, 0, 63.99, 38.1);
    ASSERT_EQ(p.lines.size(), 4u);
    EXPECT_NEAR(p.lines[3].baseline - p.lines[2].baseline, 2 * line_pitch_em * label_type_size * mm_per_point, 1e-9);
    EXPECT_EQ(p.lines[0].text, "Mr. J. Smith");
    EXPECT_EQ(p.first_line, "Mr. J. Smith");
    // A letter outside ASCII counts as one.
    EXPECT_EQ(letter_count("Łódź"), 4u);
    placed_label cut = fit_label({std::string(60, 'x') + "ąąąąąąąąąąąą"}, 0, 0, 63.99, 38.1);
    EXPECT_EQ(letter_count(cut.lines[0].text), 47u);
}

TEST(FitLabel, OneSizeForTheWholeLabelTheLargestAtWhichItsWidestLineFits) {
    // 63.99 mm less the inset holds 40 letters at 7.0 points and not at 7.1: the widest
    // line of 40 letters sets every line of the label at 7.0.
    const std::vector<std::string> lines = {"Short", std::string(40, 'w'), "NT1 2AB"};
    placed_label p = fit_label(lines, 0, 0, 63.99, 38.1);
    ASSERT_EQ(p.lines.size(), 3u);
    for (const placed_line& l : p.lines) EXPECT_DOUBLE_EQ(l.size, p.lines[1].size) << l.text;
    EXPECT_LT(p.lines[1].size, label_type_size);
    const double room = 63.99 - 2 * label_inset;
    EXPECT_DOUBLE_EQ(p.lines[1].size, 7.0);
    EXPECT_LE(right_edge(p.lines[1]), label_inset + room + 1e-9);
    EXPECT_GT(40 * letter_width_em * (p.lines[1].size + 0.1) * mm_per_point, room);  // a tenth more would not fit
    EXPECT_EQ(p.shrunk, 3);
    EXPECT_EQ(p.cut, 0);
    expect_inside(p);
    // Lines that fit at the label's type keep it.
    for (const placed_line& l : fit_label({"Short", "NT1 2AB"}, 0, 0, 63.99, 38.1).lines) EXPECT_EQ(l.size, label_type_size);
}

TEST(FitLabel, CentredTheBlockStandsInTheMiddleOfTheBox) {
    const std::vector<std::string> lines = {"Mr. J. Smith", "12 High Street", "NT1 2AB"};
    placed_label top = fit_label(lines, 10, 20, 99.06, 67.73);
    placed_label mid = fit_label(lines, 10, 20, 99.06, 67.73, label_place::centred);
    ASSERT_EQ(mid.lines.size(), 3u);
    expect_inside(mid);
    EXPECT_DOUBLE_EQ(top.lines[0].x, 10 + label_inset);
    // The block's left edge is the same for every line, and as far from the box's left as
    // the widest line's end from its right; so above and below.
    for (const placed_line& l : mid.lines) EXPECT_DOUBLE_EQ(l.x, mid.lines[0].x);
    const double pitch = line_pitch_em * label_type_size * mm_per_point;
    EXPECT_NEAR(mid.lines[0].x - 10, 10 + 99.06 - right_edge(mid.lines[1]), 1e-9);
    const double block_top = mid.lines[0].baseline - ascent_em * label_type_size * mm_per_point;
    EXPECT_NEAR(block_top - 20, 20 + 67.73 - (block_top + 3 * pitch), 1e-9);
    EXPECT_DOUBLE_EQ(mid.lines[1].baseline - mid.lines[0].baseline, pitch);
}

TEST(FitLabel, OnALabelTallerThanWideTheLinesRunAlongItsLength) {
    // Brother DK-1201, 29 x 90 mm: a five-line address fits along the 90 mm, not across 29.
    const std::vector<std::string> address = {"Mrs. Anne-Marie Brown", "Flat 3, 27 Westbourne Grove", "Notting Hill",
                                              "London", "W2 4UA"};
    placed_label p = fit_label(address, 0, 0, 28.9, 89.96);
    EXPECT_TRUE(p.turned);
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_EQ(p.cut, 0);
    EXPECT_EQ(p.left_out, 0);
    for (const placed_line& l : p.lines) {
        EXPECT_TRUE(l.turned);
        // Each line starts inside the box's bottom inset and runs up within its length;
        // the lines stand side by side from the box's left edge.
        EXPECT_NEAR(l.baseline, 89.96 - label_inset, 1e-9);
        EXPECT_GE(l.baseline - double(letter_count(l.text)) * letter_width_em * l.size * mm_per_point, label_inset - 1e-9);
        EXPECT_GE(l.x - ascent_em * l.size * mm_per_point, label_inset - 1e-9);
        EXPECT_LE(l.x + (line_pitch_em - ascent_em) * l.size * mm_per_point, 28.9 - label_inset + 1e-9);
    }
    EXPECT_LT(p.lines[0].x, p.lines[1].x);  // the first line nearest the left edge: the text's top
    // Across the narrow side the same lines would not fit whole.
    EXPECT_FALSE(fit_label(address, 0, 0, 89.96, 28.9).turned);
    EXPECT_FALSE(fit_label({"a", "b"}, 0, 0, 28.9, 89.96).turned);  // short lines stay as they are
    EXPECT_NE(sheet_job(sheet("L7160"), {sheet_page{{p}, false}}).find("\nturned "), std::string::npos);
}

// The number in the first line lets a test tell from first_line which label landed in which box.
std::vector<label_lines> numbered(int n) {
    std::vector<label_lines> labels;
    for (int i = 1; i <= n; ++i) labels.emplace_back(std::vector<std::string>{"Name " + std::to_string(i), "Street"});
    return labels;
}

TEST(PlaceLabels, ReadingOrderStartLabelCopiesAndSheets) {
    const sheet_type s = sheet("L7160");
    sheet_run_report report;
    sheet_run_options o;
    o.start_label = 20;
    o.copies = 2;
    auto pages = place_labels(s, numbered(12), o, report);
    // 24 labels from the 20th place: 2 on the first sheet (after the 19 boxes used before,
    // empty), 21 on the second, 1 on the third.
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].labels.size(), 21u);
    EXPECT_EQ(pages[1].labels.size(), 21u);
    EXPECT_EQ(pages[2].labels.size(), 1u);
    for (int i = 0; i < 19; ++i) {
        const placed_label& used = pages[0].labels[size_t(i)];
        EXPECT_TRUE(used.skipped && used.empty && used.lines.empty()) << i;
        EXPECT_EQ(used.number, i + 1);
        EXPECT_NEAR(used.x, s.box_left(i), 1e-9);
    }
    const placed_label& start = pages[0].labels[19];
    EXPECT_FALSE(start.skipped);
    EXPECT_EQ(start.number, 20);
    EXPECT_NEAR(start.x, s.left + s.column_pitch, 1e-9);  // row 7, column 2
    EXPECT_NEAR(start.y, s.top + 6 * s.row_pitch, 1e-9);
    EXPECT_EQ(start.first_line, "Name 1");
    EXPECT_EQ(pages[0].labels[20].first_line, "Name 1");  // its copy beside it
    EXPECT_EQ(pages[1].labels[0].first_line, "Name 2");
    EXPECT_EQ(pages[1].labels[0].number, 1);
    EXPECT_NEAR(pages[1].labels[4].x, s.left + s.column_pitch, 1e-9);  // label 5: row 2, column 2
    EXPECT_NEAR(pages[1].labels[4].y, s.top + s.row_pitch, 1e-9);
    EXPECT_EQ(report.labels, 24);
    EXPECT_EQ(report.pages, 3);
    EXPECT_EQ(report.summary(), "24 labels on 3 sheets");
    for (const auto& page : pages)
        for (const auto& label : page.labels) expect_inside(label);
}

TEST(PlaceLabels, BlankLabelsAreEmptyBoxesAndTheOffsetMovesEverything) {
    const sheet_type s = sheet("L7163");
    // std::nullopt is a blank label: it uses up a box and prints nothing, which is how a run
    // starts further along a used sheet.
    std::vector<label_lines> labels = {std::nullopt, std::nullopt, std::vector<std::string>{"A"}};
    sheet_run_options o;
    o.offset_x = 1.5;
    o.offset_y = -2;
    sheet_run_report report;
    auto pages = place_labels(s, labels, o, report);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].labels.size(), 3u);
    EXPECT_TRUE(pages[0].labels[0].empty);
    EXPECT_TRUE(pages[0].labels[1].lines.empty());
    EXPECT_EQ(pages[0].labels[2].number, 3);
    // The third label opens the second row, this sheet having two columns, so its x is the left
    // margin plus the offset, and its text starts one inset further in.
    EXPECT_NEAR(pages[0].labels[2].lines[0].x, s.left + 1.5 + label_inset, 1e-9);
    EXPECT_NEAR(pages[0].labels[2].y, s.top + s.row_pitch - 2, 1e-9);
    // The two blanks are left out of the count.
    EXPECT_EQ(report.labels, 1);
}

// The outline page shows the whole sheet whatever the labels are: three are given, and there are
// still 30 boxes.
TEST(PlaceLabels, TheOutlinePageHoldsEveryBoxAndNoText) {
    const sheet_type s = sheet("5160");
    sheet_run_report report;
    sheet_run_options o;
    o.outline_page = true;
    auto pages = place_labels(s, numbered(3), o, report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].outline_only);
    EXPECT_EQ(pages[0].labels.size(), 30u);
    const std::string job = sheet_job(s, pages);
    EXPECT_EQ(job.find("text"), std::string::npos);
    // The first box as left, top, width and height in millimetres with three decimals.
    EXPECT_NE(job.find("box 3.970 12.700 66.680 25.400\n"), std::string::npos);
    EXPECT_NE(job.find("paper 215.900 279.400\n"), std::string::npos);
}

TEST(PlaceLabels, TheReportCountsWhatDidNotFit) {
    const sheet_type s = sheet("5167");
    sheet_run_report report;
    std::vector<label_lines> labels = {std::vector<std::string>{"1", "2", "3", "4", "5"},
                                       std::vector<std::string>{std::string(100, 'x')}};
    place_labels(s, labels, {}, report);
    EXPECT_EQ(report.left_out_lines, 2);
    EXPECT_EQ(report.cut_lines, 1);
    EXPECT_FALSE(report.all_fitted());
    ASSERT_EQ(report.notes.size(), 2u);
    EXPECT_EQ(report.notes[0], "label 1 on sheet 1 (1): 2 lines left out");
    EXPECT_EQ(report.notes[1], "label 2 on sheet 1 (" + std::string(31, 'x') + "): line 1 cut to \"" + std::string(31, 'x') + "\"");
    EXPECT_EQ(report.summary(), "2 labels on 1 sheet; 3 lines did not fit");
}

}  // namespace

namespace {

// The text form that labels are handed over in: a header with a version, then "blank" for an empty
// box, or "label" followed by its lines.
TEST(LabelsJob, LabelsAndEmptyBoxesGoThereAndBack) {
    // The last label has no lines but is not std::nullopt, and the two must stay apart: it is
    // written as "label" with nothing after it, not as "blank".
    const std::vector<label_lines> labels = {std::nullopt, std::vector<std::string>{"J\xc3\xbcrgen M\xc3\xbcller ", "", "a\nb"},
                                             std::vector<std::string>{}};
    const std::string job = labels_job(labels);
    // Spaces at the end of a line are kept. The line end inside "a\nb" becomes a space, as it
    // would otherwise begin a new line of the job.
    EXPECT_EQ(job, "kov-labels 1\nblank\nlabel\nline J\xc3\xbcrgen M\xc3\xbcller \nline \nline a b\nlabel\n");
    auto back = read_labels_job(job);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_FALSE((*back)[0]);
    EXPECT_EQ((*(*back)[1])[2], "a b");
    EXPECT_TRUE((*back)[2]->empty());
    // Only a line end is changed: any other byte reads back as it was.
    const std::vector<label_lines> odd = {std::vector<std::string>{"a\rb \t\xe0"}};
    // A carriage return, a tab and a byte that is not valid UTF-8 on its own all come back
    // unchanged.
    EXPECT_EQ(read_labels_job(labels_job(odd)), odd);
    // Refused are an empty job, another version, a line before any label and an unknown word. The
    // reader gives no value at all then, not the part it could read.
    for (const char* wrong : {"", "kov-labels 2\n", "kov-labels 1\nline x\n", "kov-labels 1\nlabel\nsomething\n"})
        EXPECT_FALSE(read_labels_job(wrong)) << wrong;
}

}  // namespace
