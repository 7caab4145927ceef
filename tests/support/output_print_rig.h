// Helpers for the print-run tests: a rig whose printers are files in a temporary directory.
#pragma once
#include <string>
#include <string_view>

#include "support/kov_test.h"

// KOV_PRN, KOV_LPT1 and KOV_LPT2 name files in the rig's own directory unless `env` sets them.
struct print_rig {
    explicit print_rig(environment env = {}) : r(25, 80, true, with_printers(env)), s(r.s), term(r.term) {}

    temp_dir dir;
    test_rig r;
    session& s;
    scripted_terminal& term;

    std::string printed(const char* device) const { return read_file(dir.file(device)); }
    std::string lpt1() const { return printed("lpt1"); }
    std::string lpt2() const { return printed("lpt2"); }
    std::string prn() const { return printed("prn"); }
    const screen_snapshot& wait(size_t i) const { return term.waits.at(i); }

private:
    environment with_printers(environment env) const {
        env.try_emplace("KOV_LPT1", dir.file("lpt1"));
        env.try_emplace("KOV_LPT2", dir.file("lpt2"));
        env.try_emplace("KOV_PRN", dir.file("prn"));
        return env;
    }
};

inline std::string crlf(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n";
    return out;
}

inline int occurrences(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}
