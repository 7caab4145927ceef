#include "os/japanese_reading.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The few parts of MeCab's C interface (mecab.h) that are used, declared here so that the
// build needs no MeCab headers.
struct mecab_t;
using new_fn = mecab_t* (*)(int, char**);
using parse_fn = const char* (*)(mecab_t*, const char*, size_t);
using destroy_fn = void (*)(mecab_t*);

struct mecab_state {
    std::mutex lock;
    bool tried = false;
    std::string library_for_tests;
    void* handle = nullptr;
    mecab_t* tagger = nullptr;
    parse_fn parse = nullptr;
    destroy_fn destroy = nullptr;
    bool faulty = false;
    ~mecab_state() {
        if (tagger && destroy) destroy(tagger);
    }
};

mecab_state& state() {
    static mecab_state s;  // loaded once for the process, shared by every program run
    return s;
}

void load(mecab_state& s) {
    s.tried = true;
    const std::string name = s.library_for_tests.empty() ? "libmecab.so.2" : s.library_for_tests;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    auto make = reinterpret_cast<new_fn>(dlsym(handle, "mecab_new"));
    s.parse = reinterpret_cast<parse_fn>(dlsym(handle, "mecab_sparse_tostr2"));
    s.destroy = reinterpret_cast<destroy_fn>(dlsym(handle, "mecab_destroy"));
    if (!make || !s.parse || !s.destroy) {
        dlclose(handle);
        return;
    }
    // Each word on a line of its own: the text, the reading, the part of speech and its
    // first subdivision (a suffix is 名詞,接尾); words the dictionary lacks without a reading.
    std::string args[] = {"mecab",
                          "--node-format=%m\\t%f[7]\\t%f[0]\\t%f[1]\\n",
                          "--unk-format=%m\\t\\t%f[0]\\t%f[1]\\n",
                          "--bos-format=",
                          "--eos-format="};
    char* argv[5];
    for (int i = 0; i < 5; ++i) argv[i] = args[i].data();
    s.tagger = make(5, argv);
    if (!s.tagger) {
        dlclose(handle);
        return;
    }
    s.handle = handle;
}

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(by, start);
        out.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

bool is_katakana_reading(const std::string& reading) {
    // U+30A0..U+30FF take three bytes E3 82 A0 .. E3 83 BF.
    if (reading.empty() || reading.size() % 3 != 0) return false;
    for (size_t i = 0; i < reading.size(); i += 3) {
        const auto b0 = uint8_t(reading[i]), b1 = uint8_t(reading[i + 1]);
        if (b0 != 0xE3 || (b1 != 0x82 && b1 != 0x83)) return false;
    }
    return true;
}

}  // namespace

void use_mecab_library_for_tests(const std::string& library) {
    mecab_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.tagger && s.destroy) s.destroy(s.tagger);
    s.tagger = nullptr;
    s.handle = nullptr;  // a library loaded before stays mapped, unused
    s.library_for_tests = library;
    s.tried = false;
    s.faulty = false;
}

std::string japanese_missing_reason() {
    mecab_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.handle && s.faulty) return "MeCab's dictionary gave readings that cannot be right";
    return "MeCab is not installed (libmecab2 and mecab-ipadic-utf8 on Debian)";
}

std::optional<std::vector<japanese_word>> japanese_words(std::string_view text) {
    mecab_state& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) load(s);
    if (!s.handle || s.faulty) return std::nullopt;
    const std::string input(text);
    const char* answer = s.parse(s.tagger, input.c_str(), input.size());
    if (!answer) return std::nullopt;
    std::vector<japanese_word> words;
    std::string joined;
    for (const std::string& line : split(answer, '\n')) {
        if (line.empty()) continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 4 || fields[0].empty()) {
            s.faulty = true;
            return std::nullopt;
        }
        japanese_word w;
        w.surface = fields[0];
        if (fields[1] != "*" && is_katakana_reading(fields[1])) w.reading = fields[1];
        w.suffix = fields[2] == "名詞" && fields[3] == "接尾";
        w.number = fields[3] == "数";
        joined += w.surface;
        words.push_back(std::move(w));
    }
    // The words, one after the other, are the text: else the dictionary is not one of UTF-8.
    if (joined != input) {
        s.faulty = true;
        return std::nullopt;
    }
    return words;
}
