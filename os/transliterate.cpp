#include "os/transliterate.h"

#include <cerrno>
#include <cstdlib>
#include <clocale>
#include <iconv.h>
#include <locale.h>

#include <span>

#include "os/cp437.h"
#include "os/icu_latin.h"
#include "os/east_asian_letters.h"
#include "os/letter_case.h"

namespace {

// The C.UTF-8 locale, made once for the process and never changed (freed with it): making
// it is a search of the locale files, too slow for each letter of an address book.
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// Runs the conversion under the C.UTF-8 locale: transliteration follows the current
// locale's rules, and a locale without them (or not installed) gives "?" for every letter.
class utf8_locale_scope {
public:
    utf8_locale_scope() {
        own_ = utf8_locale();
        if (own_) old_ = uselocale(own_);
    }
    ~utf8_locale_scope() {
        if (own_) uselocale(old_);
    }
    utf8_locale_scope(const utf8_locale_scope&) = delete;
    utf8_locale_scope& operator=(const utf8_locale_scope&) = delete;
    bool ready() const { return own_ != locale_t(0); }

private:
    locale_t own_ = locale_t(0);
    locale_t old_ = locale_t(0);
};

}  // namespace

std::string cp437_nearest(char32_t c) {
    if (auto code = unicode_to_cp437(c)) return std::string(1, char(*code));
    // Control characters, surrogates and what lies beyond Unicode have no spelling.
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
    utf8_locale_scope scope;
    if (!scope.ready()) return {};
    // Opened once for the process and put back to its first state before each use: opening
    // it loads the code page's conversion module, too slow for each letter.
    static const iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1)) return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = utf8_encode(c);
    char out[32];
    char* in_p = in.data();
    size_t in_left = in.size();
    char* out_p = out;
    size_t out_left = sizeof out;
    size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    if (r != size_t(-1)) iconv(cd, nullptr, nullptr, &out_p, &out_left);  // any shift state ends
    if (r == size_t(-1) || in_left != 0) return {};
    std::string result(out, size_t(out_p - out));
    if (result.find('?') != std::string::npos) return {};
    return result;
}

namespace {

// Letters of scripts other than Latin, which only ICU spells in Latin letters.
bool other_script(char32_t c) {
    return (c >= 0x0370 && c < 0x1E00) || (c >= 0x1F00 && c < 0x2000) || (c >= 0x2E80 && c < 0xA000) ||
           (c >= 0xA960 && c < 0xA980) || (c >= 0xAC00 && c < 0xD800) || (c >= 0xF900 && c < 0xFB00) ||
           (c >= 0xFF61 && c < 0xFFA0) || (c >= 0x20000 && c < 0x30000);
}

// Each letter by its nearest spelling; a capital spelt with several letters keeps one
// capital when a small letter follows it (Þórðardóttir Thórdardóttir, not THórdardóttir),
// and when it stands alone.
void spell_letters(std::span<const char32_t> letters, cp437_spelling& out) {
    for (size_t i = 0; i < letters.size(); ++i) {
        const char32_t c = letters[i];
        std::string spelled = cp437_nearest(c);
        if (spelled.empty()) {
            const std::string u = utf8_encode(c);
            if (out.dropped.find(u) == std::string::npos) out.dropped += u;
        }
        // (A letter alone, as one typed key by key, is a capital and small ones, Þ as Th.)
        const bool small_follows = i + 1 < letters.size() ? is_small(letters[i + 1]) : letters.size() == 1;
        if (spelled.size() > 1 && is_capital(c) && small_follows)
            for (size_t k = 1; k < spelled.size(); ++k)
                if (spelled[k] >= 'A' && spelled[k] <= 'Z') spelled[k] = char(spelled[k] - 'A' + 'a');
        out.text += spelled;
    }
}

// A mark that stands between the parts of a word ("Groß-Иванова", "Ålborg/Москва",
// "88号"): ASCII's signs and digits, the middle dots, and the punctuation of Unicode's
// general and CJK blocks.
bool mark(char32_t c) {
    if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (c == 0x30FC) return false;  // ー, the long vowel of katakana
    return c == 0xB7 || (c >= 0x2010 && c < 0x2070) || (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3020) ||
           c == 0x30FB || (c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

// One part of a word, between marks: whole in code page 437, in Latin letters by ICU, or
// letter by letter. True when ICU wrote it.
bool spell_part(const std::vector<char32_t>& part, const latin_rule& rule, cp437_spelling& out) {
    bool whole = true, other = false;
    for (char32_t c : part) {
        whole = whole && unicode_to_cp437(c).has_value();
        other = other || other_script(c);
    }
    if (whole || !other) {
        spell_letters(part, out);
        return false;
    }
    std::string utf8;
    for (char32_t c : part) utf8 += utf8_encode(c);
    bool unread = false;
    if (auto latin = icu_latin(utf8, rule, &unread)) {
        spell_letters(utf8_decode(*latin), out);
        out.without_japanese_reader = out.without_japanese_reader || unread;
        return true;
    }
    if (!icu_available()) out.without_icu = true;
    spell_letters(part, out);
    return false;
}

// A word (what stands between blanks), a part at a time; the word is named once among
// those written in Latin letters when a part of it was.
void spell_word(const std::vector<char32_t>& word, const latin_rule& rule, cp437_spelling& out) {
    // Chinese and Japanese keep their numbers, which their words stand apart from (88号).
    bool cjk = false;
    for (char32_t c : word) cjk = cjk || is_han(c) || is_kana(c);
    bool romanized = false;
    std::vector<char32_t> part;
    for (char32_t c : word) {
        if (!mark(c) || (cjk && c >= '0' && c <= '9')) {
            part.push_back(c);
            continue;
        }
        if (!part.empty()) romanized = spell_part(part, rule, out) || romanized;
        part.clear();
        spell_letters(std::span<const char32_t>(&c, 1), out);
    }
    if (!part.empty()) romanized = spell_part(part, rule, out) || romanized;
    if (romanized) {
        std::string utf8;
        for (char32_t c : word) utf8 += utf8_encode(c);
        out.transliterated.push_back(utf8);
    }
}

}  // namespace

namespace {

// The language of the user's locale (LC_ALL, LC_MESSAGES, LANG): "de" for de_DE.UTF-8; ""
// for the C locale.
std::string user_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of("_.@"));
        if (language == "C" || language == "POSIX") return {};
        return language;
    }
    return {};
}

std::string trimmed_text(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return std::string(text.substr(start, text.find_last_not_of(" \t") - start + 1));
}

}  // namespace

cp437_spelling spell_in_cp437(std::string_view utf8, const latin_rule& rule) {
    cp437_spelling out;
    if (rule.what == latin_rule::part::address_line) {
        // A country's name in its own script: the country's name as the post here reads it.
        const std::string line = trimmed_text(utf8);
        bool other = false;
        for (char32_t c : utf8_code_points(line)) other = other || (other_script(c) && !unicode_to_cp437(c));
        if (other) {
            if (auto name = icu_country_name(line, user_language())) {
                out.transliterated.push_back(line);
                spell_letters(utf8_decode(*name), out);
                return out;
            }
        }
    }
    std::vector<char32_t> word;
    for (char32_t c : utf8_code_points(utf8)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) spell_word(word, rule, out);
            word.clear();
            out.text += char(c);
            continue;
        }
        word.push_back(c);
    }
    if (!word.empty()) spell_word(word, rule, out);
    return out;
}
