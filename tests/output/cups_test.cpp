// What kov hands to lp on the default printer route: a fake lp first on the PATH records
// the arguments and the job of every call.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "os/cups_text.h"
#include "output/destinations.h"
#include "output/export.h"
#include "output/print_menu.h"
#include "support/fake_cups.h"
#include "support/output_print_rig.h"

namespace {

TEST(CupsText, CodePageBytesBecomeUtf8AndControlsStay) {
    struct {
        std::string job;
        std::string sent;
    } cases[] = {
        {"M\x81ller\r\n", "M\xc3\xbcller\r\n"},
        {"Stra\xe1" "e\tX\f", "Stra\xc3\x9f" "e\tX\f"},                   // the letter after ß is kept
        {"\xc9\xcd\xbb\x01\x7f", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x98\xba\xe2\x8c\x82"},  // box, glyphs
        {"a\f\r\n", "a\f"},                                                 // no empty sheet after the last page
        {"a\f\r\n\r\nb\r\n", "a\f\r\n\r\nb\r\n"},                           // text after it stays
        {"a\f\f\r\n", "a\f\f"},                                             // the layouts' own sheet ejection stays
        {"a\r\n", "a\r\n"},                                                 // no form feed: nothing cut
        {"", ""},
        {"\f", ""},                                                         // nothing to print: no job
        {"\r\n\r\n\f\r\n", ""},
        {" \f", " \f"},
    };
    for (const auto& c : cases) EXPECT_EQ(cups_text(c.job), c.sent) << c.job;
}

TEST(CupsText, TheQueuesPaperAndItsMargins) {
    EXPECT_EQ(default_paper("PageSize/Page Size: Letter *A4 Legal\nDuplex/2-Sided: *None\n"), "A4");
    EXPECT_EQ(default_paper("Resolution/Resolution: *300dpi\nPageSize/Media Size: *Letter A4\n"), "Letter");
    EXPECT_EQ(default_paper("media/Media: *iso_a4_210x297mm na_letter_8.5x11in\n"), "iso_a4_210x297mm");
    EXPECT_FALSE(default_paper("lpoptions: Unable to get PPD file for X\n"));
    EXPECT_FALSE(default_paper(""));

    struct {
        const char* paper;
        double length;
    } papers[] = {{"A4", 842}, {"Letter", 792}, {"letter", 792}, {"Legal", 1008}, {"A4.Transverse", 842},
                  {"na_letter_8.5x11in", 792}, {"iso_a4_210x297mm", 841.89}, {"Custom.612x792", 792}};
    for (const auto& p : papers) {
        auto length = paper_length(p.paper);
        ASSERT_TRUE(length) << p.paper;
        EXPECT_NEAR(*length, p.length, 0.01) << p.paper;
        // The sheet holds more lines at six a inch than the longest page the layouts write.
        page_margins m = margins_for(*length);
        EXPECT_GT(int((*length - m.top - m.bottom) / 12), LONGEST_PAGE) << p.paper;
        EXPECT_LE(m.top, 36);
    }
    EXPECT_FALSE(paper_length("Envelope-DL-sideways"));
    EXPECT_EQ(margins_for(792).top, 12);
    EXPECT_EQ(margins_for(842).top, 36);
}

std::vector<std::string> expected_args(const std::string& title, int cpi, int top, int bottom) {
    return {"-t", title, "-o", "document-format=text/plain", "-o", "lpi=6", "-o", "cpi=" + std::to_string(cpi),
            "-o", "wrap=false", "-o", "page-top=" + std::to_string(top), "-o", "page-bottom=" + std::to_string(bottom)};
}

// A session whose PRN and LPT1 go to the fake lp (no KOV_ settings).
struct cups_rig {
    explicit cups_rig(const fake_cups& cups) : r(25, 80, true, cups.env()) {
        r.s.name_data_file("test.dat");
        r.add(make_entry("M\x81ller", "J\x81rgen", "Stra\xe1" "e 1", "Berlin"));
        for (int i = 0; i < 27; ++i) r.add(make_entry("Name" + std::to_string(i), "F", "A1", "A2", "A3", "", "P"));
        r.s.full_redraw_pending = false;
    }
    test_rig r;
};

// Nine lines: the empty fields hold the blank the entry form stores.
const std::string muller_print = "      J\xc3\xbcrgen M\xc3\xbcller \r\n      Stra\xc3\x9f" "e 1 \r\n      Berlin \r\n"
                                 "       \r\n       \r\n       \r\n       \r\n\r\n\r\n";

TEST(CupsQuickPrint, QuickPrintsGatherIntoOneJobEndedByTheFormFeed) {
    fake_cups cups;
    cups_rig t(cups);
    t.r.s.current_entry = 0;
    for (int i = 0; i < 6; ++i) quick_print(t.r.s);
    EXPECT_EQ(cups.calls(), 0);
    EXPECT_EQ(t.r.s.print.quick_print_lines, 54);
    quick_print(t.r.s);  // 63 lines: the form feed ends the page
    ASSERT_EQ(cups.calls(), 1);
    std::string page;
    for (int i = 0; i < 7; ++i) page += muller_print;
    EXPECT_EQ(cups.job(1), page + "\f");
    EXPECT_EQ(cups.args(1), expected_args("kov quick prints - test.dat", 10, 36, 37));  // A4
    EXPECT_TRUE(t.r.term.waits.empty());
}

// The gathered page goes to lp once it holds 55 lines or more.
TEST(CupsQuickPrint, ThePageGoesAtFiftyFiveLines) {
    struct {
        uint16_t before;
        int jobs;
    } cases[] = {{45, 0}, {46, 1}, {47, 1}};  // 54, 55 and 56 lines
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + 9);
        fake_cups cups;
        cups_rig t(cups);
        t.r.s.current_entry = 0;
        t.r.s.print.quick_print_lines = c.before;
        quick_print(t.r.s);
        ASSERT_EQ(cups.calls(), c.jobs);
        if (c.jobs) {
            EXPECT_EQ(cups.job(1), muller_print + "\f");
        }
        EXPECT_EQ(t.r.s.print.quick_print_lines, c.jobs ? 0 : 54);
    }
}

