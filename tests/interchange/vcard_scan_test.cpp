// The scanning of a vCard file into cards: what each card holds of the file's lines, and in
// which order the cards come, nested and cut-off ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/vcard_scan.h"

namespace {

// A card as the scanner hands it on, in a form that compares whole.
struct card_seen {
    int number, first_line, depth;
    std::vector<std::string> lines;  // "line number: text"
    std::string text;
    std::string cut;
    bool operator==(const card_seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const card_seen& c) {
    out << "card " << c.number << " at " << c.first_line << " depth " << c.depth << " cut '" << c.cut << "' [";
    for (const std::string& l : c.lines) out << l << " | ";
    return out << "] text '" << c.text << "'";
}

std::vector<card_seen> scanned(const std::string& text, std::vector<std::string>* notes = nullptr) {
    std::vector<card_seen> cards;
    scan_vcards(
        text,
        [&](scanned_card&& c) {
            card_seen s{c.number, c.first_line, c.depth, {}, c.text(), c.cut.value_or("")};
            for (const content_line& l : c.lines) s.lines.push_back(std::to_string(l.number) + ": " + l.text);
            cards.push_back(s);
        },
        [&](std::string&& note) {
            if (notes) notes->push_back(note);
        });
    return cards;
}

TEST(VcardScan, NestedCardsAreCardsOfTheirOwnAndLeaveTheOuterCardsTextAndLines) {
    const std::string file =
        "BEGIN:VCARD\r\nN:parent\r\nAGENT:\r\nBEGIN:VCARD\n N:nest1\r\r\nN:\r\n  more\r\nEND:VCARD\r\n"
        "# a comment\r\nTEL:1\r\nEND:VCARD\r\n";
    const std::vector<card_seen> want = {
        {2, 4, 1, {"5:  N:nest1", "6: N: more"}, "BEGIN:VCARD\r\n N:nest1\r\nN:\r\n  more\r\nEND:VCARD\r\n", ""},
        {1, 1, 0, {"2: N:parent", "3: AGENT:", "10: TEL:1"},
         "BEGIN:VCARD\r\nN:parent\r\nAGENT:\r\n# a comment\r\nTEL:1\r\nEND:VCARD\r\n", ""},
    };
    // " N:nest1" right after BEGIN:VCARD is no fold of it: nothing is joined to a card's edge.
    EXPECT_EQ(scanned(file), want);
}

TEST(VcardScan, CardsWithoutAnEndAreCutWhereTheirOwnLinesStop) {
    std::vector<std::string> notes;
    const std::vector<card_seen> got = scanned(
        "text before\nBEGIN:VCARD\nN:A\nBEGIN:VCARD\nN:B\nEND:VCARD\nEND:VCARD\nmore\nBEGIN:VCARD\nN:C\n"
        "BEGIN:VCARD\nN:D\n\n",
        &notes);
    const std::vector<card_seen> want = {
        {2, 4, 1, {"5: N:B"}, "BEGIN:VCARD\r\nN:B\r\nEND:VCARD\r\n", ""},
        {1, 2, 0, {"3: N:A"}, "BEGIN:VCARD\r\nN:A\r\nEND:VCARD\r\n", ""},
        {3, 9, 0, {"10: N:C"}, "", "no END:VCARD before line 11 (the card starts at line 9)"},
        {4, 11, 1, {"12: N:D"}, "", "cut off by the end of the file at line 12 (the card starts at line 11)"},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(notes, (std::vector<std::string>{"line 1: text outside the cards; passed over",
                                               "line 8: text outside the cards; passed over"}));
}

TEST(VcardScan, LongLinesFoldsAndSoftBreaksOfAnyNumberAreJoined) {
    // Shapes that once cost time by the square of their length: each is read in one pass.
    std::string folds = "BEGIN:VCARD\r\nNOTE:";
    std::string note_value;
    for (int i = 0; i < 100000; ++i) {
        folds += "ab\r\n ";
        note_value += "ab";
    }
    folds += "=\r\nEND:VCARD\r\n";
    note_value += "=";
    std::string soft = "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:";
    for (int i = 0; i < 100000; ++i) soft += "a=\r\n";
    soft += "b\r\nEND:VCARD\r\n";
    const std::vector<card_seen> a = scanned(folds), b = scanned(soft);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].lines.size(), 1u);
    EXPECT_EQ(a[0].lines[0], "2: NOTE:" + note_value);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].lines.size(), 1u);
    EXPECT_EQ(b[0].lines[0], "2: NOTE;ENCODING=QUOTED-PRINTABLE:" + std::string(100000, 'a') + "b");
}

}  // namespace
