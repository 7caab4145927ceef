#include "os/icu_latin.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "os/cp437.h"
#include "os/east_asian_letters.h"
#include "os/japanese_reading.h"
#include "os/kana_latin.h"
#include "os/korean_latin.h"
#include "os/latin_rule.h"
#include "os/letter_case.h"

namespace {

// The few parts of ICU's C interface (utrans.h) that are used, declared here so that the
// build needs no ICU headers: the interface is stable across versions.
using UChar = char16_t;
using UErrorCode = int;
struct UParseError {
    int32_t line;
    int32_t offset;
    UChar preContext[16];
    UChar postContext[16];
};
struct UTransliterator;
constexpr int UTRANS_FORWARD = 0;

using open_fn = UTransliterator* (*)(const UChar*, int32_t, int, const UChar*, int32_t, UParseError*, UErrorCode*);
using trans_fn = void (*)(const UTransliterator*, UChar*, int32_t*, int32_t, int32_t, int32_t*, UErrorCode*);
using close_fn = void (*)(UTransliterator*);
using cleanup_fn = void (*)();
// Word boundaries (ubrk_*) and the names of regions (uloc_*), in libicuuc, which it loads.
struct UBreakIterator;
constexpr int UBRK_WORD = 1;
constexpr int32_t UBRK_DONE = -1;
using break_open_fn = UBreakIterator* (*)(int, const char*, const UChar*, int32_t, UErrorCode*);
using break_step_fn = int32_t (*)(UBreakIterator*);
using break_close_fn = void (*)(UBreakIterator*);
using countries_fn = const char* const* (*)();
using likely_fn = int32_t (*)(const char*, char*, int32_t, UErrorCode*);
using country_name_fn = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

struct icu_library {
    void* handle = nullptr;
    std::string name;  // the file loaded
    // The library gave an answer no working ICU gives (success without a transliterator,
    // a length outside the buffer, half a surrogate pair): it is not used any more, and
    // every word is spelt as without ICU.
    bool faulty = false;
    open_fn open = nullptr;
    trans_fn transform = nullptr;
    close_fn close = nullptr;
    cleanup_fn cleanup = nullptr;  // u_cleanup: ICU's caches freed
    break_open_fn break_open = nullptr;
    break_step_fn break_first = nullptr;
    break_step_fn break_next = nullptr;
    break_close_fn break_close = nullptr;
    countries_fn countries = nullptr;
    likely_fn likely = nullptr;
    country_name_fn country_name = nullptr;
    std::map<std::string, UTransliterator*> opened;  // by transform name; nullptr: cannot be opened
    // Each region's name in its own language, to its code ("日本" JP); made at the first use.
    std::optional<std::map<std::u16string, std::string>> regions;

