// Label runs to a printer with a label sheet on the lp route: each label in its own box as a
// PDF job at the sheet's paper, the questions and screens as always, every other route as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "output/print_menu.h"
#include "output/sheet_destination.h"
#include "sheets/sheet_types.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"
#include "support/output_print_rig.h"

namespace {

// A stand-in for kov-sheet that keeps the pages it is given and answers with a PDF's start.
struct fake_sheet_program {
    fake_sheet_program() {
        write_file(dir.file("kov-sheet"), "#!/bin/sh\ncat > '" + dir.file("pages") + "'\nprintf '%%PDF-1.5 fake'\n");
        chmod(dir.file("kov-sheet").c_str(), 0755);
    }
    std::string pages() const { return read_file(dir.file("pages")); }
    // The x and y (mm) of each "text" line of the pages, in order.
    std::vector<std::pair<double, double>> text_positions() const {
        std::vector<std::pair<double, double>> out;
        std::string all = pages();
        for (size_t at = 0; (at = all.find("\ntext ", at)) != std::string::npos; ++at) {
            double x = 0, y = 0;
            std::sscanf(all.c_str() + at, "\ntext %lf %lf", &x, &y);
            out.emplace_back(x, y);
        }
        return out;
    }
    temp_dir dir;
};

struct sheet_rig {
    sheet_rig(const std::string& sheet, int entries = 28, const std::string& paper = "PageSize/Page Size: *A4")
        : cups(paper), r(25, 80, true, env_for(sheet)) {
        r.s.name_data_file("test.dat");
        r.add(make_entry("M\x81ller", "J\x81rgen", "Stra\xe1" "e 1", "Berlin"));
        for (int i = 1; i < entries; ++i) r.add(make_entry("Name" + std::to_string(i), "F", "A1", "Town", "", "", "P"));
        r.s.full_redraw_pending = false;
    }
    environment env_for(const std::string& sheet) const {
        environment env = cups.env();
        if (!sheet.empty()) env["KOV_LPT1_SHEET"] = sheet;
        env["KOV_SHEET_PROGRAM"] = helper.dir.file("kov-sheet");
        return env;
    }
    fake_cups cups;
    fake_sheet_program helper;
    test_rig r;
};

sheet_type built_in(const char* code) {
    for (const sheet_type& s : built_in_sheets())
        if (s.code == code) return s;
    throw std::runtime_error(code);
}

bool has(const std::vector<std::string>& args, const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); }

TEST(SheetRuns, FiveGoesToLpAsOnePdfJobAtTheSheetsPaperWithTheSameScreens) {
    sheet_rig plain("");
    sheet_rig t("L7160");
    for (sheet_rig* rig : {&plain, &t}) {
        rig->r.term.add_keys("{F5}{F1}{Enter}{F3}");
        EXPECT_EQ(print_routine_menu(rig->r.s), next_step::same_page);
        ASSERT_EQ(rig->cups.calls(), 1);
    }
    EXPECT_EQ(t.cups.job(1), "%PDF-1.5 fake");
    const std::vector<std::string> args = t.cups.args(1);
    EXPECT_TRUE(has(args, "PageSize=A4"));
    EXPECT_TRUE(has(args, "print-scaling=none"));
    EXPECT_TRUE(has(args, "kov print run - test.dat"));
    // 28 labels of 21 a sheet: two pages, in the table's order, the first in the first box.
    const std::string pages = t.helper.pages();
    EXPECT_EQ(pages.rfind("kov-sheet 1\npaper 210.000 297.000\npage\n", 0), 0u) << pages;
    EXPECT_EQ(occurrences(pages, "\npage\n"), 2);
    EXPECT_NE(pages.find(" J\xc3\xbcrgen M\xc3\xbcller\n"), std::string::npos);
    auto positions = t.helper.text_positions();
    const sheet_type s = built_in("L7160");
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions[0].first, s.left + 2, 1e-3);
    // The screens on the way are the same as those of the text run.
    ASSERT_EQ(plain.r.term.waits.size(), t.r.term.waits.size());
    for (size_t i = 0; i < t.r.term.waits.size(); ++i) EXPECT_EQ(plain.r.term.waits[i].cells, t.r.term.waits[i].cells) << i;
    EXPECT_EQ(t.r.s.separator_notice, "");
}

