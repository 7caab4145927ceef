#include <gtest/gtest.h>

#include "os/icu_latin.h"

#include "console/terminal_decode.h"

namespace {

using ri = raw_input;

std::vector<key_event> decode(std::vector<raw_input> batch) { return decode_inputs(batch, true); }

bool same(const key_event& a, const key_event& b) { return a.scan == b.scan && a.ch == b.ch; }

TEST(Colours, PcOrderToAnsiOrder) {
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(pc_to_ansi(pc), ansi[pc]) << pc;
}

TEST(Colours, SixteenAndEightColourTerminals) {
    cell_look bright_on_blue = look_for_attribute(0x1F, false, false, 16);
    EXPECT_EQ(bright_on_blue.fg, 15);
    EXPECT_EQ(bright_on_blue.bg, 4);
    EXPECT_FALSE(bright_on_blue.bold);
    cell_look black = look_for_attribute(0x00, false, false, 16);
    EXPECT_EQ(black.fg, 0);  // black on black, never the terminal's own colours
    EXPECT_EQ(black.bg, 0);
    EXPECT_FALSE(black.invisible);
    // Bit 7: a bright background while blinking is off, a blink when it is on.
    EXPECT_EQ(look_for_attribute(0xCE, false, false, 16).bg, 9);
    cell_look blinking = look_for_attribute(0xCE, false, true, 16);
    EXPECT_EQ(blinking.bg, 1);
    EXPECT_TRUE(blinking.blink);
    EXPECT_FALSE(look_for_attribute(0x4E, false, true, 16).blink);
    // 8 colours: a bright foreground is bold, a bright background dark.
    cell_look eight = look_for_attribute(0xCE, false, false, 8);
    EXPECT_EQ(eight.fg, 3);
    EXPECT_TRUE(eight.bold);
    EXPECT_EQ(eight.bg, 1);
}

TEST(Colours, MonochromeRendering) {
    struct {
        uint8_t attr;
        bool reverse, bold, underline, invisible;
    } cases[] = {
        {0x70, true, false, false, false},  {0x07, false, false, false, false}, {0x0F, false, true, false, false},
        {0x01, false, false, true, false},  {0x09, false, true, true, false},   {0x00, false, false, false, true},
        {0x1F, false, true, false, false},
    };
    for (auto c : cases) {
        cell_look l = look_for_attribute(c.attr, true, false, 16);
        EXPECT_EQ(l.reverse, c.reverse) << int(c.attr);
        EXPECT_EQ(l.bold, c.bold) << int(c.attr);
        EXPECT_EQ(l.underline, c.underline) << int(c.attr);
        EXPECT_EQ(l.invisible, c.invisible) << int(c.attr);
        EXPECT_EQ(l.fg, -1);
    }
    EXPECT_TRUE(look_for_attribute(0xF0, true, true, 16).blink);
    EXPECT_TRUE(look_for_attribute(0x70, false, false, 0).reverse);  // a terminal without colours
}

TEST(KeyDecoding, FunctionKeysByTerminfoNumber) {
    struct {
        int n;
        bool xterm;
        int scan;
    } cases[] = {{1, true, 59},    {10, true, 68},   {11, true, 133},  {12, false, 134}, {13, true, 84},
                 {22, true, 93},   {25, true, 94},   {34, true, 103},  {49, true, 104},  {58, true, 113},
                 {13, false, -1},  {37, true, -1},   {64, true, -1}};
    for (auto c : cases) {
        auto k = key_for_function_number(c.n, c.xterm);
        if (c.scan < 0) {
            EXPECT_FALSE(k) << c.n;
        } else {
            ASSERT_TRUE(k) << c.n;
            EXPECT_EQ(k->scan, c.scan) << c.n;
            EXPECT_EQ(k->ch, 0);
        }
    }
}

TEST(KeyDecoding, EditingAndCursorKeysWithModifiers) {
    struct {
        const char* name;
        int scan;
    } cases[] = {{"kich1", 82}, {"kdch1", 83}, {"khome", 71}, {"kend", 79}, {"kpp", 73},  {"knp", 81},
                 {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"kLFT", 75}, {"kDC", 83},
                 {"kLFT5", 115}, {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117}, {"kUP3", 152}, {"kDN2", 80},
                 {"kbs", 14},   {"kent", 28},  {"kcbt", 15},  {"kxyz", -1}, {"kUP9", -1}};
    for (auto c : cases) {
        auto k = key_for_capability(c.name);
        if (c.scan < 0) {
            EXPECT_FALSE(k) << c.name;
        } else {
            ASSERT_TRUE(k) << c.name;
            EXPECT_EQ(k->scan, c.scan) << c.name;
        }
    }
}

TEST(KeyDecoding, TypedCharacters) {
    EXPECT_TRUE(same(*key_for_character('a'), {30, 'a'}));
    EXPECT_TRUE(same(*key_for_character('A'), {30, 'A'}));  // a letter acts in either case
    EXPECT_TRUE(same(*key_for_character('\r'), {28, 13}));
    EXPECT_TRUE(same(*key_for_character(27), {1, 27}));
    EXPECT_TRUE(same(*key_for_character(127), {14, 8}));
    EXPECT_TRUE(same(*key_for_character(3), {46, 3}));  // Ctrl-C is an ordinary key
    EXPECT_TRUE(same(*key_for_character(U'é'), {0, 130}));
    EXPECT_TRUE(same(*key_for_character(U'►'), {0, 16}));
    EXPECT_FALSE(key_for_character(U'€'));  // no such character in code page 437
}

TEST(KeyDecoding, LettersTheCodePageLacksAreOneKeyOfTextAndNoCommandKey) {
    // A key alone, and a word that arrives together: one key of text each, which only a
    // line being typed takes, never several keys that could answer several questions.
    struct {
        const char* what;
        std::u32string typed;
        std::vector<std::string> texts;  // the keys: text, or "" for a plain key
    } cases[] = {
        {"a Latin letter the code page lacks", U"\u0141", {"\xC5\x81"}},
        {"the euro sign, spelt EUR by the line alone", U"\u20AC", {"\xE2\x82\xAC"}},
        {"a Cyrillic key", U"\u0416", {"\xD0\x96"}},
        {"a pasted word, code page 437 letters and all", U"Gro\u00DF-\u0418\u0432",
         {"Gro\xC3\x9F-\xD0\x98\xD0\xB2"}},
        {"words apart; a word the code page holds is plain keys", U"\u0416 \u03C0\u03A3",
         {"\xD0\x96", "", "", ""}},
    };
    for (const auto& c : cases) {
        std::vector<raw_input> batch;
        for (char32_t ch : c.typed) batch.push_back(ri::chr(ch));
        const std::vector<key_event> keys = decode_inputs(batch, true);
        ASSERT_EQ(keys.size(), c.texts.size()) << c.what;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].text, c.texts[i]) << c.what;
            if (!keys[i].text.empty()) {
                EXPECT_EQ(keys[i].scan, 0) << c.what;
                EXPECT_EQ(keys[i].ch, 0) << c.what;
            }
        }
    }
    EXPECT_TRUE(same(decode({ri::chr('p')})[0], {25, 'p'}));
    // In a batch: characters without any spelling and invalid bytes type nothing and are
    // counted for the bell; the rest of the word still counts.
    int refused = 0;
    const auto keys =
        decode_inputs({ri::chr('a'), ri::chr(U'\U0001F600'), ri::bad(), ri::chr(U'\u017A'), ri::chr(1)}, true, &refused);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].text, "a");  // typed with the word it came in
    EXPECT_EQ(keys[1].text, "\xC5\xBA");
    EXPECT_EQ(keys[2].scan, 30);  // Ctrl-A: a key, not refused
    EXPECT_EQ(refused, 2);
}

