// What kov hands to lp on the default printer route: a fake lp first on the PATH records
// the arguments and the job of every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "os/printer.h"
#include "output/cups_text.h"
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
        {"Stra\xe1" "e\tX\f", "Stra\xc3\x9f" "e\tX"},                     // the letter after \xdf is kept
        {"\xc9\xcd\xbb\x01\x7f", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x98\xba\xe2\x8c\x82"},  // box, glyphs
        {"a\f\r\n", "a"},                                                    // no empty sheet after the last page
        {"a\f\r\n\r\nb\r\n", "a\f\r\n\r\nb\r\n"},                           // text after it stays
        {"a\f\f\r\n", "a"},           // a full last sheet's form feed and the run's: one sheet
        {"a\f\fb\f", "a\f\fb"},       // within the job the layout's sheets stay
        {"a \r\n  \r\n\t\r\n\f    \f\r\n\r\n", "a \r\n"},  // pages of blanks at the end: none
        {"a\r\n", "a\r\n"},
        {"", ""},
        {"\f", ""},                                                           // nothing to print: no job
        {"\r\n\r\n\f\r\n", ""},
        {" \f", ""},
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
        double width, length;
    } papers[] = {{"A4", 595, 842}, {"Letter", 612, 792}, {"letter", 612, 792}, {"Legal", 612, 1008},
                  {"A4.Transverse", 595, 842}, {"na_letter_8.5x11in", 612, 792}, {"iso_a4_210x297mm", 595.28, 841.89},
                  {"Custom.612x792", 612, 792}};
    for (const auto& p : papers) {
        auto paper = paper_of(p.paper);
        ASSERT_TRUE(paper) << p.paper;
        EXPECT_NEAR(paper->width, p.width, 0.01) << p.paper;
        EXPECT_NEAR(paper->length, p.length, 0.01) << p.paper;
        // The sheet holds more lines at six a inch than the longest page the layouts write.
        page_margins m = margins_for(paper->length);
        EXPECT_GT(int((paper->length - m.top - m.bottom) / 12), LONGEST_PAGE) << p.paper;
        EXPECT_LE(m.top, 36);
    }
    EXPECT_FALSE(paper_of("Envelope-DL-sideways"));
    EXPECT_EQ(margins_for(792).top, 12);
    EXPECT_EQ(margins_for(842).top, 36);
}

TEST(CupsText, TheSystemsPaperInLibpapersOrder) {
    temp_dir dir;
    write_file(dir.file("paperconf"), "# the office's paper\n\n  a5  \n");
    write_file(dir.file("etc-papersize"), "letter\n");
    const std::string none = dir.file("none");
    struct {
        environment env;
        std::string papersize_file;
        const char* paper;
        std::string source;
    } cases[] = {
        {{{"PAPERSIZE", "Letter"}, {"PAPERCONF", dir.file("paperconf")}}, none, "Letter", "PAPERSIZE"},
        {{{"PAPERSIZE", "no such paper"}, {"PAPERCONF", dir.file("paperconf")}}, none, "A5", dir.file("paperconf")},
        {{{"PAPERCONF", none}}, dir.file("etc-papersize"), "Letter", dir.file("etc-papersize")},
        {{{"LANG", "en_US.UTF-8"}}, none, "Letter", "LC_PAPER en_US.UTF-8"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_PAPER", "de_DE.UTF-8"}}, none, "A4", "LC_PAPER de_DE.UTF-8"},
        {{{"LC_PAPER", "de_DE.UTF-8"}, {"LC_ALL", "en_CA.UTF-8"}}, none, "Letter", "LC_PAPER en_CA.UTF-8"},
        {{}, none, "A4", "LC_PAPER C"},  // the C locale's paper
    };
    for (const auto& c : cases) {
        system_paper_choice choice = system_paper(c.env, c.papersize_file);
        EXPECT_EQ(choice.paper.name, c.paper) << c.source;
        EXPECT_EQ(choice.source, c.source);
    }
}

TEST(CupsText, LinesLongerThanThePaperHolds) {
    // From the quarter-inch margin to the edge: A4 holds 80 characters at pitch 10, 96 at
    // 12, 136 at 17; Letter 82, 99, 140.
    EXPECT_EQ(characters_per_line(595, 10), 80);
    EXPECT_EQ(characters_per_line(595, 12), 96);
    EXPECT_EQ(characters_per_line(595, 17), 136);
    EXPECT_EQ(characters_per_line(612, 10), 82);
    EXPECT_EQ(characters_per_line(612, 17), 140);
    const std::string full(80, 'x');
    struct {
        std::string job;
        int cut;
    } cases[] = {
        {full + "\r\n" + full + "\f", 0},
        {full + "y\r\n", 1},
        {full + "    \r\n", 0},                       // blanks past the edge print nothing
        {"\t\t\t\t\t\t\t\t\t\tx", 1},          // a tab goes on to the next multiple of 8
        {"\t\t\t\t\t\t\t\t\tx", 0},
        {full + "y\r\n\r\n" + full + "y\fz" + full, 3},
        {full + "y\rz\r\n", 1},                      // CR prints over the line: still too long
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cut_lines(c.job, 595, 10), c.cut) << c.job;
}

TEST(CupsText, TheQueuesStateFromLpoptions) {
    auto idle = queue_state_of(fake_cups::attributes);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->name, "office");
    EXPECT_FALSE(idle->paused);
    auto paused = queue_state_of("copies=1 printer-state=5 printer-state-reasons=paused "
                                 "printer-uri-supported=ipp://localhost:631/printers/A4\n");
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->name, "A4");
    EXPECT_TRUE(paused->paused);
    EXPECT_FALSE(queue_state_of(""));
    EXPECT_FALSE(queue_state_of("lpoptions: No printers.\n"));
}

