/*
 * Spells kana in Latin letters in one pass, after half-width katakana and hiragana have been
 * turned into full-width katakana so that one table serves them all. A syllable is looked up,
 * joined with a small kana after it, tested for being the second half of a long vowel, and then
 * given the doubled consonant that a ッ before it asked for. Two values carry over between
 * syllables: a pending ッ and the letter the last syllable ended in. Joining comes before the
 * long-vowel test because it may use up a second character, and the test looks at the one after.
 */
#include "os/kana_latin.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "os/cp437.h"

namespace {

// Katakana, hiragana shifted onto it.
char32_t katakana(char32_t c) { return c >= 0x3041 && c <= 0x3096 ? c + 0x60 : c; }

// The half-width katakana of phones (ｱﾝﾄﾞｳ) as the full-width ones, their voicing marks
// ﾞ and ﾟ joined to the letter before them.
std::vector<char32_t> full_width(const std::vector<char32_t>& in) {
    // In code point order from U+FF66 to U+FF9D, 56 letters, so that the offset is the index: ｱ
    // (U+FF71) is 11, ア. A letter added or moved here shifts all after it.
    static const std::u32string letters =
        U"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
    std::vector<char32_t> out;
    for (char32_t c : in) {
        if (c >= 0xFF66 && c <= 0xFF9D) {
            out.push_back(letters[c - 0xFF66]);
        } else if ((c == 0xFF9E || c == 0xFF9F) && !out.empty()) {
            char32_t& last = out.back();
            const bool k_to_t = std::u32string_view(U"カキクケコサシスセソタチツテト").find(last) != std::u32string_view::npos;
            const bool h = std::u32string_view(U"ハヒフヘホ").find(last) != std::u32string_view::npos;
            // ヴ does not stand next to ウ in Unicode, so it is set by name; the other voiced
            // letters follow their plain ones directly. A mark that fits no letter before it is
            // dropped, while one at the very start is kept as it is.
            if (c == 0xFF9E && last == U'ウ') last = U'ヴ';
            else if (c == 0xFF9E && (k_to_t || h)) last += 1;  // ガ, バ
            else if (c == 0xFF9F && h) last += 2;              // パ
        } else {
            out.push_back(c);
        }
    }
    return out;
}

const std::map<char32_t, const char*>& syllables() {
    static const std::map<char32_t, const char*> table = {
        {U'ア', "a"},   {U'イ', "i"},  {U'ウ', "u"},   {U'エ', "e"},  {U'オ', "o"},  {U'カ', "ka"}, {U'キ', "ki"},
        {U'ク', "ku"},  {U'ケ', "ke"}, {U'コ', "ko"},  {U'ガ', "ga"}, {U'ギ', "gi"}, {U'グ', "gu"}, {U'ゲ', "ge"},
        {U'ゴ', "go"},  {U'サ', "sa"}, {U'シ', "shi"}, {U'ス', "su"}, {U'セ', "se"}, {U'ソ', "so"}, {U'ザ', "za"},
        {U'ジ', "ji"},  {U'ズ', "zu"}, {U'ゼ', "ze"},  {U'ゾ', "zo"}, {U'タ', "ta"}, {U'チ', "chi"}, {U'ツ', "tsu"},
        {U'テ', "te"},  {U'ト', "to"}, {U'ダ', "da"},  {U'ヂ', "ji"}, {U'ヅ', "zu"}, {U'デ', "de"}, {U'ド', "do"},
        {U'ナ', "na"},  {U'ニ', "ni"}, {U'ヌ', "nu"},  {U'ネ', "ne"}, {U'ノ', "no"}, {U'ハ', "ha"}, {U'ヒ', "hi"},
        {U'フ', "fu"},  {U'ヘ', "he"}, {U'ホ', "ho"},  {U'バ', "ba"}, {U'ビ', "bi"}, {U'ブ', "bu"}, {U'ベ', "be"},
        {U'ボ', "bo"},  {U'パ', "pa"}, {U'ピ', "pi"},  {U'プ', "pu"}, {U'ペ', "pe"}, {U'ポ', "po"}, {U'マ', "ma"},
        {U'ミ', "mi"},  {U'ム', "mu"}, {U'メ', "me"},  {U'モ', "mo"}, {U'ヤ', "ya"}, {U'ユ', "yu"}, {U'ヨ', "yo"},
        {U'ラ', "ra"},  {U'リ', "ri"}, {U'ル', "ru"},  {U'レ', "re"}, {U'ロ', "ro"}, {U'ワ', "wa"}, {U'ヰ', "i"},
        {U'ヱ', "e"},   {U'ヲ', "o"},  {U'ン', "n"},   {U'ヴ', "vu"}, {U'ァ', "a"},  {U'ィ', "i"},  {U'ゥ', "u"},
        {U'ェ', "e"},   {U'ォ', "o"},  {U'ャ', "ya"},  {U'ュ', "yu"}, {U'ョ', "yo"}, {U'ヮ', "wa"}, {U'ヵ', "ka"},
        {U'ヶ', "ke"},
    };
    return table;
}

bool small_y(char32_t c) { return c == U'ャ' || c == U'ュ' || c == U'ョ'; }
bool small_vowel(char32_t c) { return c == U'ァ' || c == U'ィ' || c == U'ゥ' || c == U'ェ' || c == U'ォ'; }
bool vowel_kana(char32_t c) { return c == U'ア' || c == U'イ' || c == U'ウ' || c == U'エ' || c == U'オ'; }

}  // namespace

