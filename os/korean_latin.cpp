#include "os/korean_latin.h"

#include <array>
#include <map>
#include <vector>

#include "os/cp437.h"
#include "os/east_asian_letters.h"

namespace {

struct syllable {
    int initial;  // 0-18: ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
    int vowel;    // 0-20: ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅢ ㅣ
    int final;    // 0-27: none ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄹ ㄺ ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ ㅁ ㅂ ㅄ ㅅ ㅆ ㅇ ㅈ ㅊ ㅋ ㅌ ㅍ ㅎ
};

// The consonant and vowel tables of the Revised Romanization.
constexpr std::array<const char*, 19> initials = {"g", "kk", "n", "d", "tt", "r", "m", "b", "pp", "s",
                                                  "ss", "", "j", "jj", "ch", "k", "t", "p", "h"};
constexpr std::array<const char*, 21> vowels = {"a",  "ae", "ya", "yae", "eo", "e",  "yeo", "ye", "o",  "wa", "wae",
                                                "oe", "yo", "u",  "wo",  "we", "wi", "yu",  "eu", "ui", "i"};
// A final consonant before a pause (the end of the word, or a consonant that changes nothing).
constexpr std::array<const char*, 28> finals = {"",  "k", "k", "k", "n", "n", "n", "t", "l", "k",
                                                "m", "l", "l", "l", "p", "l", "m", "p", "p", "t",
                                                "t", "ng", "t", "t", "k", "t", "p", "t"};

namespace ini {
constexpr int g = 0, n = 2, d = 3, r = 5, m = 6, s = 9, ieung = 11, j = 12, h = 18;
}
namespace fin {
constexpr int none = 0, g = 1, kk = 2, gs = 3, n = 4, nj = 5, nh = 6, d = 7, l = 8, lg = 9, lm = 10, lb = 11, ls = 12,
              lt = 13, lp = 14, lh = 15, m = 16, b = 17, bs = 18, s = 19, ss = 20, ng = 21, j = 22, ch = 23, k = 24,
              t = 25, p = 26, h = 27;
}
constexpr int vowel_i = 20;

// What a final sounds like before a consonant: k, n, t, l, m, p or ng.
char sound_class(int f) {
    const std::string e = finals[size_t(f)];
    if (e == "ng") return 'N';
    return e.empty() ? 0 : e[0];
}

// The final of one syllable and the initial of the next, as the sound changes between
// them write them.
std::pair<std::string, std::string> junction(int f, int i, int next_vowel) {
    const std::string plain_final = finals[size_t(f)];
    const std::string plain_initial = initials[size_t(i)];
    if (f == fin::none) return {"", plain_initial};
    if (i == ini::ieung) {
        // The final is sounded as the next syllable's initial (ㄷ and ㅌ before 이 as j, ch).
        static const std::map<int, std::pair<const char*, const char*>> moved = {
            {fin::g, {"", "g"}},   {fin::kk, {"", "kk"}}, {fin::gs, {"k", "s"}}, {fin::n, {"", "n"}},
            {fin::nj, {"n", "j"}}, {fin::nh, {"", "n"}},  {fin::d, {"", "d"}},   {fin::l, {"", "r"}},
            {fin::lg, {"l", "g"}}, {fin::lm, {"l", "m"}}, {fin::lb, {"l", "b"}}, {fin::ls, {"l", "s"}},
            {fin::lt, {"l", "t"}}, {fin::lp, {"l", "p"}}, {fin::lh, {"", "r"}},  {fin::m, {"", "m"}},
            {fin::b, {"", "b"}},   {fin::bs, {"p", "s"}}, {fin::s, {"", "s"}},   {fin::ss, {"", "ss"}},
            {fin::ng, {"ng", ""}}, {fin::j, {"", "j"}},   {fin::ch, {"", "ch"}}, {fin::k, {"", "k"}},
            {fin::t, {"", "t"}},   {fin::p, {"", "p"}},   {fin::h, {"", ""}},
        };
        auto [kept, initial] = moved.at(f);
        std::string sounded = initial;
        if (next_vowel == vowel_i && (f == fin::d)) sounded = "j";
        if (next_vowel == vowel_i && (f == fin::t || f == fin::lt)) sounded = "ch";
        return {kept, sounded};
    }
    // ㅎ after a final, and a final ㅎ before ㄱ ㄷ ㅈ: one aspirated sound. In names
    // and places ㅎ after ㄱ ㄷ ㅂ stays written (묵호 Mukho, 집현전 Jiphyeonjeon).
    const bool final_h = f == fin::h || f == fin::nh || f == fin::lh;
    if (final_h) {
        const std::string rest = f == fin::nh ? "n" : f == fin::lh ? "l" : "";
        if (i == ini::g) return {rest, "k"};
        if (i == ini::d) return {rest, "t"};
        if (i == ini::j) return {rest, "ch"};
        if (i == ini::s) return {rest, "ss"};
        if (i == ini::n) return {rest.empty() ? "n" : rest, rest == "l" ? "l" : "n"};
        if (i == ini::h) return {rest, "h"};
    }
    if (i == ini::h && (f == fin::d || f == fin::t) && next_vowel == vowel_i) return {"", "ch"};
    const char sound = sound_class(f);
    if (i == ini::n || i == ini::m) {
        // Nasals make the sound before them nasal; ㄹ before ㄴ is l.
        if (sound == 'k') return {"ng", plain_initial};
        if (sound == 't') return {"n", plain_initial};
        if (sound == 'p') return {"m", plain_initial};
        if (sound == 'l' && i == ini::n) return {"l", "l"};
    }
    if (i == ini::r) {
        switch (sound) {
        case 'k': return {"ng", "n"};
        case 'p': return {"m", "n"};
        case 't': return {"n", "n"};
        case 'm': return {"m", "n"};
        case 'N': return {"ng", "n"};
        case 'n':
        case 'l': return {"l", "l"};
        default: break;
        }
    }
    return {plain_final, plain_initial};
}

std::string romanized(const std::vector<syllable>& word, bool sound_changes) {
    std::string out;
    for (size_t k = 0; k < word.size(); ++k) {
        const syllable& s = word[k];
        std::string initial = initials[size_t(s.initial)];
        if (k > 0 && sound_changes) initial = junction(word[k - 1].final, s.initial, s.vowel).second;
        out += initial;
        out += vowels[size_t(s.vowel)];
        if (k + 1 < word.size() && sound_changes)
            out += junction(s.final, word[k + 1].initial, word[k + 1].vowel).first;
        else
            out += finals[size_t(s.final)];
    }
    return out;
}

std::string capital(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The commonest family names, as their bearers write them in passports.
const std::map<std::u32string, const char*>& family_names() {
    static const std::map<std::u32string, const char*> table = {
        {U"김", "Kim"},    {U"이", "Lee"},     {U"박", "Park"},    {U"최", "Choi"},   {U"정", "Jung"},   {U"강", "Kang"},
        {U"조", "Cho"},    {U"윤", "Yoon"},    {U"장", "Jang"},    {U"임", "Lim"},    {U"한", "Han"},    {U"오", "Oh"},
        {U"서", "Seo"},    {U"신", "Shin"},    {U"권", "Kwon"},    {U"황", "Hwang"},  {U"안", "Ahn"},    {U"송", "Song"},
        {U"류", "Ryu"},    {U"유", "Yoo"},     {U"전", "Jeon"},    {U"홍", "Hong"},   {U"고", "Ko"},     {U"문", "Moon"},
        {U"양", "Yang"},   {U"손", "Son"},     {U"배", "Bae"},     {U"백", "Baek"},   {U"허", "Heo"},    {U"남", "Nam"},
        {U"심", "Shim"},   {U"노", "Noh"},     {U"하", "Ha"},      {U"곽", "Kwak"},   {U"성", "Sung"},   {U"차", "Cha"},
        {U"주", "Joo"},    {U"우", "Woo"},     {U"구", "Koo"},     {U"민", "Min"},    {U"진", "Jin"},    {U"나", "Na"},
        {U"지", "Ji"},     {U"엄", "Eom"},     {U"채", "Chae"},    {U"원", "Won"},    {U"천", "Cheon"},  {U"방", "Bang"},
        {U"공", "Kong"},   {U"현", "Hyun"},    {U"함", "Ham"},     {U"변", "Byun"},   {U"염", "Yeom"},   {U"여", "Yeo"},
        {U"추", "Choo"},   {U"도", "Do"},      {U"소", "So"},      {U"석", "Seok"},   {U"선", "Sun"},    {U"설", "Seol"},
        {U"마", "Ma"},     {U"길", "Gil"},     {U"연", "Yeon"},    {U"위", "Wi"},     {U"표", "Pyo"},    {U"명", "Myung"},
        {U"기", "Ki"},     {U"반", "Ban"},     {U"라", "Ra"},      {U"왕", "Wang"},   {U"금", "Keum"},   {U"옥", "Ok"},
        {U"육", "Yook"},   {U"인", "In"},      {U"맹", "Maeng"},   {U"제", "Je"},     {U"모", "Mo"},     {U"탁", "Tak"},
        {U"국", "Kook"},   {U"어", "Eo"},      {U"은", "Eun"},     {U"편", "Pyeon"},  {U"용", "Yong"},   {U"예", "Ye"},
        {U"경", "Kyung"},  {U"봉", "Bong"},    {U"사", "Sa"},      {U"부", "Boo"},    {U"가", "Ka"},     {U"복", "Bok"},
        {U"태", "Tae"},    {U"목", "Mok"},     {U"형", "Hyung"},   {U"계", "Kye"},    {U"피", "Pi"},     {U"두", "Doo"},
        {U"감", "Kam"},    {U"음", "Eum"},     {U"빈", "Bin"},     {U"동", "Dong"},   {U"온", "On"},     {U"호", "Ho"},
        {U"범", "Beom"},   {U"좌", "Jwa"},     {U"팽", "Paeng"},   {U"승", "Seung"},  {U"상", "Sang"},   {U"시", "Si"},
        {U"갈", "Kal"},    {U"단", "Dan"},     {U"견", "Kyeon"},   {U"당", "Dang"},   {U"대", "Dae"},
        {U"황보", "Hwangbo"}, {U"남궁", "Namgoong"}, {U"제갈", "Jegal"}, {U"선우", "Sunwoo"}, {U"독고", "Dokgo"},
        {U"사공", "Sagong"},  {U"서문", "Seomun"},   {U"동방", "Dongbang"},
    };
    return table;
}

// The units that end the words of an address, written after a hyphen (longest first).
const std::vector<std::u32string>& address_units() {
    static const std::vector<std::u32string> units = {
        U"특별자치시", U"특별자치도", U"특별시", U"광역시", U"대로", U"시", U"도", U"군", U"구",
        U"읍", U"면", U"리", U"동", U"가", U"로", U"길",
    };
    return units;
}

std::vector<syllable> syllables_of(std::u32string_view text) {
    std::vector<syllable> out;
    for (char32_t c : text) {
        const int index = int(c - 0xAC00);
        out.push_back({index / 588, index % 588 / 28, index % 28});
    }
    return out;
}

std::string given_name(std::u32string_view text) {
    std::string out;
    for (const syllable& s : syllables_of(text)) out += (out.empty() ? "" : "-") + romanized({s}, false);
    return capital(out);
}

}  // namespace

std::optional<std::string> korean_latin(std::string_view word, latin_rule::part what) {
    std::u32string text;
    for (char32_t c : utf8_code_points(word)) {
        if (!is_hangul(c)) return std::nullopt;
        text += c;
    }
    if (text.empty()) return std::nullopt;
    if (what == latin_rule::part::given_name) return given_name(text);
    if (what == latin_rule::part::family_name) {
        // A family name of two syllables first, then of one; what follows is the given name.
        for (size_t length : {size_t(2), size_t(1)}) {
            if (text.size() < length) continue;
            auto it = family_names().find(text.substr(0, length));
            if (it == family_names().end()) continue;
            if (text.size() == length) return std::string(it->second);
            if (text.size() - length >= (length == 1 ? 2u : 1u))
                return std::string(it->second) + " " + given_name(std::u32string_view(text).substr(length));
        }
        return capital(romanized(syllables_of(text), true));
    }
    for (const std::u32string& unit : address_units()) {
        if (what != latin_rule::part::address_line) break;
        // A unit after a name of two syllables or more (대구 is Daegu, 강남구 Gangnam-gu).
        if (text.size() >= unit.size() + 2 && text.compare(text.size() - unit.size(), unit.size(), unit) == 0) {
            const std::u32string_view stem = std::u32string_view(text).substr(0, text.size() - unit.size());
            return capital(romanized(syllables_of(stem), true)) + "-" + romanized(syllables_of(unit), true);
        }
    }
    return capital(romanized(syllables_of(text), true));
}