TEST(CupsQuickPrint, FEndsThePageAndAloneSendsNothing) {
    fake_cups cups("PageSize/Media Size: *Letter A4");
    cups_rig t(cups);
    send_form_feed(t.r.s);
    EXPECT_EQ(cups.calls(), 0);  // no page begun: nothing to print
    t.r.s.current_entry = 0;
    quick_print(t.r.s);
    quick_print(t.r.s);
    send_form_feed(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    EXPECT_EQ(cups.job(1), muller_print + muller_print + "\f");
    EXPECT_EQ(cups.args(1), expected_args("kov quick prints - test.dat", 10, 12, 11));  // Letter
    EXPECT_EQ(t.r.s.print.quick_print_lines, 18);  // f leaves the count alone
}

TEST(CupsQuickPrint, AQueueWhosePaperIsNotKnownGetsLettersMargins) {
    fake_cups cups("lpoptions: Unable to get PPD file");
    cups_rig t(cups);
    t.r.s.current_entry = 0;
    quick_print(t.r.s);
    send_form_feed(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    EXPECT_EQ(cups.args(1), expected_args("kov quick prints - test.dat", 10, 12, 11));
}

TEST(CupsQuickPrint, GatheredPrintsGoBeforeAPrintRunAndAtTheEnd) {
    fake_cups cups;
    cups_rig t(cups);
    t.r.s.current_entry = 0;
    quick_print(t.r.s);
    // Labels of 14 a sheet to LPT1 at pitch 17: 28 labels, two sheets.
    t.r.term.add_keys("{F5}{F1}{Enter}{F3}");
    EXPECT_EQ(print_routine_menu(t.r.s), next_step::same_page);
    ASSERT_EQ(cups.calls(), 2);
    EXPECT_EQ(cups.job(1), muller_print);
    EXPECT_EQ(cups.args(2), expected_args("kov print run - test.dat", 17, 36, 37));
    std::string labels = cups.job(2);
    EXPECT_EQ(occurrences(labels, "\f"), 2);
    EXPECT_EQ(labels.back(), '\f');  // the next sheet's top margin is not sent
    EXPECT_NE(labels.find("M\xc3\xbcller"), std::string::npos);

    quick_print(t.r.s);
    EXPECT_EQ(cups.calls(), 2);
    EXPECT_FALSE(hand_over_quick_prints_at_end(t.r.s, false));
    ASSERT_EQ(cups.calls(), 3);
    EXPECT_EQ(cups.job(3), muller_print);
    EXPECT_FALSE(hand_over_quick_prints_at_end(t.r.s, true));  // nothing left
    EXPECT_EQ(cups.calls(), 3);
}

TEST(CupsQuickPrint, AfterAHangUpLpThatDoesNotAnswerIsStopped) {
    fake_cups cups;
    write_file(cups.dir.file("lp"), "#!/bin/sh\nexec sleep 60\n");
    cups_rig t(cups);
    t.r.s.current_entry = 0;
    quick_print(t.r.s);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hand_over_quick_prints_at_end(t.r.s, true), "lp did not answer in time");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(HANGUP_PRINT_SECONDS + 5));
}

