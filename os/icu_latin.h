// Words of other scripts in Latin letters by ICU's transforms, loaded when a word first needs them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "os/latin_rule.h"

// The word (UTF-8, one script) in Latin letters without accents, as a name is written abroad,
// by the transform of its language (`rule.language`, unless its own letters tell another):
// Cyrillic by BGN/PCGN without its prime marks (Russian, Ukrainian, Belarusian, Bulgarian,
// Serbian, Macedonian, ... -Latin/BGN), Greek, Armenian and Georgian by BGN/PCGN too, Korean
// by the Revised Romanization (korean_latin, without ICU), Japanese (kana, or Han in a
// Japanese person's text) by its readings in Hepburn (japanese_words, MeCab; without it kanji
// by Chinese readings, and `japanese_unread` is set), Chinese in words (ICU's word breaks,
// a name in one), every other script by ICU's Any-Latin; then Latin-ASCII. The blanks that
// Any-Latin puts between the syllables of one word are dropped; a word of a script without
// capitals starts with one; a capital spelt with several letters keeps one capital unless
// the word is in capitals (Щука Shchuka, ЩУКА SHCHUKA). Nothing when ICU is not installed,
// cannot transform the word or answers what no working ICU answers (every answer is checked).
//
// ICU (libicui18n, any version: the one installed is found when first needed) is loaded
// with dlopen the first time a word needs it, so that a start of kov never maps it; once
// loaded it stays for the process, and holds nothing of a program run.
std::optional<std::string> icu_latin(std::string_view word, const latin_rule& rule = {}, bool* japanese_unread = nullptr);

// The name of the country that `line` (UTF-8) names in its own language (日本, Ελλάδα,
// България, 대한민국) as ICU's names of regions give it in `user_language` (ISO 639; "" for
// English), or in English when that is not written in Latin letters. Nothing for any other line.
std::optional<std::string> icu_country_name(std::string_view line, std::string_view user_language);

// True when ICU can be loaded (it is, after this call) and has not given an answer that
// cannot be right (then it is not used again, and words are spelt as without it).
bool icu_available();

// Why ICU is not used, for the one-line note: not installed, or a library that misbehaved.
std::string icu_missing_reason();

// For tests: `library` is loaded as ICU's libicui18n at the next use instead of the
// installed one (a name that does not load stands for a machine without ICU; empty: the
// installed one again).
void use_icu_library_for_tests(const std::string& library);
