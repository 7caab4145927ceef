/*
 * Stores UIDs and cards beside a book as items with a length in front, and ties them to the
 * entries again by comparing field bytes. After reading, take_uids hands the saved UIDs to the
 * entries and has the missing ones made. Before writing, side_file_for builds a record for each
 * entry and looks up its card in the previous side file by UID. It copies the store's UIDs as they
 * stand, so they must be complete by then.
 */
#include "store/side_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "os/book_file.h"
#include "os/whole_file.h"
#include "store/data_file.h"

namespace {

constexpr std::string_view magic = "kov cards 1\n";
// The most deleted UIDs kept (the oldest go first).
constexpr size_t deleted_kept = 2000;

// The length lets a value hold line breaks of its own: the tag card with the value "a", line
// break, "b" is written with length 3.
void put(std::string& out, std::string_view tag, std::string_view bytes) {
    out += tag;
    out += ' ';
    out += std::to_string(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

// Reads "TAG LENGTH\nBYTES\n" at `at`; false when the bytes are not that.
bool take(std::string_view bytes, size_t& at, std::string& tag, std::string& value) {
    const size_t blank = bytes.find(' ', at);
    const size_t end = bytes.find('\n', at);
    // A blank found after the line break belongs to a later line, so this one has no length.
    if (blank == std::string_view::npos || end == std::string_view::npos || blank > end) return false;
    tag = std::string(bytes.substr(at, blank - at));
    const std::string_view number = bytes.substr(blank + 1, end - blank - 1);
    // Nine digits at most keep the number below 1,000,000,000, which stoul takes without overflow.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const size_t length = std::stoul(std::string(number));
    // The size is tested first, so the closing line break is looked up within the bytes. For "uid
    // 2", "ab", each ended by a line break, end is 5, the closing break is at 8 and the next item
    // starts at 9.
    if (end + 1 + length + 1 > bytes.size() || bytes[end + 1 + length] != '\n') return false;
    value = std::string(bytes.substr(end + 1, length));
    at = end + 1 + length + 1;
    return true;
}

// Equal fields and count give the same UID in each run, and count tells entries with equal fields
// apart. Changing the hash or the text form would change the UIDs made for entries that have none
// saved.
std::string made_uid(const std::string& fields, int count) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : fields) hash = (hash ^ c) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof text, "kov-%016llx-%d", static_cast<unsigned long long>(hash), count);
    return text;
}

}  // namespace

// Gives the first match; the pointer leads into records and does not outlast a change that moves
// them.
side_record* side_file::find(std::string_view uid) {
    for (side_record& r : records)
        if (r.uid == uid) return &r;
    return nullptr;
}

const side_record* side_file::find(std::string_view uid) const { return const_cast<side_file*>(this)->find(uid); }

std::string side_file_name(const std::string& book_path) { return book_path + ".cards"; }

std::optional<side_file> parse_side_file(std::string_view bytes) {
    if (bytes.substr(0, magic.size()) != magic) return std::nullopt;
    side_file side;
    std::string tag, value;
    for (size_t at = magic.size(); at < bytes.size();) {
        if (!take(bytes, at, tag, value)) return std::nullopt;
        // A uid item opens a record and later items fill the newest one. Before the first uid, a
        // tag other than uid or deleted, even an unknown one, rejects the whole file.
        if (tag == "uid") side.records.push_back({value, "", "", ""});
        else if (tag == "deleted") side.deleted.push_back(value);
        else if (side.records.empty()) return std::nullopt;
        else if (tag == "fields") side.records.back().fields = value;
        else if (tag == "card") side.records.back().card = value;
        else if (tag == "card-fields") side.records.back().card_fields = value;
        // other tags are of a later kov: skipped
    }
    return side;
}

std::string format_side_file(const side_file& side) {
    std::string out(magic);
    for (const side_record& r : side.records) {
        put(out, "uid", r.uid);
        put(out, "fields", r.fields);
        // Without a card its fields are not written either; parsing then leaves both empty.
        if (!r.card.empty()) {
            put(out, "card", r.card);
            put(out, "card-fields", r.card_fields);
        }
    }
    for (const std::string& uid : side.deleted) put(out, "deleted", uid);
    return out;
}

side_file read_side_file(const std::string& book_path) {
    // What killed saves of it left behind goes, as beside the book.
    remove_stale_temporaries(side_file_name(book_path));
    const auto bytes = read_whole_file(side_file_name(book_path), size_t(256) << 20);
    if (bytes)
        if (auto side = parse_side_file(*bytes)) {
            // Set here and not by the parser, so that update_side_file can tell an empty side file
            // from a missing one.
            side->present = true;
            return *side;
        }
    return {};
}

