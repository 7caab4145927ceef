// kovset run from start to end on any file with any keys: it never crashes, and the file
// afterwards is the old one, gone (only when it was empty), or the old entries with five
// colours from 0 to 255.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "console/scripted_terminal.h"
#include "fuzz/file_oracle.h"
#include "fuzz/session_files.h"
#include "kovset/colour_file.h"
#include "kovset/run_kovset.h"

namespace {

// Keys that mean something to kovset: digits, signs, Enter, Backspace, the question's keys.
const key_event keys[] = {
    {2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'}, {10, '9'}, {11, '0'},
    {12, '-'}, {13, '+'}, {57, ' '}, {30, 'a'}, {28, 13}, {28, 13}, {28, 13}, {14, 8}, {59, 0}, {59, 0},
    {60, 0}, {1, 27}, {72, 0}, {83, 0},
};

const std::string& work_file() {
    static const std::string name = session_files::private_directory() + "/colours.dat";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is the file, then the keys (one byte each), then the number of keys.
    size_t key_count = size ? std::min<size_t>(data[size - 1] % 41, size - 1) : 0;
    const size_t file_size = size ? size - 1 - key_count : 0;
    const std::string old_bytes(reinterpret_cast<const char*>(data), file_size);
    const std::vector<uint8_t> key_codes(data + file_size, data + file_size + key_count);
    const std::string& name = work_file();
    session_files::write_bytes(name, old_bytes);

    scripted_terminal term;
    for (uint8_t code : key_codes) term.add_key(keys[code % std::size(keys)]);
    const int status = run_kovset({name}, environment{}, term);
    oracle::check(status == 0 || status == 125, "kovset ended with a status other than 0 (or 125, keys used up)");

    kovset::colour_file before;
    const kovset::read_status read = kovset::read_colour_file(old_bytes, before).status;
    const std::string after = session_files::read_or_missing(name);
    if (read == kovset::read_status::empty) {
        oracle::check(after == "<missing>", "an empty file was not deleted");
        return 0;
    }
    if (read != kovset::read_status::ok || after == old_bytes) {
        oracle::check(after == old_bytes, "a damaged file was changed");
        return 0;
    }
    oracle::check(status == 0, "the file changed although the run did not end");
    kovset::colour_file now;
    oracle::check(kovset::read_colour_file(after, now).status == kovset::read_status::ok, "the rewritten file is not sound");
    for (int16_t colour : now.colours) oracle::check(colour >= 0 && colour <= 255, "a colour outside 0 to 255 was written");
    now.colours = before.colours;
    oracle::check(kovset::write_colour_file(now) == kovset::write_colour_file(before), "the entries changed");
    return 0;
}