// What the reader makes of bytes: characters as c, invalid inputs as '!'.
std::u32string read_utf8(const std::vector<std::string>& reads) {
    utf8_reader reader;
    std::u32string out;
    for (const std::string& bytes : reads) {
        std::vector<raw_input> in;
        for (char b : bytes) reader.feed(uint8_t(b), in);
        for (const raw_input& r : in) out += r.kind == raw_input::invalid ? U'!' : r.ch;
        out += U'|';  // the end of a read
    }
    return out;
}

TEST(Utf8Reader, InvalidBytesAreRefusedOneByOneAndDecodingGoesOn) {
    struct {
        std::vector<std::string> reads;
        std::u32string want;
    } cases[] = {
        {{"Inv\xff\xfeXYZ"}, U"Inv!!XYZ|"},
        {{"a\xc3" "b"}, U"a!b|"},
        {{"a", "\xc3", "b"}, U"a||!b|"},    // the cut character is refused when b comes
        {{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, U"é€😀|"},
        {{"\xe2\x82", "\xac"}, U"|€|"},     // a character across two reads
        {{"\xc0\xaf\xe0\x80\xaf"}, U"!!!!!|"},  // overlong forms
        {{"\xed\xa0\x80"}, U"!!!|"},         // a surrogate
        {{"\xf4\x90\x80\x80"}, U"!!!!|"},    // beyond U+10FFFF
        {{"\x80z"}, U"!z|"},                   // a continuation byte alone
    };
    for (const auto& c : cases) EXPECT_EQ(read_utf8(c.reads), c.want);
}

TEST(KeyDecoding, EscAloneAndAltCombinations) {
    auto esc = ri::chr(27);
    auto keys = decode({esc});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(same(keys[0], {1, 27}));
    // The documented alternatives: Alt+1..Alt+0 for F1..F10, Alt+I for Ins.
    struct {
        raw_input next;
        key_event want;
    } alts[] = {
        {ri::chr('1'), {59, 0}}, {ri::chr('9'), {67, 0}}, {ri::chr('0'), {68, 0}},
        {ri::chr('i'), {82, 0}}, {ri::chr('I'), {82, 0}},
    };
    for (auto& a : alts) {
        keys = decode({esc, a.next});
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_TRUE(same(keys[0], a.want)) << int(keys[0].scan);
    }
    // Any other key after an Esc in the same read is Esc and then that key: Esc d ends the
    // list screen, it never deletes.
    struct {
        raw_input next;
        key_event then;
    } others[] = {
        {ri::chr('d'), {32, 'd'}},      {ri::chr('D'), {32, 'D'}},  {ri::chr('x'), {45, 'x'}},
        {ri::fkey(1), {59, 0}},         {ri::cap("kcub1"), {75, 0}}, {ri::chr(U'é'), {0, 130}},
        {ri::chr('\r'), {28, 13}},
    };
    for (auto& o : others) {
        keys = decode({esc, o.next});
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_TRUE(same(keys[0], {1, 27}));
        EXPECT_TRUE(same(keys[1], o.then)) << int(keys[1].scan);
    }
    EXPECT_EQ(decode({esc, esc}).size(), 2u);
    // Esc, Alt+2 and Esc again in one read.
    keys = decode({esc, esc, ri::chr('2'), esc});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(same(keys[0], {1, 27}));
    EXPECT_TRUE(same(keys[1], {60, 0}));
    EXPECT_TRUE(same(keys[2], {1, 27}));
}

TEST(KeyDecoding, UnknownSequencesTypeNothingAndResizeIsNoKey) {
    // ESC [ 1 ; 9 9 Z, ESC O x: dropped whole; the key after them still counts.
    std::vector<raw_input> batch = {ri::chr(27), ri::chr('['), ri::chr('1'), ri::chr(';'), ri::chr('9'),
                                    ri::chr('9'), ri::chr('Z'), ri::chr(27),  ri::chr('O'), ri::chr('x'),
                                    ri::chr('q'), {raw_input::resize, 0, 0, {}}};
    auto keys = decode(batch);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ch, 'q');
    EXPECT_TRUE(decode({{raw_input::resize, 0, 0, {}}}).empty());
}

TEST(TerminalSettings, EscapeDelayAndSizeNotice) {
    EXPECT_EQ(escape_delay_ms(nullptr), 25);
    EXPECT_EQ(escape_delay_ms(""), 25);
    EXPECT_EQ(escape_delay_ms("10"), 10);
    EXPECT_EQ(escape_delay_ms("0"), 0);
    EXPECT_EQ(escape_delay_ms("fast"), 25);
    EXPECT_EQ(escape_delay_ms("-5"), 25);
    EXPECT_EQ(size_notice(25, 80, 80), "Please enlarge the terminal to 80x25");
    EXPECT_EQ(size_notice(25, 80, 10), "80x25");
    EXPECT_EQ(size_notice(25, 80, 3), "80x");
}

}  // namespace
