// kovset's reader on any bytes: the same promises as kov's loader, with its table of 250,
// and kov's loader must agree with it on every book both accept.
#include <cstdint>
#include <memory>

#include "fuzz/file_oracle.h"
#include "kovset/colour_file.h"
#include "store/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const oracle::reading expected = oracle::read(bytes, kovset::max_entries);

    kovset::colour_file file;
    kovset::read_result result = kovset::read_colour_file(bytes, file);
    switch (result.status) {
    case kovset::read_status::empty:
        oracle::check(bytes.empty(), "a file with bytes in it was taken as empty");
        return 0;
    case kovset::read_status::ok: break;
    default:
        oracle::check(!result.fault.empty(), "a refused file has no message");
        oracle::check(!expected.entries_ok, "a sound file was refused");
        return 0;
    }
    oracle::check(expected.entries_ok, "a damaged file was accepted");
    oracle::check(int(file.entries.size()) == file.entry_count, "the entries read differ from the count");
    const std::string written = kovset::write_colour_file(file);
    oracle::check(written == expected.rewrite, "the file is not written back as it was read");

    // The two readers of the one format agree on what a book holds.
    if (file.entry_count <= MAX_ENTRIES && !expected.zero_byte_in_field) {
        auto store = std::make_unique<address_store>();
        oracle::check(!parse_address_file(bytes, *store), "kov refuses a book kovset accepts");
        oracle::check(format_address_file(*store) == written, "kov and kovset read the book differently");
    }
    return 0;
}
