// Text from files shown in messages: controls escaped, letters kept.
#include <gtest/gtest.h>

#include <string>

#include "os/visible_text.h"

namespace {

TEST(VisibleText, ControlsAreEscapedAndLettersStay) {
    struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain ASCII", "Smith, John", "Smith, John"},
        {"letters of other scripts", "M\xC3\xBCller \xCE\xA9 \xD0\xAF \xE4\xB8\xAD", "M\xC3\xBCller \xCE\xA9 \xD0\xAF \xE4\xB8\xAD"},
        {"clear screen", "A\x1B[2JB", "A\\u001B[2JB"},
        {"window title (OSC 0, BEL)", "\x1B]0;owned\a", "\\u001B]0;owned\\u0007"},
        {"clipboard (OSC 52, ST)", "\x1B]52;c;ZWNobyBoaQ==\x1B\\", "\\u001B]52;c;ZWNobyBoaQ==\\u001B\\"},
        {"C1 CSI and NEL", "x\xC2\x9B" "31mx\xC2\x85", "x\\u009B31mx\\u0085"},
        {"DEL, tab, line ends", "a\x7F\tb\r\nc", "a\\u007F\\u0009b\\u000D\\u000Ac"},
        {"bidirectional controls", "\xE2\x80\xAE" "abc\xE2\x81\xA6\xD8\x9C\xE2\x80\x8F", "\\u202Eabc\\u2066\\u061C\\u200F"},
        {"U+00A0 and U+2010 are no controls", "a\xC2\xA0-\xE2\x80\x90", "a\xC2\xA0-\xE2\x80\x90"},
        {"a byte that is not UTF-8", "a\x9B" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(visible_text(c.in), c.out) << c.what;
}

TEST(VisibleText, CodePage437KeepsItsGlyphsButTheConsoleControls) {
    // ESC and the other low codes show as glyphs on the console; a line end, a carriage
    // return, a backspace, the bell and DEL would act instead.
    EXPECT_EQ(visible_cp437("M\x81ller\x1B\x10"), "M\x81ller\x1B\x10");
    EXPECT_EQ(visible_cp437("a\rb\nc\bd\ae\x7F"), "a\\u000Db\\u000Ac\\u0008d\\u0007e\\u007F");
}

}  // namespace
