// Entries as the program stores them, to the file and back: kov writes them, kov and
// kovset read them back unchanged, and kovset's rewrite with the same colours is the same file.
#include <cstdint>
#include <memory>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/file_oracle.h"
#include "kovset/colour_file.h"
#include "store/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto store = std::make_unique<address_store>();
    for (auto& colour : store->display_colours) colour = int16_t(in.ConsumeIntegralInRange<int>(0, 255));
    const int count = in.ConsumeIntegralInRange<int>(0, MAX_ENTRIES);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        address_entry e;
        for (field_id id : file_field_order) {
            // Any text without "@" or a zero byte that fits, ended by its blank.
            std::string text = in.ConsumeRandomLengthString(field_capacity(id) - 2);
            for (char& c : text)
                if (c == '@' || c == '\0') c = '?';
            set_field(e, id, text + " ");
        }
        store->append_entry(e);
    }

    const std::string bytes = format_address_file(*store);
    auto again = std::make_unique<address_store>();
    oracle::check(!parse_address_file(bytes, *again), "kov refuses a file it wrote");
    oracle::check(again->entry_count == store->entry_count, "the count changed");
    oracle::check(again->display_colours == store->display_colours, "the colours changed");
    for (int i = 0; i < store->entry_count; ++i)
        oracle::check(again->entry_table[size_t(i)] == store->entry_table[size_t(i)], "an entry changed");
    oracle::check(format_address_file(*again) == bytes, "the second writing differs");

    kovset::colour_file file;
    oracle::check(kovset::read_colour_file(bytes, file).status == kovset::read_status::ok, "kovset refuses kov's file");
    oracle::check(kovset::write_colour_file(file) == bytes, "kovset does not pass kov's file through unchanged");
    return 0;
}
