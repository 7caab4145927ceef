// kov run from start to end on any file with any keys: it never crashes, a damaged file
// is never touched, and a book ends as a file that reads back, or deleted when emptied.
// The run works in a directory of its own, where the printers are files and typed
// output names land.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "book/startup.h"
#include "console/scripted_terminal.h"
#include "fuzz/file_oracle.h"
#include "fuzz/session_files.h"
#include "store/data_file.h"

namespace {

// Keys of the list screen, the entry form and the boxes; the last one is a hang-up.
const char* const session_keys[] = {
    "{Down}", "{Down}", "{Up}", "{Left}", "{Right}", "{PgDn}", "{Home}", "{Enter}", "{Enter}", "{F1}", "{F3}",
    "{Tab}", "{Ins}", "{Del}", "{F5}", "{F6}", "{Esc}", "{BS}", "{Space}", "{F9}", "{F10}", "a", "s", "m",
    "1", "9", "@", "{HUP}", "{F2}", "{F4}", "{F7}", "{F8}", "p", "f", "2", "y", "n",
};

// The keys parsed once, not at every run.
const std::vector<std::vector<script_step>>& parsed_keys() {
    static const std::vector<std::vector<script_step>> parsed = [] {
        std::vector<std::vector<script_step>> all;
        for (const char* key : session_keys) all.push_back(parse_keys(key));
        return all;
    }();
    return parsed;
}

// The run works in a directory of its own, removed when the fuzzer ends.
const std::string& book_file() {
    static const std::string name = [] {
        const std::string& dir = session_files::private_directory();
        if (chdir(dir.c_str()) != 0) std::abort();
        return dir + "/book.dat";
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is the file, then the keys (one byte each), then the number of keys.
    size_t key_count = size ? std::min<size_t>(data[size - 1] % 101, size - 1) : 0;
    const size_t file_size = size ? size - 1 - key_count : 0;
    const std::string old_bytes(reinterpret_cast<const char*>(data), file_size);
    const std::string& name = book_file();
    session_files::write_bytes(name, old_bytes);

    scripted_terminal term;
    term.keep_waits = 1;
    // Numbers are kept to two digits: a reply of millions of copies is a print run of
    // millions of labels, which is what was asked for, not a fault of the program.
    int digits_in_a_row = 0;
    for (size_t i = 0; i < key_count; ++i) {
        const size_t which = data[file_size + i] % std::size(session_keys);
        const char* key = session_keys[which];
        bool digit = key[0] >= '0' && key[0] <= '9';
        if (digit && digits_in_a_row == 2) continue;
        digits_in_a_row = digit ? digits_in_a_row + 1 : 0;
        term.add_steps(parsed_keys()[which]);
    }
    const std::string dir = name.substr(0, name.rfind('/'));
    const environment env{{"KOV_PRN", dir + "/prn"}, {"KOV_LPT1", dir + "/lpt1"}, {"KOV_LPT2", dir + "/lpt2"}};
    const int status = run_kov({name}, env, term);
    oracle::check(status == 0 || status == 125, "kov ended with a status other than 0 (or 125, keys used up)");

    auto before = std::make_unique<address_store>();
    const bool damaged = bool(parse_address_file(old_bytes, *before));
    const std::string after = session_files::read_or_missing(name);
    if (damaged || status == 125) {
        oracle::check(after == old_bytes, "the file changed although nothing was saved");
        return 0;
    }
    // What the run printed and exported is not kept from one input to the next.
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path() != name) std::filesystem::remove(f.path());
    if (after == "<missing>") return 0;  // the book was emptied (or was empty) and deleted
    auto now = std::make_unique<address_store>();
    oracle::check(!parse_address_file(after, *now), "the saved file does not read back");
    oracle::check(now->entry_count > 0, "an empty book was saved instead of deleted");
    oracle::check(now->display_colours == before->display_colours, "the colours changed");
    return 0;
}
