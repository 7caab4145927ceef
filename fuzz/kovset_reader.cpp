// kovset's reading on any bytes: kovset reads by kov's own reader, so it takes exactly the
// files kov's loader takes (with the same fault for the rest), gives back every file it takes
// as the oracle says, and a rewrite with other colours changes the header alone.
#include <cstdint>
#include <memory>

#include "fuzz/file_oracle.h"
#include "kovset/colour_file.h"
#include "store/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const oracle::reading expected = oracle::read(bytes, MAX_ENTRIES);
    auto store = std::make_unique<address_store>();
    const std::optional<data_file_error> kov_fault = parse_address_file(bytes, *store);

    kovset::colour_file file;
    kovset::read_result result = kovset::read_colour_file(bytes, file);
    switch (result.status) {
    case kovset::read_status::empty:
        oracle::check(bytes.empty(), "a file with bytes in it was taken as empty");
        return 0;
    case kovset::read_status::damaged:
        oracle::check(!result.fault.empty(), "a refused file has no message");
        oracle::check(kov_fault && kov_fault->message == result.fault, "kovset refuses what kov takes, or for another fault");
        oracle::check(!(expected.entries_ok && !expected.zero_byte_in_field), "a sound file was refused");
        return 0;
    case kovset::read_status::ok: break;
    }
    oracle::check(!kov_fault, "kovset takes a file kov refuses");
    oracle::check(expected.entries_ok && !expected.zero_byte_in_field, "a damaged file was accepted");
    oracle::check(file.book && file.entry_count == file.book->entry_count, "the entries read differ from the count");
    const std::string written = kovset::write_colour_file(file);
    oracle::check(written == expected.rewrite, "the file is not written back as it was read");
    oracle::check(written == format_address_file(*store), "kov and kovset write the book differently");

    // Other colours, as the chart gives them (0 to 255): the rewrite reads back with them,
    // and with the same entries.
    for (int16_t& c : file.colours) c = int16_t(((c * 7 + 3) % 256 + 256) % 256);
    const std::string recoloured = kovset::write_colour_file(file);
    auto again = std::make_unique<address_store>();
    oracle::check(!parse_address_file(recoloured, *again), "kov refuses kovset's rewrite");
    oracle::check(again->display_colours == file.colours, "the rewrite does not hold the new colours");
    const std::string before = format_address_file(*store), after = format_address_file(*again);
    oracle::check(before.substr(before.find('@')) == after.substr(after.find('@')), "the rewrite changed the entries");
    return 0;
}
