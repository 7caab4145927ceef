// Japanese kana in Latin letters by Hepburn, as passports write it (no marks for long vowels).
#pragma once
#include <string>
#include <string_view>

// Hiragana or katakana (UTF-8) in small Latin letters: シ shi, チ chi, ツ tsu, フ fu, ジ ji,
// ッ doubles the consonant after it (マッチ matchi), a long vowel is written once (トウキョウ
// tokyo, ユウコ yuko; イノウエ inoue keeps its u before a vowel), ー is dropped. Anything
// but kana passes through as it is.
std::string kana_latin(std::string_view kana);