std::string kana_latin(std::string_view text) {
    std::vector<char32_t> in;
    for (char32_t c : full_width(utf8_decode(text))) in.push_back(katakana(c));
    std::string out;
    bool double_next = false;
    char last_vowel = 0;  // the vowel the Latin letters end in, for the long vowels
    for (size_t i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        // ー and ッ have no entry in the table, so they must be caught before the lookup or they
        // would pass into the result as they are.
        if (c == U'ー') continue;  // a long vowel: written once
        if (c == U'ッ') {
            double_next = true;
            continue;
        }
        auto it = syllables().find(c);
        if (it == syllables().end()) {
            out += utf8_encode(c);
            // No long vowel reaches across a character that is not kana.
            last_vowel = 0;
            continue;
        }
        std::string s = it->second;
        // A syllable and the small kana after it: キャ kya, シャ sha, ファ fa, ウィ wi.
        if (i + 1 < in.size() && small_y(in[i + 1]) && s.size() >= 2 && s.back() == 'i') {
            const std::string y = syllables().at(in[i + 1]);
            s.pop_back();
            s += (s == "sh" || s == "ch" || s == "j") ? y.substr(1) : y;
            ++i;
        } else if (i + 1 < in.size() && small_vowel(in[i + 1]) && !vowel_kana(c)) {
            // The syllable gives up its own vowel: ティ is te, then t, then ti; チェ is che. A plain
            // vowel has no consonant to keep, so アァ stays out of this branch and gives aa.
            s.pop_back();
            s += syllables().at(in[i + 1]);
            ++i;
        } else if (i + 1 < in.size() && small_vowel(in[i + 1]) && c == U'ウ') {
            s = std::string("w") + syllables().at(in[i + 1]);
            ++i;
        }
        // A long vowel (おう, おお, うう) is written once, unless a vowel follows (イノウエ inoue).
        const bool next_is_vowel = i + 1 < in.size() && vowel_kana(in[i + 1]);
        // Only ou, oo and uu are shortened, so ケイ stays kei. In オオイ the second オ has a vowel after
        // it and is kept: ooi.
        if (!double_next && ((c == U'ウ' && (last_vowel == 'o' || last_vowel == 'u')) || (c == U'オ' && last_vowel == 'o')) &&
            !next_is_vowel)
            continue;
        if (double_next) {
            // Hepburn doubles ch as tch; other consonants repeat their first letter, so ザッシ is
            // zasshi. Before a vowel or n the ッ leaves no trace, but is used up all the same.
            if (s.rfind("ch", 0) == 0) out += 't';
            else if (!s.empty() && s[0] != 'a' && s[0] != 'i' && s[0] != 'u' && s[0] != 'e' && s[0] != 'o' && s[0] != 'n')
                out += s[0];
            double_next = false;
        }
        out += s;
        // After ン this is n, so a ウ that follows is kept: シンウラ is shinura.
        last_vowel = s.empty() ? char(0) : s.back();
    }
    return out;
}