std::vector<std::string> expected_args(const std::string& title, int cpi, int top, int bottom) {
    return {"-t", title, "-o", "document-format=text/plain", "-o", "lpi=6", "-o", "cpi=" + std::to_string(cpi),
            "-o", "wrap=false", "-o", "page-top=" + std::to_string(top), "-o", "page-bottom=" + std::to_string(bottom),
            "-o", "page-left=18", "-o", "page-right=0"};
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
// Its lines after the last one with text: not sent at the end of a job.
const std::string muller_blank_end = "       \r\n       \r\n       \r\n       \r\n\r\n\r\n";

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
    EXPECT_EQ(cups.job(1), page.substr(0, page.size() - muller_blank_end.size()));  // up to the last line with text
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
            // The page's form feed and blank lines after its last text are not sent.
            EXPECT_EQ(cups.job(1), muller_print.substr(0, muller_print.size() - muller_blank_end.size()));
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
    EXPECT_EQ(cups.job(1), muller_print + muller_print.substr(0, muller_print.size() - muller_blank_end.size()));
    EXPECT_EQ(cups.args(1), expected_args("kov quick prints - test.dat", 10, 12, 11));  // Letter
    EXPECT_EQ(t.r.s.print.quick_print_lines, 18);  // f leaves the count alone
}

