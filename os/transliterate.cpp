#include "os/transliterate.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <locale.h>

#include "os/cp437.h"
#include "os/icu_latin.h"

namespace {

// Runs the conversion under the C.UTF-8 locale: transliteration follows the current
// locale's rules, and a locale without them (or not installed) gives "?" for every letter.
class utf8_locale_scope {
public:
    utf8_locale_scope() {
        own_ = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (own_) old_ = uselocale(own_);
    }
    ~utf8_locale_scope() {
        if (!own_) return;
        uselocale(old_);
        freelocale(own_);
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
    iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1)) return {};
    std::string in = utf8_encode(c);
    char out[32];
    char* in_p = in.data();
    size_t in_left = in.size();
    char* out_p = out;
    size_t out_left = sizeof out;
    size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    if (r != size_t(-1)) iconv(cd, nullptr, nullptr, &out_p, &out_left);  // any shift state ends
    iconv_close(cd);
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

void spell_letters(const std::vector<char32_t>& letters, cp437_spelling& out) {
    for (char32_t c : letters) {
        const std::string spelled = cp437_nearest(c);
        if (spelled.empty()) {
            const std::string u = utf8_encode(c);
            if (out.dropped.find(u) == std::string::npos) out.dropped += u;
        }
        out.text += spelled;
    }
}

// A mark that stands between the parts of a word ("Groß-Иванова", "Ålborg/Москва",
// "88号"): ASCII's signs and digits, the middle dots, and the punctuation of Unicode's
// general and CJK blocks.
bool mark(char32_t c) {
    if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return c == 0xB7 || (c >= 0x2010 && c < 0x2070) || (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3020) ||
           c == 0x30FB || (c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

// One part of a word, between marks: whole in code page 437, in Latin letters by ICU, or
// letter by letter. True when ICU wrote it.
bool spell_part(const std::vector<char32_t>& part, std::string_view context, cp437_spelling& out) {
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
    if (auto latin = icu_latin(utf8, context)) {
        spell_letters(utf8_decode(*latin), out);
        return true;
    }
    if (!icu_available()) out.without_icu = true;
    spell_letters(part, out);
    return false;
}

// A word (what stands between blanks), a part at a time; the word is named once among
// those written in Latin letters when a part of it was.
void spell_word(const std::vector<char32_t>& word, std::string_view context, cp437_spelling& out) {
    bool romanized = false;
    std::vector<char32_t> part;
    for (char32_t c : word) {
        if (!mark(c)) {
            part.push_back(c);
            continue;
        }
        if (!part.empty()) romanized = spell_part(part, context, out) || romanized;
        part.clear();
        spell_letters({c}, out);
    }
    if (!part.empty()) romanized = spell_part(part, context, out) || romanized;
    if (romanized) {
        std::string utf8;
        for (char32_t c : word) utf8 += utf8_encode(c);
        out.transliterated.push_back(utf8);
    }
}

}  // namespace

cp437_spelling spell_in_cp437(std::string_view utf8, std::string_view context) {
    cp437_spelling out;
    std::vector<char32_t> word;
    for (char32_t c : utf8_decode(utf8)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) spell_word(word, context, out);
            word.clear();
            out.text += char(c);
            continue;
        }
        word.push_back(c);
    }
    if (!word.empty()) spell_word(word, context, out);
    return out;
}
