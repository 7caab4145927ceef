#include "os/icu_latin.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "os/cp437.h"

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
    std::map<std::string, UTransliterator*> opened;  // by transform name; nullptr: cannot be opened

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
    for (char32_t c : utf8_decode(utf8)) {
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

bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }
bool is_ukrainian(char32_t c) {
    return c == 0x0404 || c == 0x0406 || c == 0x0407 || c == 0x0454 || c == 0x0456 || c == 0x0457 || c == 0x0490 ||
           c == 0x0491;
}
// Scripts without capital letters: Chinese, Japanese, Korean, Hebrew, Arabic, Indic, Thai, ...
bool caseless(char32_t c) { return (c >= 0x0590 && c < 0x1E00) || c >= 0x2E80; }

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

std::optional<std::string> icu_latin(std::string_view word, std::string_view context) {
    icu_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    if (!s.icu.handle || s.icu.faulty) return std::nullopt;
    const std::vector<char32_t> letters = utf8_decode(word);
    bool cyrillic = false, ukrainian = false;
    for (char32_t c : letters) {
        cyrillic = cyrillic || is_cyrillic(c);
        ukrainian = ukrainian || is_ukrainian(c);
    }
    if (cyrillic)
        for (char32_t c : utf8_decode(context)) ukrainian = ukrainian || is_ukrainian(c);
    std::u16string text = to_utf16(word);
    // BGN/PCGN for Cyrillic, without the prime marks of the soft and hard signs.
    if (cyrillic) {
        const char* bgn = ukrainian ? "Ukrainian-Latin/BGN" : "Russian-Latin/BGN";
        if (auto latin = run(s.icu, bgn, text)) text = *latin;
        else if (s.icu.faulty) return std::nullopt;
        std::u16string kept;
        for (char16_t c : text)
            if (c != 0x02B9 && c != 0x02BA && c != 0x02BC && c != 0x2019) kept += c;
        text = kept;
    }
    auto latin = run(s.icu, "Any-Latin; Latin-ASCII", text);
    if (!latin) return std::nullopt;
    std::string out;
    bool first = true;
    for (char32_t c : from_utf16(*latin)) {
        if (c == ' ') continue;  // between syllables of one word
        if (first && caseless(letters.empty() ? 0 : letters[0]) && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        // One letter typed alone (Ж as "Zh", not "ZH"): the letters after it follow as small ones.
        if (!first && letters.size() == 1 && c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
        first = false;
        out += utf8_encode(c);
    }
    return out;
}
