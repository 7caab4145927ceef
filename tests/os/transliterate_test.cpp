#include <gtest/gtest.h>

#include <clocale>

#include "os/transliterate.h"

namespace {

TEST(Transliterate, OwnByteNearestLetterOrNone) {
    struct {
        char32_t c;
        const char* want;
    } cases[] = {
        {U'a', "a"},        {U'@', "@"},         {U'é', "\x82"},  {U'►', "\x10"},  // the code page has them
        {U'Ł', "L"},        {U'ź', "z"},         {U'ő', "o"},     {U'€', "EUR"},   // the nearest spelling
        {U'\u4E2D', ""},    {U'\U0001F600', ""},                                    // none ("?" is none)
        {0x07, ""},         {0xD800, ""},        {0x110000, ""},
    };
    for (const auto& k : cases) EXPECT_EQ(cp437_nearest(k.c), k.want) << uint32_t(k.c);
}

TEST(Transliterate, TheUsersLocaleDoesNotMatter) {
    // Under the C locale iconv alone would give "?" for Ł; the function names its own.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(cp437_nearest(U'Ł'), "L");
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