TEST(SheetRuns, TwoKeepsItsFilterAndTheMarkedRunsBlankLabelsAreEmptyBoxes) {
    // F2 from the routine menu, the filter "Town" (the four entries that have it).
    sheet_rig u("L7163", 5);
    u.r.term.add_keys("{F2}Town{Enter}21{Enter}{F1}{Enter}");
    print_routine_menu(u.r.s);
    ASSERT_EQ(u.cups.calls(), 1);
    EXPECT_EQ(occurrences(u.helper.pages(), " F Name"), 4);
    EXPECT_EQ(occurrences(u.helper.pages(), "M\xc3\xbcller"), 0);

    // Marked names: two blank labels, then the two marked entries in boxes 3 and 4.
    sheet_rig m("L7163", 5);
    m.r.s.mark_list[0] = 1;
    m.r.s.mark_list[1] = 2;
    m.r.s.mark_count = 2;
    m.r.term.add_keys("{F1}1{Enter}2{Enter}21{Enter}{Enter}");
    print_marked_names(m.r.s);
    ASSERT_EQ(m.cups.calls(), 1);
    auto positions = m.helper.text_positions();
    const sheet_type s = built_in("L7163");
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions[0].first, s.left + 2, 1e-3);                     // column 1
    EXPECT_GT(positions[0].second, s.top + s.row_pitch);                     // of row 2: box 3
    EXPECT_LT(positions[0].second, s.top + 2 * s.row_pitch);
}

TEST(SheetRuns, OtherRoutesAndOtherRoutinesPrintTheTextAsBefore) {
    // F3 to a file, and F6 to the printer: the sheet plays no part.
    temp_dir dir;
    working_directory here(dir.path);
    sheet_rig f("L7160");
    f.r.term.add_keys("{F5}{F3}out.txt{Enter}{F1}");
    print_routine_menu(f.r.s);
    EXPECT_EQ(f.cups.calls(), 0);
    EXPECT_NE(read_file(dir.file("out.txt")).find("M\x81ller"), std::string::npos);
    sheet_rig d("L7160");
    d.r.term.add_keys("{F6}{F1}{Enter}");
    print_routine_menu(d.r.s);
    ASSERT_EQ(d.cups.calls(), 1);
    EXPECT_NE(d.cups.job(1).find("M\xc3\xbcller"), std::string::npos);
    EXPECT_FALSE(file_exists(d.helper.dir.file("pages")));
    // LPT1 set to a command of the user's own: not the lp route, the text as it was.
    sheet_rig c("L7160");
    environment env = c.env_for("L7160");
    env["KOV_LPT1"] = "|cat > '" + dir.file("command.txt") + "'";
    test_rig cr(25, 80, true, env);
    cr.s.name_data_file("test.dat");
    cr.add(make_entry("Smith", "J."));
    cr.term.add_keys("{F5}{F1}{Enter}{F1}");
    print_routine_menu(cr.s);
    EXPECT_NE(read_file(dir.file("command.txt")).find("J. Smith"), std::string::npos);
    EXPECT_EQ(c.cups.calls(), 0);
}

TEST(SheetRuns, ANamedQueueGetsTheSheet) {
    sheet_rig t("5160", 3, "PageSize/Page Size: *Letter");
    environment env = t.env_for("5160");
    env["KOV_LPT1"] = "lp:labels";
    test_rig q(25, 80, true, env);
    q.s.name_data_file("test.dat");
    q.add(make_entry("Smith", "J."));
    q.term.add_keys("{F5}{F1}{Enter}{F1}");
    print_routine_menu(q.s);
    ASSERT_EQ(t.cups.calls(), 1);
    const std::vector<std::string> args = t.cups.args(1);
    auto d = std::find(args.begin(), args.end(), "-d");
    ASSERT_NE(d, args.end());
    EXPECT_EQ(*(d + 1), "labels");
    EXPECT_TRUE(has(args, "PageSize=Letter"));
    EXPECT_EQ(t.cups.job(1), "%PDF-1.5 fake");
}

TEST(SheetRuns, ASheetThatCannotBeUsedIsTheOutputsReasonAndNothingIsPrinted) {
    sheet_rig t("X9");
    t.r.term.add_keys("{F5}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(t.r.s), next_step::new_drawing);
    EXPECT_EQ(t.cups.calls(), 0);
    ASSERT_FALSE(t.r.term.waits.empty());
    EXPECT_EQ(t.r.term.waits.back().text(3, 15, 65), " KOV_LPT1_SHEET: no sheet is called X9 (kov --sheets lists them) ");
}

TEST(SheetRuns, WhatDidNotFitIsLeftForTheSeparatorRow) {
    sheet_rig t("5167", 3, "PageSize/Page Size: *Letter");
    t.r.term.add_keys("{F5}{F1}{Enter}{F1}");
    print_routine_menu(t.r.s);
    ASSERT_EQ(t.cups.calls(), 1);
    EXPECT_TRUE(has(t.cups.args(1), "PageSize=Letter"));
    EXPECT_EQ(t.r.s.separator_notice, "2 lines did not fit on the 5167 labels");
}

}  // namespace