std::string entry_bytes(const address_entry& e) {
    std::string out;
    // Records are matched by these exact bytes, so another order or ending would leave the saved
    // ones unmatched.
    for (field_id id : file_field_order) {
        with_field(e, id, [&](const auto& field) { out += field.view(); });
        out += '@';
    }
    return out;
}

void take_uids(address_store& store, const side_file& side) {
    std::vector<bool> used(side.records.size());
    for (int slot = 0; slot < store.entry_count; ++slot) {
        std::string& uid = store.entry_uid[size_t(slot)];
        uid.clear();
        const std::string fields = entry_bytes(store.entry_table[size_t(slot)]);
        auto fits = [&](size_t r) { return !used[r] && side.records[r].fields == fields && !side.records[r].uid.empty(); };
        // The value records.size() stands for no match. Trying the own slot first lets equal
        // entries in unchanged slots keep their own UIDs; if the first of three entries is gone,
        // slot 0 finds record 1 by the search below.
        size_t found = size_t(slot) < side.records.size() && fits(size_t(slot)) ? size_t(slot) : side.records.size();
        for (size_t r = 0; found == side.records.size() && r < side.records.size(); ++r)
            if (fits(r)) found = r;
        if (found == side.records.size()) continue;
        used[found] = true;
        uid = side.records[found].uid;
    }
    // Runs after the loop, so that the UIDs made avoid the saved ones handed to later slots too.
    complete_uids(store);
}

std::vector<std::string> uids_of(const address_store& store) {
    std::vector<std::string> uids(store.entry_uid.begin(), store.entry_uid.begin() + store.entry_count);
    std::set<std::string> taken;
    // Existing UIDs are gathered before one is made, so a made one cannot clash with that of a
    // later slot.
    for (const std::string& uid : uids)
        if (!uid.empty()) taken.insert(uid);
    for (size_t slot = 0; slot < uids.size(); ++slot) {
        std::string& uid = uids[slot];
        if (!uid.empty()) continue;
        const std::string fields = entry_bytes(store.entry_table[slot]);
        // The empty test forces the first round. Of two equal entries without UIDs, the first gets
        // count 1 and the second, finding that taken, count 2.
        for (int count = 1; uid.empty() || taken.count(uid); ++count) uid = made_uid(fields, count);
        taken.insert(uid);
    }
    return uids;
}

void complete_uids(address_store& store) {
    const std::vector<std::string> uids = uids_of(store);
    for (size_t slot = 0; slot < uids.size(); ++slot) store.entry_uid[slot] = uids[slot];
}

side_file side_file_for(const address_store& store, const side_file& before) {
    side_file side;
    std::set<std::string> present;
    for (int slot = 0; slot < store.entry_count; ++slot) {
        const std::string& uid = store.entry_uid[size_t(slot)];
        side_record r{uid, entry_bytes(store.entry_table[size_t(slot)]), "", ""};
        // The fields above are the present ones, while card_fields stays as it was, so a
        // difference between them still shows.
        if (const side_record* old = before.find(uid)) {
            r.card = old->card;
            r.card_fields = old->card_fields;
        }
        present.insert(uid);
        side.records.push_back(std::move(r));
    }
    // A UID that an entry holds again leaves the deleted list.
    for (const std::string& uid : before.deleted)
        if (!present.count(uid)) side.deleted.push_back(uid);
    // Newly gone UIDs go behind the older ones, which keeps the newest last; the search prevents a
    // second listing.
    for (const side_record& r : before.records)
        if (!present.count(r.uid) && std::find(side.deleted.begin(), side.deleted.end(), r.uid) == side.deleted.end())
            side.deleted.push_back(r.uid);
    // With 2003 UIDs the first 3 are erased.
    if (side.deleted.size() > deleted_kept)
        side.deleted.erase(side.deleted.begin(), side.deleted.end() - long(deleted_kept));
    return side;
}

os_result<void> write_side_file(const std::string& book_path, const side_file& side, file_faults* faults) {
    // kov makes the name: a link another user put there is not followed.
    replace_options made;
    made.made_name = true;
    return replace_file(side_file_name(book_path), format_side_file(side), faults, made);
}

os_result<void> update_side_file(const std::string& book_path, const side_file& before, const side_file& now) {
    // Without the test of present, an empty book with no side file would compare equal and no file
    // would be written.
    if (before.present && format_side_file(now) == format_side_file(before)) return {};
    return write_side_file(book_path, now);
}
