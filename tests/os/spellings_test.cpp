// Names and addresses of each language in Latin letters, against the spellings of public
// references: the BGN/PCGN tables, the Revised Romanization of Korean and its examples,
// Hepburn, and the customary spellings of Korean family names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "os/icu_latin.h"
#include "os/japanese_reading.h"
#include "os/korean_latin.h"
#include "os/latin_rule.h"
#include "os/transliterate.h"

namespace {

using part = latin_rule::part;

struct spelling_case {
    const char* language;  // the person's
    part what;
    const char* written;
    const char* latin;  // code page 437
};

void check(const spelling_case& c) {
    latin_rule rule;
    rule.language = c.language;
    rule.what = c.what;
    EXPECT_EQ(spell_in_cp437(c.written, rule).text, c.latin) << c.written << " (" << c.language << ")";
}

TEST(Spellings, KoreanByTheRevisedRomanizationWithItsSoundChanges) {
    // The official examples of the Revised Romanization's sound changes, and places.
    const spelling_case cases[] = {
        {"", part::text, "백마", "Baengma"},        {"", part::text, "종로", "Jongno"},
        {"", part::text, "왕십리", "Wangsimni"},    {"", part::text, "별내", "Byeollae"},
        {"", part::text, "신라", "Silla"},          {"", part::text, "울릉", "Ulleung"},
        {"", part::text, "대관령", "Daegwallyeong"}, {"", part::text, "해돋이", "Haedoji"},
        {"", part::text, "같이", "Gachi"},          {"", part::text, "좋고", "Joko"},
        {"", part::text, "놓다", "Nota"},           {"", part::text, "묵호", "Mukho"},
        {"", part::text, "집현전", "Jiphyeonjeon"}, {"", part::text, "압구정", "Apgujeong"},
        {"", part::text, "낙동강", "Nakdonggang"},  {"", part::text, "합덕", "Hapdeok"},
        {"", part::text, "월곶", "Wolgot"},         {"", part::text, "벚꽃", "Beotkkot"},
        {"", part::text, "한밭", "Hanbat"},         {"", part::text, "구미", "Gumi"},
        {"", part::text, "영동", "Yeongdong"},      {"", part::text, "백암", "Baegam"},
        {"", part::text, "옥천", "Okcheon"},        {"", part::text, "설악", "Seorak"},
        {"", part::text, "칠곡", "Chilgok"},        {"", part::text, "중앙", "Jungang"},
        {"", part::text, "해운대", "Haeundae"},     {"", part::text, "대한민국", "Daehanminguk"},
        // Units of an address after a hyphen.
        {"", part::address_line, "서울특별시", "Seoul-teukbyeolsi"}, {"", part::address_line, "테헤란로", "Teheran-ro"},
        {"", part::address_line, "제주도", "Jeju-do"},     {"", part::address_line, "의정부시", "Uijeongbu-si"},
        {"", part::address_line, "도봉구", "Dobong-gu"},   {"", part::address_line, "신창읍", "Sinchang-eup"},
        {"", part::address_line, "삼죽면", "Samjuk-myeon"}, {"", part::address_line, "인왕리", "Inwang-ri"},
        {"", part::address_line, "당산동", "Dangsan-dong"}, {"", part::address_line, "대구", "Daegu"},
        {"", part::address_line, "강남대로 382", "Gangnam-daero 382"},
        // Names: the family name as its bearers write it, the given name's syllables apart.
        {"", part::family_name, "김", "Kim"},   {"", part::family_name, "이", "Lee"},
        {"", part::family_name, "박", "Park"},  {"", part::family_name, "최", "Choi"},
        {"", part::family_name, "정", "Jung"},  {"", part::family_name, "강", "Kang"},
        {"", part::family_name, "조", "Cho"},   {"", part::family_name, "윤", "Yoon"},
        {"", part::family_name, "장", "Jang"},  {"", part::family_name, "임", "Lim"},
        {"", part::family_name, "남궁", "Namgoong"}, {"", part::family_name, "최유림", "Choi Yu-rim"},
        {"", part::given_name, "민준", "Min-jun"},   {"", part::given_name, "서연", "Seo-yeon"},
        {"", part::given_name, "복남", "Bok-nam"},   {"", part::given_name, "빛나", "Bit-na"},
    };
    for (const auto& c : cases) check(c);
}

TEST(Spellings, EachLanguageByItsOwnTransform) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    const spelling_case cases[] = {
        // Greek by BGN/PCGN.
        {"", part::given_name, "Ευάγγελος", "Evangelos"},
        {"", part::address_line, "Αθήνα", "Athina"},
        {"", part::family_name, "Παπαδόπουλος", "Papadopoulos"},
        // Russian by BGN/PCGN, capitals as written.
        {"", part::family_name, "Щука", "Shchuka"},
        {"", part::family_name, "ЩУКА", "SHCHUKA"},
        {"", part::family_name, "Хрущёв", "Khrushchev"},
        // Ukrainian, Serbian, Macedonian, Belarusian and Bulgarian by their own.
        {"uk", part::address_line, "Київ", "Kyyiv"},
        {"", part::family_name, "Їжак", "Yizhak"},
        {"sr", part::address_line, "Кнез Михаилова", "Knez Mihailova"},
        {"", part::family_name, "Ђорђевић", "Djordjevic"},
        {"mk", part::address_line, "Скопје", "Skopje"},
        {"", part::given_name, "Ѓорѓи", "Gjorgji"},
        {"be", part::address_line, "Мінск", "Minsk"},
        {"bg", part::text, "България", "Bulgariya"},
        {"bg", part::family_name, "Щерев", "Shterev"},
        // Armenian and Georgian.
        {"", part::address_line, "Երևան", "Yerevan"},
        {"", part::address_line, "თბილისი", "Tbilisi"},
        // Chinese in words, a name in one.
        {"", part::address_line, "朝阳区建国路88号", "Chaoyang Qu Jianguo Lu 88 Hao"},
        {"", part::given_name, "小明", "Xiaoming"},
        {"", part::family_name, "王", "Wang"},
        {"", part::family_name, "王小明", "Wang Xiaoming"},  // a whole name where the family name stands
        {"", part::family_name, "欧阳明华", "Ouyang Minghua"},
        // Icelandic: one capital for Þ before small letters.
        {"", part::family_name, "Þórðardóttir", "Th\xA2rdard\xA2ttir"},
        {"", part::family_name, "ÞÓR", "THOR"},
        {"", part::family_name, "Þ", "Th"},
    };
    for (const auto& c : cases) check(c);
}