    // Every transliterator closed and ICU's memory given back (at the end of the process,
    // when nothing uses ICU any more).
    void release() {
        for (auto& [id, t] : opened)
            if (t) close(t);
        opened.clear();
        if (cleanup) cleanup();
    }
};

struct icu_state {
    std::mutex lock;
    bool tried = false;
    std::string library_for_tests;
    icu_library icu;
    ~icu_state() { icu.release(); }
};

icu_state& state() {
    static icu_state s;  // the library once loaded: shared by every program run of the process
    return s;
}

// ICU's symbols carry its major version ("utrans_openU_72") unless it was built without.
template <typename F>
F symbol(void* handle, const char* name, const std::string& suffix) {
    void* p = dlsym(handle, (std::string(name) + suffix).c_str());
    return reinterpret_cast<F>(p);
}

bool bind(icu_library& icu, void* handle) {
    std::vector<std::string> suffixes = {""};
    for (int v = 99; v >= 44; --v) suffixes.push_back("_" + std::to_string(v));
    for (const std::string& suffix : suffixes) {
        auto open = symbol<open_fn>(handle, "utrans_openU", suffix);
        if (!open) continue;
        icu.open = open;
        icu.transform = symbol<trans_fn>(handle, "utrans_transUChars", suffix);
        icu.close = symbol<close_fn>(handle, "utrans_close", suffix);
        icu.cleanup = symbol<cleanup_fn>(handle, "u_cleanup", suffix);  // in libicuuc, which it loads
        icu.break_open = symbol<break_open_fn>(handle, "ubrk_open", suffix);
        icu.break_first = symbol<break_step_fn>(handle, "ubrk_first", suffix);
        icu.break_next = symbol<break_step_fn>(handle, "ubrk_next", suffix);
        icu.break_close = symbol<break_close_fn>(handle, "ubrk_close", suffix);
        icu.countries = symbol<countries_fn>(handle, "uloc_getISOCountries", suffix);
        icu.likely = symbol<likely_fn>(handle, "uloc_addLikelySubtags", suffix);
        icu.country_name = symbol<country_name_fn>(handle, "uloc_getDisplayCountry", suffix);
        if (icu.transform && icu.close) {
            icu.handle = handle;
            return true;
        }
    }
    return false;
}

void load(icu_state& s) {
    s.tried = true;
    std::vector<std::string> names;
    if (!s.library_for_tests.empty()) {
        names.push_back(s.library_for_tests);
    } else {
        // The run-time package installs only the versioned name (libicui18n.so.72).
        names.push_back("libicui18n.so");
        for (int v = 99; v >= 44; --v) names.push_back("libicui18n.so." + std::to_string(v));
    }
    for (const std::string& name : names) {
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        if (bind(s.icu, handle)) {
            s.icu.name = name;
            return;
        }
        dlclose(handle);
    }
}

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    for (char32_t c : utf8_code_points(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::vector<char32_t> from_utf16(const std::u16string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

UTransliterator* transliterator(icu_library& icu, const std::string& id) {
    auto it = icu.opened.find(id);
    if (it != icu.opened.end()) return it->second;
    const std::u16string wide = to_utf16(id);
    UParseError where{};
    UErrorCode status = 0;
    UTransliterator* t = icu.open(wide.data(), int32_t(wide.size()), UTRANS_FORWARD, nullptr, 0, &where, &status);
    if (status > 0) {
        // ICU's failures are the positive codes: a transform this version lacks. Whatever
        // it handed back with the failure is not used (nor closed: it is not a transliterator).
        t = nullptr;
    } else if (!t) {
        icu.faulty = true;  // success, and nothing to use
    }
    icu.opened[id] = t;
    return t;
}

// True when `text` is whole UTF-16: every surrogate in a pair, no NUL.
bool whole_utf16(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == 0 || (c >= 0xDC00 && c < 0xE000)) return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000) return false;
            ++i;
        }
    }
    return true;
}

// The text through the transform `id`. Every answer of the library is checked before it is
// used: a length or limit outside the buffer, or text that is not whole UTF-16, marks the
// library faulty (nothing from it is used again); a failure it reports gives nothing.
std::optional<std::u16string> run(icu_library& icu, const std::string& id, const std::u16string& text) {
    if (icu.faulty) return std::nullopt;
    UTransliterator* t = transliterator(icu, id);
    if (!t) return std::nullopt;
    constexpr UErrorCode buffer_overflow = 15;  // U_BUFFER_OVERFLOW_ERROR
    size_t room = text.size() * 8 + 64;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::u16string buffer = text;
        const auto capacity = int32_t(room);
        buffer.resize(room);
        const auto given = int32_t(text.size());
        int32_t length = given;
        int32_t limit = given;
        UErrorCode status = 0;
        icu.transform(t, buffer.data(), &length, capacity, 0, &limit, &status);
        if (status == buffer_overflow && length > capacity && length < (1 << 24)) {
            room = size_t(length) + 16;  // ICU says how long the text grew
            continue;
        }
        if (status > 0) return std::nullopt;
        if (length < 0 || length > capacity || limit < 0 || limit > length) {
            icu.faulty = true;
            return std::nullopt;
        }
        buffer.resize(size_t(length));
        if (!whole_utf16(buffer)) {
            icu.faulty = true;
            return std::nullopt;
        }
        return buffer;
    }
    return std::nullopt;
}

