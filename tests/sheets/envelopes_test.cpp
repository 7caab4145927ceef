// Envelopes: the sizes by their names, the recipient's and sender's blocks in their places,
// and the page turned as printers feed envelopes.
#include <gtest/gtest.h>

#include "sheets/envelopes.h"
#include "sheets/sheet_job.h"

namespace {

TEST(Envelopes, SizesByTheirNamesAndMedia) {
    struct {
        const char* name;
        const char* code;
        const char* media;
        double width, height;
    } cases[] = {
        {"DL", "DL", "EnvDL", 220, 110},          {"dl", "DL", "EnvDL", 220, 110},
        {"C5", "C5", "EnvC5", 229, 162},          {"c6", "C6", "EnvC6", 162, 114},
        {"C6/5", "C6/5", "EnvC65", 229, 114},     {"10", "10", "Env10", 241.3, 104.775},
        {"#10", "10", "Env10", 241.3, 104.775},   {"Monarch", "Monarch", "EnvMonarch", 190.5, 98.425},
    };
    for (const auto& c : cases) {
        auto e = find_envelope(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->code, c.code);
        EXPECT_EQ(e->media, c.media);
        EXPECT_NEAR(e->width, c.width, 1e-9);
        EXPECT_NEAR(e->height, c.height, 1e-9);
    }
    EXPECT_FALSE(find_envelope("C4"));
    EXPECT_FALSE(find_envelope("#"));
}

TEST(Envelopes, TheRecipientWhereThePostalConventionPutsIt) {
    // DIN 680: the window 90 x 45 mm, 20 mm from the left, 15 mm from the bottom (58 on C5).
    for (const char* code : {"DL", "C6", "C6/5", "C5"}) {
        const envelope_type e = *find_envelope(code);
        EXPECT_NEAR(e.recipient.x, 20, 1e-9) << code;
        EXPECT_NEAR(e.recipient.width, 90, 1e-9) << code;
        EXPECT_NEAR(e.recipient.height, 45, 1e-9) << code;
        EXPECT_NEAR(e.height - e.recipient.y - e.recipient.height, std::string(code) == "C5" ? 58 : 15, 1e-9) << code;
    }
    // US: right of centre in the lower half, 1/2 in from the right edge and 5/8 in from the bottom.
    for (const char* code : {"10", "Monarch"}) {
        const envelope_type e = *find_envelope(code);
        EXPECT_NEAR(e.recipient.x, e.width / 2, 1e-9) << code;
        EXPECT_NEAR(e.recipient.y, e.height / 2, 1e-9) << code;
        EXPECT_NEAR(e.width - e.recipient.x - e.recipient.width, 12.7, 1e-9) << code;
        EXPECT_NEAR(e.height - e.recipient.y - e.recipient.height, 15.875, 1e-9) << code;
        EXPECT_LT(e.sender.y + e.sender.height, e.recipient.y) << code;
    }
}

TEST(Envelopes, OneAPageTheSenderOnEachAndThePageTurnedForFeeding) {
    const envelope_type e = *find_envelope("DL");
    sheet_run_report report;
    sheet_run_options o;
    o.copies = 2;
    const std::vector<label_lines> people = {std::vector<std::string>{"Ann Lee", "1 Elm Rd", "Leeds"}, std::nullopt,
                                             std::vector<std::string>{"Bo Bee", "2 Oak St"}};
    auto pages = place_envelopes(e, people, {"Me", "My Road"}, o, report);
    ASSERT_EQ(pages.size(), 4u);  // two people, two copies each; the blank passed over
    EXPECT_EQ(report.pages, 4);
    EXPECT_EQ(report.labels, 4);
    ASSERT_EQ(pages[0].labels.size(), 2u);
    const placed_label& to = pages[0].labels[0];
    EXPECT_NEAR(to.lines[0].x, 20 + label_inset, 1e-9);
    EXPECT_EQ(to.lines[0].text, "Ann Lee");
    EXPECT_EQ(pages[0].labels[1].lines[0].text, "Me");
    EXPECT_EQ(pages[2].labels[0].lines[0].text, "Bo Bee");
    // Turned: a point (u, v) of the envelope as read is (v, 220 - u) on the portrait paper.
    const auto fed = turned_for_feeding(e, pages);
    const placed_line& l = fed[0].labels[0].lines[0];
    EXPECT_TRUE(l.turned);
    EXPECT_NEAR(l.x, to.lines[0].baseline, 1e-9);
    EXPECT_NEAR(l.baseline, 220 - to.lines[0].x, 1e-9);
    EXPECT_NEAR(fed[0].labels[0].x, to.y, 1e-9);
    EXPECT_NEAR(fed[0].labels[0].width, to.height, 1e-9);
    const sheet_type paper = envelope_as_fed(e);
    EXPECT_EQ(paper.paper, "EnvDL");
    EXPECT_NEAR(paper.paper_width, 110, 1e-9);
    EXPECT_NEAR(paper.paper_height, 220, 1e-9);
    const std::string job = sheet_job(paper, fed);
    EXPECT_EQ(job.rfind("kov-sheet 1\npaper 110.000 220.000\npage\nturned ", 0), 0u) << job;
    // The outline: the two blocks alone, to hold against a window envelope.
    sheet_run_options outline;
    outline.outline_page = true;
    sheet_run_report r2;
    auto boxes = place_envelopes(e, {}, {}, outline, r2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].outline_only);
    EXPECT_EQ(boxes[0].labels.size(), 2u);
}

}  // namespace
