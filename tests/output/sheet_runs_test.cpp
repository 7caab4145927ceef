// Label runs to a printer with a label sheet on the lp route: each label in its own box as a
// PDF job at the sheet's paper, the questions and screens as always, every other route as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "output/destinations.h"
#include "output/print_menu.h"
#include "output/sheet_destination.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"
#include "support/sheet_program.h"
#include "support/output_print_rig.h"

namespace {

const std::string real_sheet_program = built_sheet_program();

// A stand-in for kov-sheet that knows two papers, keeps the labels it is given and answers
// that nothing was left out, and a PDF's start.
// `place`: what it does instead with the labels (a helper that never ends).
struct fake_sheet_program {
    explicit fake_sheet_program(const std::string& place = "") {
        const std::string placing = place.empty() ? "echo \"$3\" > '" + dir.file("place") + "'; cat > '" + dir.file("labels") +
                                                        "'; printf '0\\n%%PDF-1.5 fake'"
                                                  : place;
        write_file(dir.file("kov-sheet"), "#!/bin/sh\ncase \"$1\" in\n"
                                          "--check) case \"$2\" in L7169) printf 'A4\\nL7169 runs past the paper\\047s right (1.00 mm) edge\\n' ;;\n"
                                          "  L716*) echo A4 ;; 51*) echo Letter ;;\n"
                                          "  *) echo \"kov-sheet: no sheet is called $2\" >&2; exit 1 ;; esac ;;\n"
                                          "--place) " + placing + " ;;\n"
                                          "esac\n");
        chmod(dir.file("kov-sheet").c_str(), 0755);
    }
    std::string labels() const { return read_file(dir.file("labels")); }
    temp_dir dir;
};

struct sheet_rig {
    sheet_rig(const std::string& sheet, int entries = 28, const std::string& paper = "PageSize/Page Size: *A4",
              bool real_helper = false, const std::string& place = "")
        : real(real_helper), cups(paper), helper(place), r(25, 80, true, env_for(sheet)) {
        r.s.name_data_file("test.dat");
        r.add(make_entry("M\x81ller", "J\x81rgen", "Stra\xe1" "e 1", "Berlin"));
        for (int i = 1; i < entries; ++i) r.add(make_entry("Name" + std::to_string(i), "F", "A1", "Town", "", "", "P"));
        r.s.full_redraw_pending = false;
    }
    environment env_for(const std::string& sheet) const {
        environment env = cups.env();
        if (!sheet.empty()) env["KOV_LPT1_SHEET"] = sheet;
        env["KOV_SHEET_PROGRAM"] = real ? real_sheet_program : helper.dir.file("kov-sheet");
        return env;
    }
    bool real;
    fake_cups cups;
    fake_sheet_program helper;
    test_rig r;
};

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
    // The labels in the table's order, each the single-column label's five lines.
    const std::string labels = t.helper.labels();
    EXPECT_EQ(labels.rfind("kov-labels 1\nlabel\nline J\xc3\xbcrgen M\xc3\xbcller \nline Stra\xc3\x9f" "e 1 \nline Berlin \n", 0), 0u)
        << labels;
    EXPECT_EQ(occurrences(labels, "label\n"), 28);
    EXPECT_EQ(occurrences(labels, "line "), 5 * 28);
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
    EXPECT_EQ(occurrences(u.helper.labels(), "line F Name"), 4);
    EXPECT_EQ(occurrences(u.helper.labels(), "M\xc3\xbcller"), 0);

