// kov's loader on any bytes (and on a stream of them): it never crashes, never stores beyond a field or the table,
// gives back every file it accepts, and names the fault of every file it refuses.
#include <cstdint>
#include <memory>

#include "fuzz/file_oracle.h"
#include "store/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto store = std::make_unique<address_store>();
    store->display_colours = {1, 2, 3, 4, 5};  // a loaded file sets them; a refused one keeps them
    const oracle::reading expected = oracle::read(bytes, MAX_ENTRIES);

    std::optional<data_file_error> error = parse_address_file(bytes, *store);

    // The loader on an open stream reads the same book (or the same fault) as from the bytes.
    if (size > 0) {
        std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
        oracle::check(stream != nullptr, "fmemopen failed");
        auto streamed = std::make_unique<address_store>();
        streamed->display_colours = store->display_colours;
        std::optional<data_file_error> stream_error = load_address_file(stream, *streamed);
        std::fclose(stream);
        oracle::check(bool(stream_error) == bool(error), "the stream and the bytes read differently");
        if (error) oracle::check(stream_error->message == error->message, "the stream gives another fault");
        else oracle::check(format_address_file(*streamed) == format_address_file(*store), "the stream reads another book");
    }
    if (error) {
        oracle::check(!error->message.empty(), "a refused file has no message");
        oracle::check(store->entry_count == 0 && store->display_colours[0] == 1, "a refused file changed the book");
        oracle::check(!(expected.entries_ok && !expected.zero_byte_in_field), "a sound file was refused");
        if (error->entry > 0)
            oracle::check(error->message.find("entr") != std::string::npos, "the message does not name the entry");
        return 0;
    }
    oracle::check(store->entry_count >= 0 && store->entry_count <= MAX_ENTRIES, "the count is out of range");
    for (int i = 0; i < store->entry_count; ++i)
        for (field_id id : file_field_order) {
            std::string value = field_value(store->entry_table[size_t(i)], id);
            oracle::check(!value.empty() && value.size() < field_capacity(id), "a field is empty or too long");
            oracle::check(value.find('@') == std::string::npos, "a field holds @");
        }
    if (!expected.header_ok) {
        // Only a file with nothing in it is an empty book.
        oracle::check(bytes.empty(), "a file without a header was accepted");
        oracle::check(store->entry_count == 0 && store->display_colours == default_display_colours,
                      "an empty file is not an empty book with the default colours");
        return 0;
    }
    oracle::check(expected.entries_ok && !expected.zero_byte_in_field, "a damaged file was accepted");
    oracle::check(format_address_file(*store) == expected.rewrite, "the file is not written back as it was read");
    return 0;
}
