// Letters that code page 437 lacks in whole runs of kov: no key at a question that takes one
// key, the whole spelling in text being typed, the same letters typed or pasted, and a
// transliteration library that answers wrongly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "book/startup.h"
#include "os/icu_latin.h"
#include "support/kov_test.h"

namespace {

const std::string header2 = "  2  48  96  31   4  14@";
const std::string smith = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
const std::string young = "Ann @Young @ @ @ @ @ @ @ @";

std::string repeat(const std::string& keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// The screen at the last wait of a run of kov on a book of Smith and Young.
screen_snapshot screen_after(const temp_dir& dir, const std::string& keys, const environment& env) {
    working_directory here(dir.path);
    write_file(dir.file("book.dat"), header2 + smith + young);
    scripted_terminal term;
    term.add_keys(keys);
    run_kov({dir.file("book.dat")}, env, term);
    return term.last();
}

TEST(OtherLetters, ALetterTheCodePageLacksAnswersNoQuestionThatTakesOneKey) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    temp_dir printers;
    const environment env{{"KOV_LPT1", printers.file("lpt1.txt")}, {"KOV_PRN", printers.file("prn.txt")}};
    const char* const questions[] = {
        "",                // the list screen
        "{Tab}",           // "Current entry for last name is"
        "{Tab}{F2}{F2}",   // ... for address line 1
        "{F2}",            // the routine menu
        "{F2}{F4}{F1}",    // the printer's question before a run
        "{F2}{F4}",        // the destination menu
        "{F7}",            // the export's separator
        "{Enter}",         // the entry shown in full
    };
    for (const char* question : questions) {
        temp_dir dir;
        const screen_snapshot before = screen_after(dir, question, env);
        for (const char* letter : {"\xD0\x96", "\xD0\xA9", "\xE2\x82\xAC", "\xC5\x81"}) {  // Ж Щ € Ł
            const screen_snapshot after = screen_after(dir, std::string(question) + letter, env);
            EXPECT_EQ(after.dump(), before.dump()) << question << " then " << letter;
        }
    }
}

TEST(OtherLetters, ThePitchQuestionAndTheSeparatorWaitForAKeyOfTheirOwn) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    temp_dir dir;
    working_directory here(dir.path);
    write_file(dir.file("book.dat"), header2 + smith + young);
    const environment env{{"KOV_LPT1", dir.file("lpt1.txt")}};
    // F2 F4 F1, Ж: the question before the run stays, and the pitch is asked after it.
    {
        scripted_terminal term;
        term.add_keys("{F2}{F4}{F1}\xD0\x96");
        run_kov({dir.file("book.dat")}, env, term);
        EXPECT_NE(term.last().dump().find("Ensure printer 1 is on and press ENTER."), std::string::npos)
            << term.last().dump();
        scripted_terminal next;
        next.add_keys("{F2}{F4}{F1}\xD0\x96{Enter}");
        run_kov({dir.file("book.dat")}, env, next);
        EXPECT_NE(next.last().dump().find("Select desired pitch for laser printer font"), std::string::npos)
            << next.last().dump();
    }
    // F7, Ж, e.txt, Enter: the separator is e and the file .txt.
    {
        scripted_terminal term;
        term.add_keys("{F7}\xD0\x96" "e.txt{Enter}x{Esc}");
        EXPECT_EQ(run_kov({dir.file("book.dat")}, env, term), 0);
        EXPECT_FALSE(file_exists(dir.file("he.txt")));
        EXPECT_EQ(read_file(dir.file(".txt")).substr(0, 18), "Mr. J.  eSmith  e1");
    }
}

// The book after adding one entry whose last name is typed by `type` (add_keys or add_pasted).
std::string last_name_stored(const std::string& name, bool pasted) {
    temp_dir dir;
    scripted_terminal term;
    term.add_keys("{Ins}");
    if (pasted) term.add_pasted(name);
    else term.add_keys(name);
    term.add_keys("{Enter}" + repeat("{Enter}", 8) + "{Esc}{Esc}");
    run_kov({dir.file("book.dat")}, environment{}, term);
    const std::string book = read_file(dir.file("book.dat"));
    const size_t first_end = book.find('@', 24);
    return book.substr(first_end + 1, book.find('@', first_end + 1) - first_end - 1);
}

TEST(OtherLetters, AWordTypedKeyByKeyGetsTheLettersOfTheSameWordPasted) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Gro\xC3\x9F-\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0", "Gro\xE1-Ivanova "},
        {"\xC3\x85lborg/\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\x8F" "lborg/Moskva "},
        {"\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82",
         "Papadopoulos "},
        {"\xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0 \xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1", "Zhanna Papa "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(last_name_stored(c.typed, false), c.stored) << c.typed << " typed";
        EXPECT_EQ(last_name_stored(c.typed, true), c.stored) << c.typed << " pasted";
    }
}

TEST(OtherLetters, AWordBeingTypedShowsItsLettersAndIsSpeltWholeWhenItEnds) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    temp_dir dir;
    scripted_terminal term;
    // Π, α: P and the code page's alpha meanwhile; at the blank, the whole word.
    term.add_keys("{Ins}\xCE\xA0\xCE\xB1{Space}{BS}{BS}\xD0\x96{BS}");
    run_kov({dir.file("book.dat")}, environment{}, term);
    const std::vector<screen_snapshot>& w = term.waits;
    ASSERT_GE(w.size(), 6u);
    const auto shows = [](const screen_snapshot& s, const std::string& text) {
        return s.dump().find(text) != std::string::npos;
    };
    EXPECT_TRUE(shows(w[w.size() - 6], "P\xCE\xB1")) << w[w.size() - 6].dump();  // as typed
    EXPECT_TRUE(shows(w[w.size() - 5], ">Pa ")) << w[w.size() - 5].dump();      // spelt whole
    EXPECT_TRUE(shows(w[w.size() - 2], "Zh")) << w[w.size() - 2].dump();
    EXPECT_FALSE(shows(w.back(), "Zh")) << w.back().dump();
    EXPECT_TRUE(shows(w.back(), "PZ")) << w.back().dump();  // Backspace takes back one letter
}

TEST(OtherLetters, ALibraryThatAnswersWronglyNeitherEndsTheSessionNorLosesWhatWasDone) {
    setenv("KOV_FAULTY_ICU", "minus-length", 1);
    use_icu_library_for_tests(KOV_FAULTY_ICU_PATH);
    temp_dir dir;
    write_file(dir.file("book.dat"), header2 + smith + young);
    scripted_terminal term;
    term.add_keys("{Del}{Ins}");
    term.add_pasted("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1");  // Αθήνα
    term.add_keys(repeat("{Enter}", 9) + "{Esc}{Esc}");
    EXPECT_EQ(run_kov({dir.file("book.dat")}, environment{}, term), 0);
    // Smith deleted; the word kept the letters code page 437 has, as without ICU.
    EXPECT_EQ(read_file(dir.file("book.dat")), header2 + young + " @\xE0 @ @ @ @ @ @ @ @");
    unsetenv("KOV_FAULTY_ICU");
    use_icu_library_for_tests("");
}

}  // namespace