TEST(CupsQuickPrint, TheRunsPitchReachesLp) {
    struct {
        const char* keys;
        int cpi;
    } cases[] = {{"{F5}{F1}{Enter}{F1}", 10}, {"{F4}{F1}{Enter}{F2}", 12}, {"{F4}{F1}{Enter}{F3}", 17},
                 {"{F3}{F1}{Enter}", 10}, {"{F1}{Enter}{F1}{Enter}", 10}, {"{F6}{F1}{Enter}", 10}};
    for (const auto& c : cases) {
        fake_cups cups;
        cups_rig t(cups);
        t.r.term.add_keys(c.keys);
        print_routine_menu(t.r.s);
        ASSERT_EQ(cups.calls(), 1) << c.keys;
        EXPECT_EQ(cups.args(1).at(7), "cpi=" + std::to_string(c.cpi)) << c.keys;
    }
}

TEST(CupsQuickPrint, AJobLpRefusesIsReported) {
    fake_cups cups("PageSize/Page Size: *A4", 1);
    cups_rig t(cups);
    t.r.term.add_keys("{Enter}");
    t.r.s.current_entry = 0;
    quick_print(t.r.s);
    send_form_feed(t.r.s);
    ASSERT_EQ(t.r.term.waits.size(), 1u);
    EXPECT_EQ(t.r.term.waits[0].text(4, 10, 26), " Printing to PRN failed.  ");
    EXPECT_EQ(t.r.term.waits[0].text(9, 10, 40), "lp: The printer or class does not exist.");

    // At the end the reason goes to the exit screen.
    quick_print(t.r.s);
    EXPECT_EQ(hand_over_quick_prints_at_end(t.r.s, false), "lp: The printer or class does not exist.");
}

TEST(CupsQuickPrint, APrinterThatCannotBeReachedLeavesItsReason) {
    struct {
        environment env;
        std::string reason;
    } cases[] = {
        {{{"PATH", "/nonexistent"}}, "lp is not installed (package cups-client) and KOV_PRN is not set"},
        {{{"KOV_PRN", ""}}, "KOV_PRN is set to no printer: give it a path or |command"},
        {{{"KOV_PRN", "/nonexistent/prn"}}, "/nonexistent/prn: No such file or directory"},
    };
    for (const auto& c : cases) {
        test_rig r(25, 80, true, c.env);
        r.add(make_entry("Lee", "Bo"));
        r.s.current_entry = 0;
        quick_print(r.s);
        EXPECT_EQ(r.s.separator_notice, c.reason);
        EXPECT_EQ(r.s.print.quick_print_lines, 0);  // nothing printed, the count stays
        r.s.separator_notice.clear();
        send_form_feed(r.s);
        EXPECT_EQ(r.s.separator_notice, c.reason);
        EXPECT_TRUE(r.term.waits.empty());
    }
}

TEST(CupsOpenOutput, TheReasonIsOnTheRowBelowTheMessage) {
    struct {
        environment env;
        const char* name;
        std::string reason;
    } cases[] = {
        {{}, "LPT2", " no printer is set for LPT2: KOV_LPT2 sets one "},
        {{{"PATH", "/nonexistent"}}, "lpt1:", " lp is not installed (package cups-client) and KOV_LPT1 is not "},
        {{}, "/nonexistent/x", " /nonexistent/x: No such file or directory "},
    };
    for (bool marked_run : {false, true}) {
        for (const auto& c : cases) {
            test_rig r(25, 80, true, c.env);
            r.term.add_keys("x");
            r.s.print.output_name = c.name;
            int first = marked_run ? 20 : 1;
            EXPECT_FALSE(open_output(r.s, first, first + 1, marked_run));
            const screen_snapshot& w = r.term.waits.at(0);
            EXPECT_EQ(w.text(first + 1, 15, 45), " exists and cannot be overwritten.           ");
            EXPECT_EQ(w.text(first + 2, 15, int(c.reason.size())), c.reason) << c.name;
            EXPECT_EQ(w.attr(first + 2, 15), r.s.message_colour);
        }
    }
}

TEST(CupsExport, AsciiExportToAPrinterNameGoesToThatPrinter) {
    fake_cups cups;
    cups_rig t(cups);
    t.r.term.add_keys(",Prn:{Enter}");
    export_ascii(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    EXPECT_EQ(cups.args(1).at(1), "kov export - test.dat");
    EXPECT_EQ(cups.job(1).substr(0, 20), "J\xc3\xbcrgen  ,M\xc3\xbcller  ,");
    EXPECT_FALSE(file_exists("Prn:"));

    // A printer set to a file gets the bytes as they are, appended.
    print_rig u;
    u.r.add(make_entry("M\x81ller", "J"));
    write_file(u.dir.file("lpt2"), "old");
    u.term.add_keys(";lpt2{Enter}");
    export_ascii(u.s);
    EXPECT_EQ(u.lpt2(), "oldJ  ;M\x81ller  ;  ;  ;  ;  ;  ;  ;  ;");
}

}  // namespace
