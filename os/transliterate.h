// The nearest code page 437 spelling of a character the code page may lack (Ł as L, € as EUR).
#pragma once
#include <string>

// The code page 437 byte(s) for one character: its own byte where the code page has it,
// otherwise the C library's transliteration to CP437 (iconv "CP437//TRANSLIT", run under
// the C.UTF-8 locale whatever the user's locale is), such as "L" for Ł, "z" for ź and
// "EUR" for €. Empty when there is none; a "?" that the transliteration puts for a
// character it cannot convert counts as none.
std::string cp437_nearest(char32_t c);