// Where a text breaks into words (ICU's dictionaries cover Chinese and Japanese): the
// offsets, checked to rise from 0 to the text's end; nothing when it cannot tell.
std::optional<std::vector<int32_t>> word_breaks(icu_library& icu, const std::u16string& text, const char* locale) {
    if (icu.faulty || !icu.break_open || !icu.break_first || !icu.break_next || !icu.break_close) return std::nullopt;
    UErrorCode status = 0;
    UBreakIterator* it = icu.break_open(UBRK_WORD, locale, text.data(), int32_t(text.size()), &status);
    if (status > 0 || !it) return std::nullopt;
    std::vector<int32_t> breaks;
    for (int32_t at = icu.break_first(it); at != UBRK_DONE; at = icu.break_next(it)) {
        if (at < 0 || at > int32_t(text.size()) || (!breaks.empty() && at <= breaks.back()) || breaks.size() > text.size()) {
            icu.faulty = true;
            break;
        }
        breaks.push_back(at);
    }
    icu.break_close(it);
    if (icu.faulty || breaks.empty() || breaks.front() != 0 || breaks.back() != int32_t(text.size())) return std::nullopt;
    return breaks;
}

std::optional<std::u16string> region_name(icu_library& icu, const std::string& code, const std::string& language) {
    if (icu.faulty || !icu.country_name) return std::nullopt;
    std::u16string name(128, u'\0');
    UErrorCode status = 0;
    const std::string locale = "und_" + code;
    const int32_t length = icu.country_name(locale.c_str(), language.c_str(), name.data(), int32_t(name.size()), &status);
    if (status > 0) return std::nullopt;
    if (length < 0 || length > int32_t(name.size())) {
        icu.faulty = true;
        return std::nullopt;
    }
    name.resize(size_t(length));
    if (name.empty() || !whole_utf16(name) || name == to_utf16(code)) return std::nullopt;
    return name;
}

// Every region's name in the language its people speak most, to its code.
const std::map<std::u16string, std::string>& regions(icu_library& icu) {
    if (icu.regions) return *icu.regions;
    icu.regions.emplace();
    if (!icu.countries || !icu.likely) return *icu.regions;
    const char* const* codes = icu.countries();
    for (size_t i = 0; codes && codes[i] && i < 400; ++i) {
        const std::string code = codes[i];
        if (code.size() != 2) continue;
        char full[64] = {};
        UErrorCode status = 0;
        const int32_t length = icu.likely(("und_" + code).c_str(), full, int32_t(sizeof full - 1), &status);
        if (status > 0 || length <= 0 || length >= int32_t(sizeof full)) continue;
        std::string language(full, size_t(length));
        language = language.substr(0, language.find('_'));
        if (auto own = region_name(icu, code, language)) icu.regions->emplace(*own, code);
    }
    // The names that the region's name in ICU's data is not, but that addresses use.
    for (auto [alias, code] : {std::pair<const char16_t*, const char*>{u"한국", "KR"}, {u"日本国", "JP"},
                               {u"中國", "CN"}, {u"中华人民共和国", "CN"}, {u"Российская Федерация", "RU"},
                               {u"Ελλάς", "GR"}, {u"臺灣", "TW"}, {u"台灣", "TW"}})
        icu.regions->emplace(alias, code);
    return *icu.regions;
}

bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }
bool is_greek(char32_t c) { return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF); }
bool is_armenian(char32_t c) { return c >= 0x0530 && c <= 0x058F; }
bool is_georgian(char32_t c) { return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF); }
// Scripts without capital letters: Chinese, Japanese, Korean, Hebrew, Arabic, Indic, Thai, ...
bool caseless(char32_t c) { return (c >= 0x0590 && c < 0x1E00) || c >= 0x2E80; }

