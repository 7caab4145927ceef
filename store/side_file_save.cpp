#include "store/side_file.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "os/file_append.h"
#include "os/files.h"
#include "store/side_file_parts.h"

using namespace side_file_parts;

namespace {

// Which of `values` (numbers all different) make a longest run that rises through them in
// their order: the records that kept their order among themselves.
std::vector<bool> longest_rise(const std::vector<size_t>& values) {
    std::vector<size_t> ends;  // for each length, the position whose value ends a run of it lowest
    std::vector<size_t> before(values.size(), SIZE_MAX);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto place = std::lower_bound(ends.begin(), ends.end(), values[i],
                                            [&](size_t at, size_t value) { return values[at] < value; });
        if (place != ends.begin()) before[i] = *(place - 1);
        if (place == ends.end()) ends.push_back(i);
        else *place = i;
    }
    std::vector<bool> in(values.size());
    for (size_t i = ends.empty() ? SIZE_MAX : ends.back(); i != SIZE_MAX; i = before[i]) in[i] = true;
    return in;
}

}  // namespace

bool renew_side_file(const address_store& store, side_file& side, side_changes* changes) {
    std::vector<side_record>& records = side.records;
    const size_t count = size_t(store.entry_count), read = records.size();
    // Each entry's slot by its UID (the UIDs are the store's own, which stay where they are).
    std::unordered_map<std::string_view, size_t> slot_of;
    slot_of.reserve(count);
    for (size_t slot = 0; slot < count; ++slot) slot_of.emplace(store.entry_uid[slot], slot);
    // Where each record goes: its entry's slot (a record for each, the first of a UID), the
    // records left over after them.
    std::vector<size_t> target(records.size(), SIZE_MAX);
    std::vector<bool> has_record(count);
    for (size_t r = 0; r < records.size(); ++r)
        if (const auto found = slot_of.find(records[r].uid); found != slot_of.end() && !has_record[found->second]) {
            target[r] = found->second;
            has_record[found->second] = true;
        }
    bool changed = records.size() != count;
    records.reserve(records.size() + size_t(std::count(has_record.begin(), has_record.end(), false)));
    for (size_t slot = 0; slot < count; ++slot)
        if (!has_record[slot]) {
            records.emplace_back().uid = store.entry_uid[slot];
            target.push_back(slot);
            changed = true;
        }
    // What the index's changes are to say: the records gone, and by slot those new, changed
    // or out of the order of the others.
    std::vector<bool> to_put(count);
    if (changes) {
        *changes = side_changes{};
        std::vector<size_t> kept_slots;
        for (size_t r = 0; r < read; ++r)
            if (target[r] != SIZE_MAX) kept_slots.push_back(target[r]);
            else changes->gone.push_back(records[r].uid);
        // Changes are told only of an index that has a record for each UID and none of the
        // deleted or departed (whose renewal here changes more than the changes say).
        changes->whole = !changes_may_follow(side, read);
        // A UID the index holds twice (kept, or gone twice) cannot be told so.
        std::vector<std::string_view> gone(changes->gone.begin(), changes->gone.end());
        std::sort(gone.begin(), gone.end());
        changes->whole = changes->whole || std::adjacent_find(gone.begin(), gone.end()) != gone.end() ||
                         std::any_of(gone.begin(), gone.end(),
                                     [&](std::string_view uid) { return slot_of.count(uid) > 0; });
        const std::vector<bool> in_order = longest_rise(kept_slots);
        for (size_t k = 0; k < kept_slots.size(); ++k)
            if (!in_order[k]) to_put[kept_slots[k]] = true;
        for (size_t r = read; r < records.size(); ++r) to_put[target[r]] = true;
    }
    size_t next = count;
    for (size_t r = 0; r < records.size(); ++r) {
        if (target[r] == SIZE_MAX) target[r] = next++;
        changed = changed || target[r] != r;
    }
    // Moved into place where they are, without a second table of them.
    for (size_t r = 0; r < records.size(); ++r)
        while (target[r] != r) {
            const size_t to = target[r];
            std::swap(records[r], records[to]);
            std::swap(target[r], target[to]);
        }
    for (size_t slot = 0; slot < count; ++slot) {
        // What the record held is kept; its fields are the entry's now.
        if (are_fields_of(records[slot].fields, store.entry_table[slot])) continue;
        records[slot].fields = entry_bytes(store.entry_table[slot]);
        to_put[slot] = true;
        changed = true;
    }
    if (changes)
        for (size_t slot = 0; slot < count; ++slot)
            if (to_put[slot]) changes->put.push_back(slot);
    std::vector<side_record> old;  // the records left over: their entries are gone
    std::move(records.begin() + long(count), records.end(), std::back_inserter(old));
    records.resize(count);
    side.unplaced.clear();  // what take_uids did not place stays only in the bodies file
    const bool departures =
        note_departures(side, old, [&](const std::string& uid) { return slot_of.count(uid) > 0; });
    return changed || departures;
}

