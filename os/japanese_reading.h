// Japanese text in words with their readings, by MeCab, loaded when a Japanese word first needs it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One word of a Japanese text as MeCab reads it.
struct japanese_word {
    std::string surface;  // as written (UTF-8)
    std::string reading;  // in katakana; "" when the dictionary does not know the word
    bool suffix = false;  // a suffix of the word before it (東京 + 都, 渋谷 + 区)
    bool number = false;  // digits
};

// The words of `text` (UTF-8) with their readings, by MeCab (libmecab2) with a UTF-8
// dictionary (mecab-ipadic-utf8), loaded with dlopen the first time a word needs it, so that
// a start of kov never maps it. Nothing when MeCab or its dictionary is not installed, or
// its answer is not the text cut into words (a dictionary of another encoding, say).
std::optional<std::vector<japanese_word>> japanese_words(std::string_view text);

// Why Japanese words could not be read, for the one-line note.
std::string japanese_missing_reason();

// For tests: `library` is loaded as libmecab at the next use instead of the installed one
// (a name that does not load stands for a machine without MeCab; empty: the installed one).
void use_mecab_library_for_tests(const std::string& library);
