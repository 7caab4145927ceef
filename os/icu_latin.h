// Words of other scripts in Latin letters by ICU's transforms, loaded when a word first needs them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The word (UTF-8) in Latin letters without accents, as a name is written abroad:
// Cyrillic by BGN/PCGN without its prime marks (Russian-Latin/BGN, Ukrainian-Latin/BGN),
// every other script by ICU's Any-Latin, then Latin-ASCII; the blanks that Any-Latin puts
// between the syllables of Chinese and Japanese are dropped, and a word of a script
// without capitals starts with one. Nothing when ICU is not installed, cannot
// transform the word or answers what no working ICU answers (every answer is checked).
//
// ICU (libicui18n, any version: the one installed is found when first needed) is loaded
// with dlopen the first time a word needs it, so that a start of kov never maps it; once
// loaded it stays for the process, and holds nothing of a program run.
// `context` is the text the word stands in (a person's names and address): a Ukrainian
// letter anywhere in it makes Cyrillic words Ukrainian.
std::optional<std::string> icu_latin(std::string_view word, std::string_view context = {});

// True when ICU can be loaded (it is, after this call) and has not given an answer that
// cannot be right (then it is not used again, and words are spelt as without it).
bool icu_available();

// Why ICU is not used, for the one-line note: not installed, or a library that misbehaved.
std::string icu_missing_reason();

// For tests: `library` is loaded as ICU's libicui18n at the next use instead of the
// installed one (a name that does not load stands for a machine without ICU; empty: the
// installed one again).
void use_icu_library_for_tests(const std::string& library);
