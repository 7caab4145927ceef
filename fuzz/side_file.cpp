// The side file's readers on any bytes: the input is an index, a NUL byte, then a bodies
// file. An index read is written back as one that reads the same; the bodies put into it
// are those its keys name; the UIDs given to a small book from it are there and distinct;
// the index made for the book reads back with the book's UIDs in its order, and the same
// told as changes added at the index's end reads as that index.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/file_oracle.h"
#include "store/side_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view index = all.substr(0, nul);
    const std::string_view bodies = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

    std::optional<side_file> side = parse_side_file(index);
    if (!side) return 0;
    const std::string written = format_side_file(*side);
    const std::optional<side_file> again = parse_side_file(written);
    oracle::check(again.has_value(), "an index written is not read back");
    oracle::check(format_side_file(*again) == written, "an index written reads back as another");

    // The former format holds its cards in the index; today's names them by their keys.
    std::vector<bool> by_key;
    for (const side_record& r : side->records) by_key.push_back(r.card.empty() && !r.card_sum.empty());
    if (take_card_bodies(*side, bodies))
        for (size_t i = 0; i < side->records.size(); ++i)
            if (by_key[i] && !side->records[i].card.empty())
                oracle::check(sum_of_card(side->records[i].card) == side->records[i].card_sum,
                              "a record got a body its key does not name");

    // A book of a few entries, some of them as the side file holds them.
    address_store book;
    for (size_t i = 0; i < 4; ++i) {
        address_entry e;
        set_field(e, field_id::last_name, "Name" + std::to_string(i) + " ");
        book.append_entry(e);
    }
    side->present = true;
    take_uids(book, *side);
    std::set<std::string> uids;
    for (int slot = 0; slot < book.entry_count; ++slot) {
        const std::string& uid = book.entry_uid[size_t(slot)];
        oracle::check(!uid.empty(), "an entry has no UID");
        oracle::check(uids.insert(uid).second, "two entries have one UID");
    }
    // The renewal told as changes added at the end of the index as it stands reads as the
    // index made anew.
    const std::string as_saved = format_side_file(*side);
    std::optional<side_file> as_read = parse_side_file(as_saved);
    oracle::check(as_read.has_value(), "an index written is not read back");
    side_changes changes;
    (void)renew_side_file(book, *as_read, &changes);
    if (as_read->whole_bytes > 0 && !changes.whole) {
        const std::optional<side_file> added = parse_side_file(as_saved + format_side_changes(*as_read, changes));
        oracle::check(added.has_value() && !added->end_torn, "an index with changes added is not read back");
        oracle::check(format_side_file(*added) == format_side_file(*as_read),
                      "an index with changes added reads as another than the index made anew");
    }
    (void)renew_side_file(book, *side);
    const std::optional<side_file> renewed = parse_side_file(format_side_file(*side));
    oracle::check(renewed.has_value(), "the index made for the book is not read back");
    oracle::check(renewed->records.size() == size_t(book.entry_count), "the index made has another count");
    for (int slot = 0; slot < book.entry_count; ++slot)
        oracle::check(renewed->records[size_t(slot)].uid == book.entry_uid[size_t(slot)], "the index made lost a UID");
    return 0;
}