    // Marked names: two blank labels, then the two marked entries in boxes 3 and 4.
    sheet_rig m("L7163", 5);
    m.r.s.mark_list[0] = 1;
    m.r.s.mark_list[1] = 2;
    m.r.s.mark_count = 2;
    m.r.term.add_keys("{F1}1{Enter}2{Enter}21{Enter}{Enter}");
    print_marked_names(m.r.s);
    ASSERT_EQ(m.cups.calls(), 1);
    EXPECT_EQ(m.helper.labels().rfind("kov-labels 1\nblank\nblank\nlabel\nline F Name1 \n", 0), 0u) << m.helper.labels();
    EXPECT_EQ(occurrences(m.helper.labels(), "label\n"), 2);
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
    EXPECT_FALSE(file_exists(d.helper.dir.file("labels")));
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

TEST(SheetRuns, TheSettingBesideTheSheetsSaysWhereTheLinesStand) {
    for (const char* value : {"", "centre"}) {
        sheet_rig t("L7160", 3);
        environment env = t.env_for("L7160");
        if (*value) env["KOV_LPT1_SHEET_ALIGN"] = value;
        test_rig q(25, 80, true, env);
        q.s.name_data_file("test.dat");
        q.add(make_entry("Smith", "J."));
        q.term.add_keys("{F5}{F1}{Enter}{F1}");
        print_routine_menu(q.s);
        ASSERT_EQ(t.cups.calls(), 1);
        EXPECT_EQ(read_file(t.helper.dir.file("place")), std::string(value) + "\n");
    }
    sheet_rig t("L7160", 3);
    environment env = t.env_for("L7160");
    env["KOV_LPT1_SHEET_ALIGN"] = "middle";
    test_rig q(25, 80, true, env);
    q.s.name_data_file("test.dat");
    q.add(make_entry("Smith", "J."));
    q.term.add_keys("{F5}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(q.s), next_step::new_drawing);
    EXPECT_EQ(t.cups.calls(), 0);
    ASSERT_FALSE(q.term.waits.empty());
    EXPECT_EQ(q.term.waits.back().text(3, 15, 65).substr(0, 61), " KOV_LPT1_SHEET_ALIGN: the labels' place is top-left or centr");
}

TEST(SheetRuns, ASheetsWarningIsLeftForTheSeparatorRow) {
    sheet_rig t("L7169", 3);
    t.r.term.add_keys("{F5}{F1}{Enter}{F1}");
    print_routine_menu(t.r.s);
    ASSERT_EQ(t.cups.calls(), 1);
    EXPECT_EQ(t.r.s.separator_notice, "L7169 runs past the paper's right (1.00 mm) edge");
}

TEST(SheetRuns, ASheetThatCannotBeUsedIsTheOutputsReasonAndNothingIsPrinted) {
    if (real_sheet_program.empty()) GTEST_SKIP() << "kov-sheet is not built (libcairo2-dev)";
    sheet_rig t("X9", 28, "PageSize/Page Size: *A4", true);
    t.r.term.add_keys("{F5}{F1}{Enter}");
    EXPECT_EQ(print_routine_menu(t.r.s), next_step::new_drawing);
    EXPECT_EQ(t.cups.calls(), 0);
    ASSERT_FALSE(t.r.term.waits.empty());
    EXPECT_EQ(t.r.term.waits.back().text(3, 15, 65), " KOV_LPT1_SHEET: no sheet is called X9 (kov --sheets lists them) ");
}

TEST(SheetRuns, WhatDidNotFitIsLeftForTheSeparatorRow) {
    if (real_sheet_program.empty()) GTEST_SKIP() << "kov-sheet is not built (libcairo2-dev)";
    sheet_rig t("5167", 3, "PageSize/Page Size: *Letter", true);
    t.r.term.add_keys("{F5}{F1}{Enter}{F1}");
    print_routine_menu(t.r.s);
    ASSERT_EQ(t.cups.calls(), 1);
    EXPECT_TRUE(has(t.cups.args(1), "PageSize=Letter"));
    EXPECT_EQ(t.cups.job(1).substr(0, 5), "%PDF-");
    EXPECT_EQ(t.r.s.separator_notice, "2 lines did not fit on the 5167 labels");
}

// The sheet's job ends within the time it is given, and when the program is to end, as a
// text job does: a helper that never answers is stopped, and so is lp.
TEST(SheetRuns, TheSheetsJobHonoursItsTimeLimitAndTheStop) {
    sheet_rig t("L7160", 3, "PageSize/Page Size: *A4", false, "exec sleep 60");
    t.r.s.print.output_name = "LPT1";
    t.r.s.print.output_stream = open_lp_text_destination(t.r.s.con.env());
    std::string why;
    ASSERT_TRUE(start_sheet_run(t.r.s, why)) << why;
    for (int i = 0; i < 2; ++i) add_run_label(t.r.s, &t.r.s.entry_table[size_t(i)]);
    std::shared_ptr<destination> out = t.r.s.print.output_stream;
    EXPECT_TRUE(out->goes_to_lp());
    job_result timed = out->close({}, 1);
    EXPECT_EQ(timed.what, job_result::failure::time_limit);
    EXPECT_EQ(timed.status, 1);
    add_run_label(t.r.s, &t.r.s.entry_table[0]);
    job_result stopped = out->close([] { return true; }, 0);
    EXPECT_EQ(stopped.what, job_result::failure::interrupted);
    EXPECT_EQ(t.cups.calls(), 0);
}

}  // namespace