TEST(CupsQuickPrint, WhenCupsDoesNotTellThePaperTheSystemsIsTakenAndNamed) {
    struct {
        const char* lpoptions_first;  // before lpoptions answers
        const char* paper_line;
        environment env;
        std::string notice;
        int top, bottom;
    } cases[] = {
        {"", "lpoptions: Unable to get PPD file", {{"PAPERSIZE", "a4"}}, "CUPS did not tell the paper: A4 assumed (PAPERSIZE)", 36, 37},
        {"", "lpoptions: Unable to get PPD file", {{"PAPERSIZE", "letter"}}, "CUPS did not tell the paper: Letter assumed (PAPERSIZE)", 12, 11},
        {"", "PageSize/Page Size: *Envelope-DL", {{"PAPERSIZE", "letter"}}, "CUPS did not tell the paper: Letter assumed (PAPERSIZE)", 12, 11},
        // A server that does not answer: lpoptions is stopped after its share of the time.
        {"[ \"$1\" = -l ] || exec sleep 30", "", {{"PAPERSIZE", "A4"}}, "CUPS did not tell the paper: A4 assumed (PAPERSIZE)", 36, 37},
    };
    for (const auto& c : cases) {
        fake_cups cups;
        cups.set_lpoptions(fake_cups::attributes, std::string("echo '") + c.paper_line + "'", c.lpoptions_first);
        environment env = cups.env();
        env.insert(c.env.begin(), c.env.end());
        test_rig r(25, 80, true, env);
        r.s.name_data_file("test.dat");
        r.add(make_entry("Lee", "Bo"));
        r.s.current_entry = 0;
        quick_print(r.s);
        // The short limit after a hang-up keeps the wait for the silent lpoptions short.
        EXPECT_FALSE(hand_over_quick_prints_at_end(r.s, true).has_value());
        ASSERT_EQ(cups.calls(), 1) << c.notice;
        EXPECT_EQ(cups.args(1), expected_args("kov quick prints - test.dat", 10, c.top, c.bottom)) << c.notice;
        EXPECT_EQ(r.s.separator_notice, c.notice);
    }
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
    EXPECT_EQ(cups.job(1), muller_print.substr(0, muller_print.size() - muller_blank_end.size()));
    EXPECT_EQ(cups.args(2), expected_args("kov print run - test.dat", 17, 36, 37));
    std::string labels = cups.job(2);
    EXPECT_EQ(occurrences(labels, "\f"), 1);  // the second sheet ends with the job
    EXPECT_EQ(labels.substr(labels.size() - 2), "P ");  // the last label's last line: no sheet after it
    EXPECT_NE(labels.find("M\xc3\xbcller"), std::string::npos);

    quick_print(t.r.s);
    EXPECT_EQ(cups.calls(), 2);
    EXPECT_FALSE(hand_over_quick_prints_at_end(t.r.s, false));
    ASSERT_EQ(cups.calls(), 3);
    EXPECT_EQ(cups.job(3), muller_print.substr(0, muller_print.size() - muller_blank_end.size()));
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
        {{{"KOV_PRN", ""}}, "KOV_PRN is set to no printer: give it a path, |command or lp:queue"},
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

// The reason stands whole on the rows below the message, in at most two rows broken between
// words, without the path when the user typed it; the key prompt keeps its row.
TEST(CupsOpenOutput, TheReasonIsOnTheRowsBelowTheMessage) {
    const std::string seventy = "/nonexistent/" + std::string(48, 'd') + "/lpt1.out";  // 70 characters
    ASSERT_EQ(seventy.size(), 70u);
    const std::string cut = "..." + (seventy + seventy + ": No such file or directory").substr(44);
    struct {
        environment env;
        const char* name;
        std::vector<std::string> rows;
    } cases[] = {
        {{}, "LPT2", {" no printer is set for LPT2: KOV_LPT2 sets one"}},
        {{{"PATH", "/nonexistent"}}, "lpt1:", {" lp is not installed (package cups-client) and KOV_LPT1 is not", " set"}},
        {{}, "/nonexistent/x", {" No such file or directory"}},  // the typed name is on the screen
        {{{"KOV_LPT1", seventy}}, "LPT1", {" " + seventy.substr(0, 63), " " + seventy.substr(63) + ": No such file or directory"}},
        // A path too long for two rows loses its start, so that the reason stays whole.
        {{{"KOV_LPT1", seventy + seventy}}, "LPT1", {" " + cut.substr(0, 63), " " + cut.substr(63)}},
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
            for (size_t i = 0; i < 2; ++i) {
                const std::string row = i < c.rows.size() ? c.rows[i] : "";
                std::string shown = w.text(first + 2 + int(i), 15, 65);
                shown.erase(shown.find_last_not_of(' ') + 1);
                EXPECT_EQ(shown, row) << c.name << "\n" << w.dump();
                if (!row.empty()) {
                    EXPECT_EQ(w.attr(first + 2 + int(i), 15), r.s.message_colour);
                }
            }
            EXPECT_EQ(w.text(24, 20, 34), " *** Press ENTER to continue ***  ");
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

namespace {

// A session on the fake CUPS with more settings, holding two entries.
struct lp_rig {
    explicit lp_rig(const fake_cups& cups, const environment& more = {}) : r(25, 80, true, with(cups.env(), more)) {
        r.s.name_data_file("test.dat");
        r.add(make_entry("Lee", "Bo", "1 Road", "Town"));
        // Line 5 of the right column: 30 + 3 + 12 characters after the 43 before it.
        r.add(make_entry("Young", "Ann", "2 Road", "Town", "", std::string(29, 'C'), std::string(11, 'P')));
        r.s.current_entry = 0;
        r.s.full_redraw_pending = false;
    }
    static environment with(environment env, const environment& more) {
        for (const auto& [k, v] : more) env[k] = v;
        return env;
    }
    test_rig r;
};

TEST(CupsQueue, ANamedQueueTakesTheSameRoute) {
    fake_cups cups;
    lp_rig t(cups, {{"KOV_LPT2", "lp:office"}, {"KOV_PRN", "lp:office"}});
    t.r.term.add_keys("{F5}{F2}{Enter}{F2}");  // labels of 14 a sheet to LPT2, pitch 12
    print_routine_menu(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    std::vector<std::string> args = cups.args(1);
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"-d", "office", "-t", "kov print run - test.dat"}));
    EXPECT_EQ(std::vector<std::string>(args.begin() + 2, args.end()), expected_args("kov print run - test.dat", 12, 36, 37));
    EXPECT_EQ(cups.lpoptions_calls(), (std::vector<std::string>{"-p office", "-p office -l"}));
    EXPECT_EQ(cups.job(1).find("\r\n"), 0u);  // the converted job, its top margin first

    // Quick prints to PRN gather as on the default route and go to the queue.
    quick_print(t.r.s);
    EXPECT_EQ(cups.calls(), 1);
    send_form_feed(t.r.s);
    ASSERT_EQ(cups.calls(), 2);
    EXPECT_EQ(cups.args(2).at(1), "office");
    EXPECT_EQ(cups.args(2).at(3), "kov quick prints - test.dat");
}

TEST(CupsNotices, APausedQueueIsNamedOnceForEachJob) {
    fake_cups cups;
    cups.set_lpoptions("copies=1 printer-state=5 printer-state-reasons=paused printer-uri-supported=ipp://localhost/printers/office",
                       "echo 'PageSize/Page Size: *A4'");
    lp_rig t(cups);
    quick_print(t.r.s);
    t.r.term.add_keys("{F1}{Enter}{F1}{Enter}");  // roll labels to LPT1: the quick print goes first
    print_routine_menu(t.r.s);
    ASSERT_EQ(cups.calls(), 2);
    EXPECT_EQ(t.r.s.separator_notice, "queue office is paused and holds the job; queue office is paused and holds the job");
    EXPECT_EQ(t.r.term.bells_total, 2);
}

TEST(CupsNotices, NoSchedulerIsSaidInPlainWords) {
    fake_cups cups;
    cups.set_lpoptions("", "echo 'lpoptions: No printers.' >&2");
    cups.script("lpstat", "echo 'scheduler is not running'\n");
    lp_rig t(cups);
    t.r.term.add_keys("{Enter}");
    quick_print(t.r.s);
    send_form_feed(t.r.s);
    EXPECT_EQ(cups.calls(), 0);  // lp is not asked
    ASSERT_EQ(t.r.term.waits.size(), 1u);
    EXPECT_EQ(t.r.term.waits[0].text(4, 10, 26), " Printing to PRN failed.  ");
    EXPECT_EQ(t.r.term.waits[0].text(9, 10, 32), "the print service is not running");
}

TEST(CupsNotices, LinesCutAtThePapersEdgeAreCountedWithThePitchThatFitsThem) {
    struct {
        const char* keys;
        std::string notice;
    } cases[] = {
        {"{F5}{F1}{Enter}{F1}", "1 line cut at the paper's edge: pitch 12 or 17 fits them"},
        {"{F4}{F1}{Enter}{F1}", "1 line cut at the paper's edge: pitch 12 or 17 fits them"},
        {"{F5}{F1}{Enter}{F2}", ""},  // 51 + 45 characters: A4 holds 96 at pitch 12
        {"{F3}{F1}{Enter}", "1 line cut at the paper's edge"},  // the list has no other pitch
    };
    for (const auto& c : cases) {
        fake_cups cups;
        lp_rig t(cups);
        t.r.term.add_keys(c.keys);
        print_routine_menu(t.r.s);
        ASSERT_EQ(cups.calls(), 1) << c.keys;
        EXPECT_EQ(t.r.s.separator_notice, c.notice) << c.keys;
    }
}

TEST(CupsExport, AnExportToAPrinterWrapsAndCarriageReturnsEndLines) {
    fake_cups cups;
    lp_rig t(cups);
    t.r.term.add_keys("{Enter}lpt1{Enter}");
    export_ascii(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    std::vector<std::string> args = cups.args(1);
    EXPECT_NE(std::find(args.begin(), args.end(), "wrap=true"), args.end());
    EXPECT_EQ(cups.job(1).substr(0, 18), "Bo  \r\nLee  \r\n1 Roa");
    EXPECT_EQ(t.r.s.separator_notice, "");  // a wrapped job cuts nothing

    // To a file (or a printer set to one) the separator stays a lone CR.
    print_rig u;
    u.r.add(make_entry("Lee", "Bo"));
    u.term.add_keys("{Enter}lpt1{Enter}");
    export_ascii(u.s);
    EXPECT_EQ(u.lpt1().substr(0, 10), "Bo  \rLee  ");
}

TEST(CupsWait, ASilentServerIsWaitedForWithTheTimeLeft) {
    fake_cups cups;
    cups.set_lpoptions(fake_cups::attributes, "echo 'PageSize/Page Size: *A4'", "[ \"$1\" = -l ] || sleep 2");
    lp_rig t(cups);
    quick_print(t.r.s);
    send_form_feed(t.r.s);
    ASSERT_EQ(cups.calls(), 1);
    // On the list the notice stands on the row above the separator, left of "*** End of list ***".
    bool seen = false;
    for (const screen_snapshot& shot : t.r.term.progress)
        if (shot.text(21, 1, 28) == "Waiting for CUPS: 60 s left " || shot.text(21, 1, 28) == "Waiting for CUPS: 59 s left ")
            seen = true;
    EXPECT_TRUE(seen);
    ASSERT_FALSE(t.r.term.progress.empty());
    EXPECT_EQ(t.r.term.progress.back().text(21, 1, 28), std::string(28, ' '));  // wiped when the wait is over
}

}  // namespace
