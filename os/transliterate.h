// The nearest code page 437 spelling of a character the code page may lack (Ł as L, € as EUR).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "os/latin_rule.h"

// The code page 437 byte(s) for one character: its own byte where the code page has it,
// otherwise the C library's transliteration to CP437 (iconv "CP437//TRANSLIT", run under
// the C.UTF-8 locale whatever the user's locale is), such as "L" for Ł, "z" for ź and
// "EUR" for €. Empty when there is none; a "?" that the transliteration puts for a
// character it cannot convert counts as none.
std::string cp437_nearest(char32_t c);

// Text in code page 437, a word at a time (a word: what stands between blanks).
struct cp437_spelling {
    std::string text;                      // code page 437
    std::string dropped;                   // the characters (UTF-8) without any spelling, each once
    std::vector<std::string> transliterated;  // the words (UTF-8) of other scripts written in Latin letters
    bool without_icu = false;  // such words were spelt letter by letter, as ICU is not installed
    // Japanese kanji were read by their Chinese readings, as MeCab is not installed.
    bool without_japanese_reader = false;
};

// The rule applies to each part of a word between marks such as "-", "/" and digits
// ("Groß-Иванова" as Groß-Ivanova). A part that code page 437 holds whole stays as it is
// ("Müller", "πΣµ"). A part of
// another script (Greek, Cyrillic, Hebrew, Korean, Chinese, ...) that it cannot hold whole
// is written whole in Latin letters by ICU (icu_latin), never kept as the few of its
// letters that the code page has; without ICU each letter gets its nearest spelling.
// Any other part (Latin letters the code page lacks, symbols) gets the nearest spelling
// of each letter (cp437_nearest): Ł as L, € as EUR. A character without any is dropped.
// `rule` is the person's language and what the text is (icu_latin); an address line that is
// a country's name in its own script is the country's name in the user's language (the
// locale's, else English: icu_country_name), 日本 as Japan.
cp437_spelling spell_in_cp437(std::string_view utf8, const latin_rule& rule = {});