TEST(Spellings, JapaneseByItsReadingsInHepburn) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    if (!japanese_words("日本")) GTEST_SKIP() << "MeCab is not installed";
    const spelling_case cases[] = {
        {"ja", part::family_name, "鈴木", "Suzuki"},
        {"ja", part::given_name, "花子", "Hanako"},
        {"ja", part::address_line, "東京都", "Tokyo-to"},
        {"ja", part::address_line, "渋谷区", "Shibuya-ku"},
        {"", part::family_name, "すずき", "Suzuki"},
        {"", part::given_name, "ゆうこ", "Yuko"},
        {"", part::family_name, "イノウエ", "Inoue"},
        {"", part::address_line, "サッポロ", "Sapporo"},
        {"", part::family_name, "ｱﾝﾄﾞｳ", "Ando"},  // the half-width katakana of phones
        {"", part::given_name, "ﾊﾟﾝﾀﾞ", "Panda"},
    };
    for (const auto& c : cases) check(c);
}

TEST(Spellings, CountriesByTheirNames) {
    if (!icu_available()) GTEST_SKIP() << "ICU is not installed";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    const spelling_case cases[] = {
        {"", part::address_line, "日本", "Japan"},       {"", part::address_line, "Ελλάδα", "Greece"},
        {"", part::address_line, "България", "Bulgaria"}, {"", part::address_line, "Россия", "Russia"},
        {"", part::address_line, "대한민국", "South Korea"},
        // Only a whole line is a country; a word among others is a word.
        {"bg", part::text, "България", "Bulgariya"},
    };
    for (const auto& c : cases) check(c);
    // In the language of the user's locale, where it has a name in Latin letters.
    setenv("LANG", "de_DE.UTF-8", 1);
    check({"", part::address_line, "Ελλάδα", "Griechenland"});
    setenv("LANG", "ru_RU.UTF-8", 1);  // Греция is no name for the post here
    check({"", part::address_line, "Ελλάδα", "Greece"});
    setenv("LANG", "C.UTF-8", 1);
}

TEST(Spellings, ThePersonsLanguageByTheirLettersCardCountryOrTelephone) {
    struct {
        const char* text;
        const char* named;
        const char* country;
        const char* telephone;
        const char* language;
    } cases[] = {
        {"Вітрук", "sr", "Serbia", "+381 11", "uk"},  // a letter of one language first
        {"Ђорђе", "", "", "", "sr"},
        {"Ѓорѓи", "", "", "", "mk"},
        {"Ўладзімір", "", "", "", "be"},
        {"鈴木 すずき", "", "", "", "ja"},
        {"Петров", "bg", "Russia", "+7 495", "bg"},  // then the card's language
        {"Петров", "sr-Cyrl-RS", "", "", "sr"},
        {"Петров", "", "България", "+7 495", "bg"},   // then the country
        {"Петров", "", "North Macedonia", "", "mk"},
        {"Петров", "", "", "+380 44 123 4567", "uk"},  // then the telephone
        {"Петров", "", "", "00381 11 123", "sr"},
        {"鈴木", "", "", "+81 3-1234-5678", "ja"},
        {"Петров", "", "", "01 234 567", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(language_of_person(c.text, c.named, c.country, c.telephone), c.language) << c.text << " " << c.named;
}

}  // namespace
