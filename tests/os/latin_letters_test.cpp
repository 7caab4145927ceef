// Words of other scripts in Latin letters (ICU, loaded when first needed), and the
// spelling of text in code page 437 a word at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "os/icu_latin.h"
#include "os/transliterate.h"

namespace {

TEST(LatinLetters, WordsTheCodePageCannotHoldAreWrittenWholeInLatinLetters) {
    // The skip leaves the whole test, so the cases that need no ICU, such as Lukasiewicz, go
    // unchecked as well.
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    struct {
        const char* what;
        std::string in, language, out;
        // Counts the parts spelt by script, not each changed word: "Müller-Αθήνα" gives 1, as code
        // page 437 has the ü (\x81) and only the Greek part is rewritten, while Ł to L gives 0.
        size_t transliterated;
    } cases[] = {
        {"Greek by BGN/PCGN", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "", "Athina", 1},
        {"Korean", "\xEC\x84\x9C\xEC\x9A\xB8", "", "Seoul", 1},
        {"Chinese in words", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "", "Wang Xiaoming", 1},
        {"Russian by BGN without the primes of the soft and hard signs",
         "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0 \xD0\x9F\xD0\xBE\xD0\xB4\xD1\x8A\xD1\x8F\xD1\x87\xD0\xB5\xD0\xB2", "",
         "Olga Podyachev", 2},
        {"Ukrainian, as the person's language", "\xD0\x9A\xD0\xBB\xD0\xB8\xD1\x87\xD0\xBA\xD0\xBE", "uk",
         "Klychko", 1},
        {"a word the code page holds stays, with its Greek letters", "M\xC3\xBCller \xCF\x80\xCE\xA3\xC2\xB5", "",
         "M\x81ller \xE3\xE4\xE6", 0},
        {"Latin letters the code page lacks: the nearest spelling, no ICU needed", "\xC5\x81ukasiewicz 5\xE2\x82\xAC",
         "", "Lukasiewicz 5EUR", 0},
        {"each part of a word by itself", "M\xC3\xBCller-\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "",
         "M\x81ller-Athina", 1},
    };
    for (const auto& c : cases) {
        latin_rule rule;
        // Matters for letters that languages share: with "uk" the и of Кличко becomes y, where the
        // Russian table would give i.
        rule.language = c.language;
        const cp437_spelling s = spell_in_cp437(c.in, rule);
        EXPECT_EQ(s.text, c.out) << c.what;
        EXPECT_EQ(s.transliterated.size(), c.transliterated) << c.what;
        EXPECT_TRUE(s.dropped.empty()) << c.what;
        EXPECT_FALSE(s.without_icu) << c.what;
    }
    // A character that no script spells is dropped and named.
    const cp437_spelling smile = spell_in_cp437("Ann \xF0\x9F\x98\x80");
    // The space before the dropped character stays, and `dropped` holds that character's UTF-8
    // bytes unchanged.
    EXPECT_EQ(smile.text, "Ann ");
    EXPECT_EQ(smile.dropped, "\xF0\x9F\x98\x80");
}

TEST(LatinLetters, WithoutIcuEachLetterGetsItsNearestSpellingAndThatIsSaid) {
    // The chosen library outlasts this test, so the last line has to set it back for the tests
    // that follow.
    use_icu_library_for_tests("libkov-no-such-icu.so");
    EXPECT_FALSE(icu_available());
    const cp437_spelling greek = spell_in_cp437("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xC5\x81ukasz");
    EXPECT_TRUE(greek.without_icu);
    EXPECT_TRUE(greek.transliterated.empty());
    EXPECT_EQ(greek.text, "\xE0 Lukasz");  // only the alpha that code page 437 has
    use_icu_library_for_tests("");
}

TEST(LatinLetters, ALibraryThatAnswersWronglyIsNotUsedAndTheWordsAreSpeltAsWithoutIcu) {
    for (const char* fault : {"minus-length", "past-capacity", "half-surrogate", "null-open", "limit-past-length"}) {
        // The final 1 overwrites the value of the round before; with 0 all five rounds would run
        // with "minus-length".
        setenv("KOV_FAULTY_ICU", fault, 1);
        // Chosen anew in each round, because the round before ended with ICU counted as
        // unavailable and the next fault must be met afresh.
        use_icu_library_for_tests(KOV_FAULTY_ICU_PATH);
        const cp437_spelling greek = spell_in_cp437("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xC5\x81ukasz");
        EXPECT_TRUE(greek.without_icu) << fault;
        EXPECT_TRUE(greek.transliterated.empty()) << fault;
        EXPECT_EQ(greek.text, "\xE0 Lukasz") << fault;
        // Asked after the spelling: by then the wrong answers have been noticed, and a library
        // that loads still counts as missing, with its path in the reason.
        EXPECT_FALSE(icu_available()) << fault;
        EXPECT_EQ(icu_missing_reason(), std::string("ICU (") + KOV_FAULTY_ICU_PATH + ") gave answers that cannot be right")
            << fault;
    }
    // The checks above are EXPECTs, which carry on after a failure, so this clean-up is reached
    // even when a fault is handled wrongly.
    unsetenv("KOV_FAULTY_ICU");
    use_icu_library_for_tests("");
}

}  // namespace