// The BGN/PCGN transform of each Cyrillic language ICU has one for.
const char* cyrillic_transform(const std::string& language) {
    static const std::map<std::string, const char*> table = {
        {"uk", "Ukrainian-Latin/BGN"}, {"be", "Belarusian-Latin/BGN"}, {"bg", "Bulgarian-Latin/BGN"},
        {"sr", "Serbian-Latin/BGN"},   {"mk", "Macedonian-Latin/BGN"}, {"ru", "Russian-Latin/BGN"},
        {"kk", "Kazakh-Latin/BGN"},    {"ky", "Kirghiz-Latin/BGN"},    {"mn", "Mongolian-Latin/BGN"},
    };
    auto it = table.find(language);
    return it == table.end() ? "Russian-Latin/BGN" : it->second;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}
std::string capital(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// A word of one script through the transform that suits it, then Any-Latin and Latin-ASCII,
// the blanks between syllables dropped. Nothing when ICU cannot.
std::optional<std::string> through_icu(icu_library& icu, const std::vector<char32_t>& letters, const std::string& language) {
    bool cyrillic = false, greek = false, armenian = false, georgian = false;
    for (char32_t c : letters) {
        cyrillic = cyrillic || is_cyrillic(c);
        greek = greek || is_greek(c);
        armenian = armenian || is_armenian(c);
        georgian = georgian || is_georgian(c);
    }
    std::string utf8;
    for (char32_t c : letters) utf8 += utf8_encode(c);
    std::u16string text = to_utf16(utf8);
    const char* own = cyrillic ? cyrillic_transform(language)
                      : greek  ? "Greek-Latin/UNGEGN"
                      : armenian ? "Armenian-Latin/BGN"
                      : georgian ? "Georgian-Latin/BGN"
                                 : nullptr;
    if (own) {
        if (auto latin = run(icu, own, text)) text = *latin;
        else if (icu.faulty) return std::nullopt;
        // BGN/PCGN without its prime marks (the soft and hard signs, apostrophes), and the
        // letters with marks that Serbian and Macedonian write in ASCII with a j after them
        // (Đorđević Djordjevic, Ǵorǵi Gjorgji), which Latin-ASCII would only strip.
        std::u16string kept;
        for (char16_t c : text) {
            if (c == 0x02B9 || c == 0x02BA || c == 0x02BC || c == 0x2019 || c == u'\'') continue;
            // Macedonian's Ǵ and Ḱ come as G and K with a combining acute.
            if (c == 0x0301 && !kept.empty() && (kept.back() == u'G' || kept.back() == u'g' || kept.back() == u'K' ||
                                                  kept.back() == u'k')) {
                kept += u'j';
                continue;
            }
            if (c == 0x0110) kept += u"Dj";
            else if (c == 0x0111) kept += u"dj";
            else if (c == 0x01F4) kept += u"Gj";
            else if (c == 0x01F5) kept += u"gj";
            else if (c == 0x1E30) kept += u"Kj";
            else if (c == 0x1E31) kept += u"kj";
            else kept += c;
        }
        text = kept;
    }
    auto latin = run(icu, "Any-Latin; Latin-ASCII", text);
    if (!latin) return std::nullopt;
    std::string out;
    for (char32_t c : from_utf16(*latin))
        if (c != ' ') out += utf8_encode(c);  // between syllables of one word
    return out;
}

// Chinese in words, each with a capital, numbers apart (朝阳区建国路88号: Chaoyang Qu Jianguo
// Lu 88 Hao); a name stays one word (Xiaoming).
std::optional<std::string> chinese(icu_library& icu, const std::vector<char32_t>& letters, latin_rule::part what) {
    const bool name = what == latin_rule::part::family_name || what == latin_rule::part::given_name;
    if (what == latin_rule::part::family_name && letters.size() >= 3) {
        // A whole name where the family name stands (王小明): the family name, of one
        // character or one of the double ones, then the given name (Wang Xiaoming).
        static const std::u32string doubles[] = {U"欧阳", U"歐陽", U"司马", U"司馬", U"诸葛", U"諸葛", U"上官", U"东方",
                                                 U"東方", U"皇甫", U"尉迟", U"尉遲", U"公孙", U"公孫", U"慕容", U"令狐",
                                                 U"夏侯", U"长孙", U"長孫", U"宇文", U"司徒", U"端木", U"轩辕", U"軒轅"};
        size_t family = 1;
        for (const std::u32string& d : doubles)
            if (std::u32string(letters.begin(), letters.begin() + 2) == d) family = 2;
        auto last = through_icu(icu, std::vector<char32_t>(letters.begin(), letters.begin() + long(family)), "zh");
        auto given = through_icu(icu, std::vector<char32_t>(letters.begin() + long(family), letters.end()), "zh");
        if (!last || !given) return std::nullopt;
        return capital(*last) + " " + capital(*given);
    }
    std::string utf8;
    for (char32_t c : letters) utf8 += utf8_encode(c);
    const std::u16string text = to_utf16(utf8);
    std::optional<std::vector<int32_t>> breaks;
    if (!name) breaks = word_breaks(icu, text, "zh");
    if (!breaks) breaks = std::vector<int32_t>{0, int32_t(text.size())};
    std::string out;
    for (size_t k = 0; k + 1 < breaks->size(); ++k) {
        const std::u16string piece = text.substr(size_t((*breaks)[k]), size_t((*breaks)[k + 1] - (*breaks)[k]));
        const std::vector<char32_t> piece_letters = from_utf16(piece);
        auto latin = through_icu(icu, piece_letters, "zh");
        if (!latin) return std::nullopt;
        if (!out.empty()) out += ' ';
        out += capital(*latin);
    }
    return out;
}

// Japanese: MeCab's words and readings in Hepburn, a suffix after a hyphen (東京都 Tokyo-to),
// a name in one word; without MeCab, kana by Hepburn and kanji by ICU's Chinese readings.
std::optional<std::string> japanese(icu_library& icu, const std::vector<char32_t>& letters, latin_rule::part what,
                                    bool& without_reader) {
    const bool name = what == latin_rule::part::family_name || what == latin_rule::part::given_name;
    std::string utf8;
    bool kanji = false;
    for (char32_t c : letters) {
        utf8 += utf8_encode(c);
        kanji = kanji || is_han(c);
    }
    std::optional<std::vector<japanese_word>> words;
    if (kanji) words = japanese_words(utf8);
    if (!words) {
        if (kanji) without_reader = true;
        // Kana alone is one word; without MeCab ICU's word breaks, each word's kana by
        // Hepburn and its kanji by Chinese readings; a name is one word.
        const std::u16string text = to_utf16(utf8);
        std::optional<std::vector<int32_t>> breaks;
        if (!name && kanji) breaks = word_breaks(icu, text, "ja");  // its dictionary is of kanji
        if (!breaks) breaks = std::vector<int32_t>{0, int32_t(text.size())};
        std::string out;
        for (size_t k = 0; k + 1 < breaks->size(); ++k) {
            const std::vector<char32_t> piece =
                from_utf16(text.substr(size_t((*breaks)[k]), size_t((*breaks)[k + 1] - (*breaks)[k])));
            std::string latin;
            std::vector<char32_t> run_of;  // kana and kanji apart
            auto flush = [&]() -> bool {
                if (run_of.empty()) return true;
                std::string part;
                if (is_kana(run_of[0])) {
                    std::string k8;
                    for (char32_t c : run_of) k8 += utf8_encode(c);
                    part = kana_latin(k8);
                } else if (auto l = through_icu(icu, run_of, "ja")) {
                    part = *l;
                } else {
                    return false;
                }
                latin += part;
                run_of.clear();
                return true;
            };
            for (char32_t c : piece) {
                if (!run_of.empty() && is_kana(c) != is_kana(run_of[0]) && !flush()) return std::nullopt;
                run_of.push_back(c);
            }
            if (!flush()) return std::nullopt;
            if (!out.empty()) out += ' ';
            out += capital(latin);
        }
        return out;
    }
    std::string out;
    for (const japanese_word& w : *words) {
        std::string latin;
        if (!w.reading.empty()) {
            latin = kana_latin(w.reading);
        } else if (w.number) {
            latin = w.surface;
        } else {
            std::vector<char32_t> surface = utf8_decode(w.surface);
            bool all_kana = true;
            for (char32_t c : surface) all_kana = all_kana && is_kana(c);
            if (all_kana) latin = kana_latin(w.surface);
            else if (auto l = through_icu(icu, surface, "ja")) latin = *l;
            else return std::nullopt;
        }
        if (out.empty()) out = capital(latin);
        else if (name) out += latin;
        else if (w.suffix) out += "-" + latin;
        else out += " " + (w.number ? latin : capital(latin));
    }
    return out;
}

// A capital spelt with several letters keeps only its first capital, unless the whole word
// is in capitals (Щука Shchuka, ЩУКА SHCHUKA); a letter typed alone is a capital and small ones.
std::string capitals_as_written(const std::vector<char32_t>& letters, std::string latin) {
    int capitals = 0, smalls = 0;
    for (char32_t c : letters) {
        if (is_capital(c)) ++capitals;
        if (is_small(c)) ++smalls;
    }
    if (capitals >= 2 && smalls == 0) return upper(latin);
    if (letters.size() == 1 && latin.size() > 1) {
        for (size_t i = 1; i < latin.size(); ++i)
            if (latin[i] >= 'A' && latin[i] <= 'Z') latin[i] = char(latin[i] - 'A' + 'a');
    }
    return latin;
}

}  // namespace

