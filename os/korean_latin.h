// Korean in Latin letters by the Revised Romanization, with the customary spellings of family names.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "os/latin_rule.h"

// A word of Hangul syllables (UTF-8) in Latin letters, first letter capital:
// - a family name by its customary spelling (김 Kim, 이 Lee, 박 Park, 최 Choi, ...), and a
//   word that begins with one and goes on with a given name as both ("최유림" Choi Yu-rim);
// - a given name syllable by syllable, without the sound changes, a hyphen between the
//   syllables (민준 Min-jun);
// - any other word by the Revised Romanization with its sound changes between syllables
//   (종로 Jongno, 신라 Silla, 해돋이 Haedoji), and in an address line a word's unit after a hyphen
//   (서울특별시 Seoul-teukbyeolsi, 테헤란로 Teheran-ro, 강남구 Gangnam-gu).
// Nothing when the word holds anything but Hangul syllables.
std::optional<std::string> korean_latin(std::string_view word, latin_rule::part what);
