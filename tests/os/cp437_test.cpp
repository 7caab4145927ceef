// The code page 437 table: every code round trips through Unicode and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "os/cp437.h"

namespace {

TEST(CodePage, AllCodesRoundTripThroughUnicode) {
    // Code 0 is left out because it cannot come back: it maps to a space, as checked below, and
    // the space is code 32.
    for (int code = 1; code < 256; ++code) {
        char32_t u = cp437_to_unicode(uint8_t(code));
        auto back = unicode_to_cp437(u);
        ASSERT_TRUE(back) << code;
        EXPECT_EQ(*back, code) << code;
    }
    EXPECT_EQ(cp437_to_unicode(16), U'►');
    EXPECT_EQ(cp437_to_unicode(179), U'│');
    EXPECT_EQ(cp437_to_unicode(196), U'─');
    EXPECT_EQ(cp437_to_unicode(205), U'═');
    EXPECT_EQ(cp437_to_unicode(218), U'┌');
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    std::string all;
    for (int code = 1; code < 256; ++code) all += char(code);
    bool mapped = false;
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(all), &mapped), all);
    EXPECT_TRUE(mapped);
    // The euro sign is not in code page 437. The flag is still true from the call before, so this
    // call must clear it itself.
    utf8_to_cp437("x€y", &mapped);
    EXPECT_FALSE(mapped);
}

}  // namespace