void use_icu_library_for_tests(const std::string& library) {
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.library_for_tests = library;
    // Loaded afresh at the next use; a library loaded before stays mapped, unused.
    s.icu.release();
    s.tried = false;
    s.icu = icu_library{};
}

bool icu_available() {
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    return s.icu.handle != nullptr && !s.icu.faulty;
}

std::string icu_missing_reason() {
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    if (s.icu.handle && s.icu.faulty) return "ICU (" + s.icu.name + ") gave answers that cannot be right";
    return "ICU is not installed (libicu72 on Debian)";
}

std::optional<std::string> icu_latin(std::string_view word, const latin_rule& rule, bool* japanese_unread) {
    const std::vector<char32_t> letters = utf8_decode(word);
    bool hangul = !letters.empty(), han = false, kana = false;
    for (char32_t c : letters) {
        hangul = hangul && is_hangul(c);
        han = han || is_han(c);
        kana = kana || is_kana(c);
    }
    // Korean by rules of its own, which need no library.
    if (hangul) return korean_latin(word, rule.what);
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    if (!s.icu.handle || s.icu.faulty) return std::nullopt;
    // The language its letters tell, else the person's.
    const std::string language = language_of_person(word, rule.language, {}, {});
    std::optional<std::string> latin;
    if (kana || (han && language == "ja")) {
        bool unread = false;
        latin = japanese(s.icu, letters, rule.what, unread);
        if (unread && japanese_unread) *japanese_unread = true;
    } else if (han) {
        latin = chinese(s.icu, letters, rule.what);
    } else {
        latin = through_icu(s.icu, letters, language);
    }
    if (!latin || s.icu.faulty) return std::nullopt;
    if (!letters.empty() && caseless(letters[0])) return capital(*latin);
    return capitals_as_written(letters, *latin);
}

std::optional<std::string> icu_country_name(std::string_view line, std::string_view user_language) {
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    if (!s.icu.handle || s.icu.faulty) return std::nullopt;
    const auto& table = regions(s.icu);
    auto it = table.find(to_utf16(line));
    if (it == table.end()) return std::nullopt;
    std::string language(user_language.empty() ? "en" : user_language);
    for (const std::string& choice : {language, std::string("en")}) {
        auto name = region_name(s.icu, it->second, choice);
        if (!name) continue;
        std::string out;
        bool latin = true;
        for (char32_t c : from_utf16(*name)) {
            latin = latin && (c < 0x0250 || (c >= 0x1E00 && c < 0x1F00) || c == 0x2019);
            out += utf8_encode(c);
        }
        if (latin) return out;  // a name in another script is no name for the post here
    }
    return std::nullopt;
}