side_file side_file_for(const address_store& store, const side_file& before) {
    side_file side = before;
    (void)renew_side_file(store, side);
    return side;
}

std::string format_side_changes(const side_file& side, const side_changes& changes) {
    std::string items;
    for (const std::string& uid : changes.gone) put(items, "gone", uid);
    for (size_t slot : changes.put) {
        const side_record& r = side.records[slot];
        put(items, "uid", r.uid);
        put(items, "at", std::to_string(slot));
        each_member_line(r, [&](std::string_view tag, std::string_view value) { put(items, tag, value); });
    }
    std::string body;
    put(body, "sum", sum_text(items));
    body += items;
    std::string out;
    put(out, changes_tag, body);
    return out;
}

namespace {

// The most that a save's changes may make the index's end, added to those before them,
// before a save makes it anew: a quarter of its whole part, and at least a few blocks.
size_t changes_kept(size_t whole_bytes) { return std::max(whole_bytes / 4, size_t(16384)); }
// The most saves whose changes the index's end holds (a start reads each of them).
constexpr int saves_kept = 16;

// Flushes the directories the book and its index were renamed in.
void flush_directories(const std::string& book_path) {
    const std::string book = resolve_links(book_path), index = resolve_links(side_file_name(book_path));
    flush_directory_of(book);
    if (directory_of(index) != directory_of(book)) flush_directory_of(index);
}

}  // namespace

side_file_save begin_side_file_save(const std::string& book_path, const address_store& store, side_file& side,
                                    file_faults* faults) {
    side_file_save save;
    save.book_path = book_path;
    side_changes changes;
    save.needed = renew_side_file(store, side, &changes) || !bodies_written(side);
    if (!save.needed || !bodies_written(side)) return save;
    // The changes alone, at the end of the index as read, when they can say it.
    if (side.index_read && !side.stale && !changes.whole) {
        std::string added = format_side_changes(side, changes);
        const size_t read = size_t(side.index_read->size), since_whole = read - std::min(read, side.whole_bytes);
        if (since_whole + added.size() <= changes_kept(side.whole_bytes) && side.changes_read < saves_kept) {
            save.changes = std::move(added);
            return save;
        }
    }
    if (os_result<prepared_file> index = prepare_replacement(side_file_name(book_path), format_side_file(side), faults,
                                                             beside_book_options(book_path, side_file_name(book_path))))
        save.index = std::move(*index);
    return save;
}

os_result<void> finish_side_file_save(side_file_save& save, const std::string& book_path, side_file& side,
                                      file_faults* faults) {
    if (save.book_path.empty()) return {};  // the book has no side file
    if (!save.needed && book_path == save.book_path) return {};
    if (!save.changes.empty() && book_path == save.book_path) {
        const os_result<void> added = append_to_file_read(side_file_name(book_path), *side.index_read, save.changes,
                                                          resolve_links(book_path), faults);
        if (added.ok()) {
            side.index_read->size += off_t(save.changes.size());
            return added;
        }
        // The index is no longer the file read, or could not take the changes (and is as it
        // was): it is made anew, by a rename as ever.
        side.index_read.reset();
        const os_result<void> done = write_side_file(book_path, side, faults);
        flush_directories(book_path);
        return done;
    }
    // The directory is flushed last, for the book's rename and the index's together.
    os_result<void> done;
    if (save.index && book_path == save.book_path) {
        done = put_in_place(*save.index, faults, false);
    } else if (book_path == save.book_path) {
        done = write_side_file(book_path, side, faults);
    } else {
        // The book went to another file: its cards go with it, taken from beside the old one.
        side_file moved = side;
        moved.bodies_on_disk.clear();
        const side_file old = read_side_file(save.book_path);
        for (side_record& r : moved.records)
            for (const side_body_member& m : side_body_members)
                if (const side_record* o = old.find(r.uid);
                    o && (r.*m.text).empty() && !(o->*m.text).empty() && body_sum(o->*m.text) == r.*m.key)
                    r.*m.text = o->*m.text;
        done = write_side_file(book_path, moved, faults);
    }
    save.index.reset();
    side.index_read.reset();  // a later save makes it anew too
    flush_directories(book_path);
    return done;
}
