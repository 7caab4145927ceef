// Letters of Korean, Chinese and Japanese: which script a character belongs to.
#pragma once

// A Hangul syllable (가 .. 힣).
inline bool is_hangul(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
// A Han character (Chinese characters, Japanese kanji, Korean hanja), 々 included.
inline bool is_han(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F) || c == 0x3005;
}
// A letter of hiragana or katakana, ー and the half-width katakana of phones included (the
// middle dot ・ is none).
inline bool is_kana(char32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0xFF66 && c <= 0xFF9F);
}
