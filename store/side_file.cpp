#include "store/side_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "os/book_file.h"
#include "os/fitting_name.h"
#include "os/fnv1a.h"
#include "os/made_name.h"
#include "os/folder_files.h"
#include "os/whole_file.h"
#include "store/book_files.h"
#include "store/data_file.h"
#include "store/side_file_parts.h"

using namespace side_file_parts;

namespace {

constexpr std::string_view magic = "kov cards ";
constexpr std::string_view bodies_magic = "kov card bodies 1\n";
// The largest index and bodies file read (240 cards with photos are some megabytes).
constexpr size_t largest_index = size_t(64) << 20, largest_bodies = size_t(256) << 20;

std::string made_uid(const std::string& fields, int count) {
    char text[40];
    std::snprintf(text, sizeof text, "kov-%016llx-%d", static_cast<unsigned long long>(fnv1a(fields)), count);
    return text;
}

// The version of an index's first line, or 0 when it is no index.
int index_version(std::string_view bytes, size_t& at) {
    if (bytes.substr(0, magic.size()) != magic) return 0;
    const size_t end = bytes.find('\n');
    const std::string_view number = bytes.substr(magic.size(), end == std::string_view::npos ? 0 : end - magic.size());
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string_view::npos ||
        number[0] == '0')
        return 0;
    at = end + 1;
    return std::stoi(std::string(number));
}

// The file beside the book, read; what stands there and cannot be read (a FIFO, a device)
// is named in `passed_over`.
std::optional<std::string> read_beside(const std::string& name, size_t limit, std::vector<std::string>& passed_over,
                                       file_identity* read = nullptr) {
    // What killed saves of it left behind goes, as beside the book.
    remove_stale_temporaries(name);
    // A name kov makes: what another user planted there is not kov's to read.
    if (const std::optional<std::string> planted = planted_by_another_user(name)) {
        passed_over.push_back(name + ": passed over: " + *planted);
        return std::nullopt;
    }
    // A FIFO or a device there is never waited on nor read.
    auto bytes = read_regular_file(name, limit, read);
    if (!bytes) {
        if (bytes.failure().error != ENOENT) passed_over.push_back(name + ": passed over: " + passed_over_reason(bytes.failure()));
        return std::nullopt;
    }
    return std::move(*bytes);
}

}  // namespace

namespace side_file_parts {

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

bool take(std::string_view bytes, size_t& at, std::string_view& tag, std::string_view& value) {
    const size_t blank = bytes.find(' ', at);
    const size_t end = bytes.find('\n', at);
    if (blank == std::string_view::npos || end == std::string_view::npos || blank > end) return false;
    tag = bytes.substr(at, blank - at);
    const std::string_view number = bytes.substr(blank + 1, end - blank - 1);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    size_t length = 0;
    for (char digit : number) length = length * 10 + size_t(digit - '0');
    if (end + 1 + length + 1 > bytes.size() || bytes[end + 1 + length] != '\n') return false;
    value = bytes.substr(end + 1, length);
    at = end + 1 + length + 1;
    return true;
}

std::string body_sum(std::string_view body) {
    char text[48];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(fnv1a(body)), body.size());
    return text;
}

std::string sum_text(std::string_view bytes) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
    return text;
}

void take_member(side_record& r, std::string_view tag, std::string_view value, int read_version) {
    for (const side_index_member& m : side_index_members)
        if (tag == m.tag) r.*m.text = value;
    for (const side_body_member& m : side_body_members) {
        if (read_version == 1 && tag == m.tag) r.*m.text = value;  // in the index itself
        if (read_version > 1 && tag == m.key_tag) r.*m.key = value;
    }
}

bool are_fields_of(std::string_view bytes, const address_entry& e) {
    size_t at = 0;
    for (field_id id : file_field_order) {
        const std::string_view field = with_field(e, id, [](const auto& f) { return f.view(); });
        if (bytes.size() < at + field.size() + 1 || bytes.compare(at, field.size(), field) != 0 ||
            bytes[at + field.size()] != '@')
            return false;
        at += field.size() + 1;
    }
    return at == bytes.size();
}

bool bodies_written(const side_file& side) {
    for (const side_record& r : side.records)
        for (const side_body_member& m : side_body_members)
            if (!(r.*m.text).empty() && !side.bodies_on_disk.count(body_sum(r.*m.text))) return false;
    return true;
}

}  // namespace side_file_parts

namespace {

// A slot's number as a save's changes give it; none for anything else.
std::optional<size_t> slot_number(std::string_view text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    size_t n = 0;
    for (char digit : text) n = n * 10 + size_t(digit - '0');
    return n;
}

}  // namespace

bool side_file_parts::apply_changes(side_file& side, std::string_view bytes) {
    size_t at = 0;
    std::string_view tag, value;
    if (!take(bytes, at, tag, value) || tag != "sum" || value != sum_text(bytes.substr(at))) return false;
    std::vector<std::string_view> gone;
    std::vector<std::pair<size_t, side_record>> coming;
    while (at < bytes.size()) {
        if (!take(bytes, at, tag, value)) return false;
        if (tag == "gone") {
            gone.push_back(value);
        } else if (tag == "uid") {
            coming.emplace_back(SIZE_MAX, side_record{}).second.uid = value;
        } else if (coming.empty()) {
            return false;
        } else if (tag == "at") {
            const std::optional<size_t> slot = slot_number(value);
            if (!slot) return false;
            coming.back().first = *slot;
        } else {
            take_member(coming.back().second, tag, value, version);
        }
    }
    // Changes are added only to an index whose records have a UID each and none of the
    // deleted or departed (a save makes anew any other): so the first changes find it.
    if (side.changes_read == 0 && !changes_may_follow(side, side.records.size())) return false;
    // Each UID named once, each record gone one the index holds, the slots in order.
    std::vector<std::string_view> leaving(gone);
    for (size_t i = 0; i < coming.size(); ++i) {
        if (i > 0 && coming[i].first <= coming[i - 1].first) return false;
        leaving.push_back(coming[i].second.uid);
    }
    std::sort(leaving.begin(), leaving.end());
    if (std::adjacent_find(leaving.begin(), leaving.end()) != leaving.end()) return false;
    auto is_leaving = [&](std::string_view uid) { return std::binary_search(leaving.begin(), leaving.end(), uid); };
    auto is_gone = [&](std::string_view uid) { return std::find(gone.begin(), gone.end(), uid) != gone.end(); };
    std::vector<side_record>& records = side.records;
    size_t gone_found = 0, staying = 0, first_leaving = records.size();
    for (size_t r = 0; r < records.size(); ++r) {
        if (!is_leaving(records[r].uid)) {
            ++staying;
            continue;
        }
        first_leaving = std::min(first_leaving, r);
        gone_found += is_gone(records[r].uid);
    }
    if (gone_found != gone.size()) return false;
    for (size_t i = 0; i < coming.size(); ++i)
        if (coming[i].first > staying + i) return false;
    // Made in place: the records after the first that leaves close up.
    std::vector<side_record> left;
    size_t kept = first_leaving;
    for (size_t r = first_leaving; r < records.size(); ++r) {
        if (!is_leaving(records[r].uid)) records[kept++] = std::move(records[r]);
        else if (is_gone(records[r].uid)) left.push_back(std::move(records[r]));
    }
    records.resize(kept);
    // The entries there again leave the deleted and departed (of the others, none is there).
    std::vector<std::string_view> back;
    for (const auto& [slot, r] : coming) back.push_back(r.uid);
    std::sort(back.begin(), back.end());
    auto present = [&](std::string_view uid) { return std::binary_search(back.begin(), back.end(), uid); };
    (void)note_departures(side, left, present);
    for (auto& [slot, r] : coming) records.insert(records.begin() + long(slot), std::move(r));
    ++side.changes_read;
    return true;
}

bool side_file_parts::changes_may_follow(const side_file& side, size_t records) {
    std::unordered_set<std::string_view> uids;
    uids.reserve(records);
    for (size_t r = 0; r < records; ++r)
        if (!uids.insert(side.records[r].uid).second) return false;
    return std::none_of(side.deleted.begin(), side.deleted.end(), [&](const std::string& uid) { return uids.count(uid); }) &&
           std::none_of(side.departed.begin(), side.departed.end(),
                        [&](const side_record& d) { return uids.count(d.uid); });
}

// Gives the first match; the pointer leads into records and does not outlast a change that moves
// them.
side_record* side_file::find(std::string_view uid) {
    for (side_record& r : records)
        if (r.uid == uid) return &r;
    return nullptr;
}

const side_record* side_file::find(std::string_view uid) const { return const_cast<side_file*>(this)->find(uid); }

std::string side_file_name(const std::string& book_path) { return fitting_name(book_path, ".cards"); }
std::string card_bodies_name(const std::string& book_path) { return fitting_name(book_path, ".bodies"); }

std::optional<side_file> parse_side_file(std::string_view bytes) {
    size_t at = 0;
    const int read_version = index_version(bytes, at);
    if (read_version == 0) return std::nullopt;
    side_file side;
    size_t records = 0;
    for (size_t line = bytes.find("\nuid "); line != std::string_view::npos; line = bytes.find("\nuid ", line + 1)) ++records;
    side.records.reserve(records);
    std::string_view tag, value;
    // Once the index made whole has ended, what follows are the changes of later saves, each
    // checked by its sum: a torn or damaged one ends the reading there.
    bool whole_read = false;
    while (at < bytes.size()) {
        if (!take(bytes, at, tag, value)) {
            if (!whole_read) return std::nullopt;
            side.end_torn = true;
            break;
        }
        if (tag == changes_follow_tag) {
            whole_read = true;
            side.whole_bytes = at;
            continue;
        }
        if (whole_read) {
            // Nothing but changes is added there: anything else is damage (or of a later kov,
            // whose end this one does not add to).
            if (tag != changes_tag || !apply_changes(side, value)) {
                side.end_torn = true;
                break;
            }
            continue;
        }
        if (tag == "uid") {
            side.records.push_back({});
            side.records.back().uid = value;
            continue;
        }
        if (tag == "deleted") {
            side.deleted.emplace_back(value);
            continue;
        }
        if (tag == "departed") {
            side.departed.emplace_back();
            side.departed.back().uid = value;
            continue;
        }
        if (tag.substr(0, 9) == "departed-") {
            if (side.departed.empty()) return std::nullopt;
            side_record& d = side.departed.back();
            if (tag == "departed-fields") d.fields = value;
            else if (tag == "departed-card-fields") d.card_fields = value;
            else if (tag == "departed-synced-sum") d.synced_sum = value;
            continue;
        }
        if (side.records.empty()) return std::nullopt;
        take_member(side.records.back(), tag, value, read_version);
    }
    return side;
}

namespace {

// Calls `put` with each tag and value of the index of `side`, in order.
template <typename F>
void each_index_line(const side_file& side, F put) {
    for (const side_record& r : side.records) {
        put("uid", r.uid);
        each_member_line(r, put);
    }
    for (const std::string& uid : side.deleted) put("deleted", uid);
    for (const side_record& d : side.departed) {
        put("departed", d.uid);
        put("departed-fields", d.fields);
        if (!d.card_fields.empty()) put("departed-card-fields", d.card_fields);
        if (!d.synced_sum.empty()) put("departed-synced-sum", d.synced_sum);
    }
    // A later save may add its changes after this (an earlier kov skips the tag, which
    // needs a record before it).
    if (!side.records.empty()) put(changes_follow_tag, "");
}

}  // namespace

std::string format_side_file(const side_file& side) {
    const std::string first = std::string(magic) + std::to_string(version) + "\n";
    size_t size = first.size();
    each_index_line(side, [&](std::string_view tag, std::string_view value) {
        size += tag.size() + 12 + value.size();
    });
    std::string out;
    out.reserve(size);
    out += first;
    each_index_line(side, [&](std::string_view tag, std::string_view value) { put(out, tag, value); });
    return out;
}

void put_card_bodies(const side_file& side, const side_file* also, const std::function<bool(std::string_view)>& write) {
    // Each body once, with the record it was saved for, so that an index that did not follow
    // can be made good from it; a body of any length is handed on where it lies.
    std::set<std::string> written;
    bool more = write(bodies_magic);
    for (const side_file* from : {&side, also}) {
        if (!from) continue;
        for (const side_record& r : from->records)
            for (const side_body_member& m : side_body_members) {
                const std::string& text = r.*m.text;
                if (!more || text.empty()) continue;
                const auto [key, first] = written.insert(body_sum(text));
                if (!first) continue;
                std::string head;
                put(head, "sum", *key);
                put(head, "uid", r.uid);
                if (!r.card_fields.empty()) put(head, "card-fields", r.card_fields);
                head += "body " + std::to_string(text.size()) + "\n";
                more = write(head) && write(text) && write("\n");
            }
    }
}

bool take_card_bodies(side_file& side, std::string_view bytes) {
    if (bytes.substr(0, bodies_magic.size()) != bodies_magic) return false;
    // Where each key is wanted.
    std::multimap<std::string_view, std::string*> wanted;
    for (side_record& r : side.records)
        for (const side_body_member& m : side_body_members)
            if ((r.*m.text).empty() && !(r.*m.key).empty()) wanted.emplace(r.*m.key, &(r.*m.text));
    std::set<std::string_view> named;  // the UIDs the index has
    for (const side_record& r : side.records) named.insert(r.uid);
    std::set<std::string> found;
    std::vector<side_record> unplaced;
    std::string_view tag, key, value, body;
    for (size_t at = bodies_magic.size(); at < bytes.size();) {
        if (!take(bytes, at, tag, key) || tag != "sum") break;
        std::string_view uid, card_fields;
        bool whole = false;
        while (!whole && take(bytes, at, tag, value)) {
            if (tag == "uid") uid = value;
            else if (tag == "card-fields") card_fields = value;
            else if (tag == "body") body = value, whole = true;
            // other tags are of a later kov: skipped
        }
        if (!whole) break;
        if (body_sum(body) != key) continue;  // damaged
        const auto [first, last] = wanted.equal_range(key);
        for (auto w = first; w != last; ++w) *w->second = body;
        if (first != last) found.emplace(key);
        else if (!uid.empty() && !named.count(uid)) {
            side_record& r = unplaced.emplace_back();
            r.uid = uid;
            r.card = body;
            r.card_fields = card_fields;
        }
    }
    side.bodies_on_disk = std::move(found);
    side.unplaced = std::move(unplaced);
    return true;
}

side_file read_side_index(const std::string& book_path) {
    std::vector<std::string> passed_over;
    file_identity read;
    if (const auto bytes = read_beside(side_file_name(book_path), largest_index, passed_over, &read))
        if (auto side = parse_side_file(*bytes)) {
            side->present = true;
            // Changes may be added at its end where it ends whole.
            if (side->whole_bytes > 0 && !side->end_torn) side->index_read = read;
            return std::move(*side);
        }
    side_file none;
    none.passed_over = std::move(passed_over);
    return none;
}

side_file read_side_file(const std::string& book_path) {
    side_file side = read_side_index(book_path);
    // The bodies also when the index names none: a save may have ended before its index.
    const auto bytes = read_beside(card_bodies_name(book_path), largest_bodies, side.passed_over);
    if (!bytes || !take_card_bodies(side, *bytes)) side.bodies_on_disk.clear();
    if (!side.unplaced.empty()) side.present = true;
    // A body that is not there is no card: the record's key goes with it.
    for (side_record& r : side.records)
        for (const side_body_member& m : side_body_members)
            if ((r.*m.text).empty()) (r.*m.key).clear();
    return side;
}

std::string sum_of_card(std::string_view card) { return body_sum(card); }

std::string entry_bytes(const address_entry& e) {
    size_t size = 0;
    for (field_id id : file_field_order) with_field(e, id, [&](const auto& field) { size += field.view().size() + 1; });
    std::string out;
    out.reserve(size);
    for (field_id id : file_field_order) {
        with_field(e, id, [&](const auto& field) { out += field.view(); });
        out += '@';
    }
    return out;
}

namespace {

// The person's name in an entry's fields as entry_bytes gives them (the first name and the
// last name come first); "" for a nameless entry.
std::string_view name_part(std::string_view fields) {
    const size_t first = fields.find('@');
    const size_t second = first == std::string_view::npos ? first : fields.find('@', first + 1);
    if (second == std::string_view::npos) return {};
    const std::string_view name = fields.substr(0, second + 1);
    return name.find_first_not_of(" @") == std::string_view::npos ? std::string_view() : name;
}

}  // namespace

void take_uids(address_store& store, side_file& side) {
    const size_t records = side.records.size();
    // Room for the records the unplaced bodies may give, made before any UID is looked at.
    side.records.reserve(records + side.unplaced.size());
    std::vector<bool> used(records);
    // A UID is given once (a damaged side file may hold one twice).
    std::unordered_set<std::string_view> given;
    given.reserve(size_t(store.entry_count));
    auto give = [&](int slot, size_t r) {
        used[r] = true;
        given.insert(side.records[r].uid);
        store.entry_uid[size_t(slot)] = side.records[r].uid;
    };
    auto may_give = [&](size_t r) {
        return !used[r] && !side.records[r].uid.empty() && !given.count(side.records[r].uid);
    };
    auto find_record = [&](auto fits, size_t first) {
        if (first < records && may_give(first) && fits(side.records[first])) return first;
        for (size_t r = 0; r < records; ++r)
            if (may_give(r) && fits(side.records[r])) return r;
        return records;
    };
    for (int slot = 0; slot < store.entry_count; ++slot) {
        store.entry_uid[size_t(slot)].clear();
        const address_entry& e = store.entry_table[size_t(slot)];
        const size_t found = find_record([&](const side_record& r) { return are_fields_of(r.fields, e); }, size_t(slot));
        if (found < records) give(slot, found);
    }
    side.stale = side.present && (std::find(used.begin(), used.end(), false) != used.end() ||
                                  std::find_if(store.entry_uid.begin(), store.entry_uid.begin() + store.entry_count,
                                               [](const std::string& uid) { return uid.empty(); }) !=
                                      store.entry_uid.begin() + store.entry_count);
    if (side.stale) {
        std::vector<std::string> fields(size_t(store.entry_count));
        for (int slot = 0; slot < store.entry_count; ++slot)
            fields[size_t(slot)] = entry_bytes(store.entry_table[size_t(slot)]);
        // The entries left over, matched by content: the fields their card gave them...
        for (int slot = 0; slot < store.entry_count; ++slot) {
            if (!store.entry_uid[size_t(slot)].empty()) continue;
            const std::string& mine = fields[size_t(slot)];
            const size_t found =
                find_record([&](const side_record& r) { return !r.card_fields.empty() && r.card_fields == mine; }, records);
            if (found < records) give(slot, found);
        }
        // ... or those of a card whose body was saved but whose index was not...
        for (int slot = 0; slot < store.entry_count; ++slot) {
            if (!store.entry_uid[size_t(slot)].empty()) continue;
            const std::string& mine = fields[size_t(slot)];
            for (side_record& r : side.unplaced)
                if (!r.uid.empty() && r.card_fields == mine && !given.count(r.uid) && !side.find(r.uid)) {
                    side.records.push_back(std::move(r));
                    r = side_record{};
                    used.push_back(false);
                    give(slot, side.records.size() - 1);
                    break;
                }
        }
        // ... else their name, where one entry and one record left over have it.
        for (int slot = 0; slot < store.entry_count; ++slot) {
            if (!store.entry_uid[size_t(slot)].empty()) continue;
            const std::string_view name = name_part(fields[size_t(slot)]);
            if (name.empty()) continue;
            int entries_named = 0;
            for (int other = 0; other < store.entry_count; ++other)
                entries_named += store.entry_uid[size_t(other)].empty() && name_part(fields[size_t(other)]) == name;
            size_t found = records;
            int records_named = 0;
            for (size_t r = 0; r < records; ++r)
                if (may_give(r) && name_part(side.records[r].fields) == name) {
                    found = r;
                    ++records_named;
                }
            if (entries_named == 1 && records_named == 1) {
                give(slot, found);
                continue;
            }
            // The index lost or torn: the only card saved beside the book with the name.
            if (entries_named != 1 || records_named != 0) continue;
            side_record* card = nullptr;
            int cards_named = 0;
            for (side_record& r : side.unplaced)
                if (!r.uid.empty() && !given.count(r.uid) && !side.find(r.uid) && name_part(r.card_fields) == name) {
                    card = &r;
                    ++cards_named;
                }
            if (cards_named != 1) continue;
            side.records.push_back(std::move(*card));
            *card = side_record{};
            used.push_back(false);
            give(slot, side.records.size() - 1);
        }
    }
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
    const auto end = store.entry_uid.begin() + store.entry_count;
    if (std::none_of(store.entry_uid.begin(), end, [](const std::string& uid) { return uid.empty(); })) return;
    const std::vector<std::string> uids = uids_of(store);
    for (size_t slot = 0; slot < uids.size(); ++slot) store.entry_uid[slot] = uids[slot];
}

replace_options beside_book_options(const std::string& book_path, const std::string& written) {
    // kov makes the names: a link another user put there is not followed, and nothing is
    // ever written through a link or a second name onto the book or another file kept for it.
    replace_options options;
    options.made_name = true;
    options.only_by_rename = true;
    for (const book_file_kept& f : files_of_book(book_path, ""))
        if (f.path != written) options.never_onto.push_back(f.path);
    return options;
}

namespace {

// Whether the two give the same index.
bool same_index(const side_file& a, const side_file& b) {
    if (a.records.size() != b.records.size() || a.deleted != b.deleted || a.departed.size() != b.departed.size())
        return false;
    for (size_t i = 0; i < a.departed.size(); ++i) {
        const side_record &x = a.departed[i], &y = b.departed[i];
        if (x.uid != y.uid || x.fields != y.fields || x.card_fields != y.card_fields || x.synced_sum != y.synced_sum)
            return false;
    }
    for (size_t i = 0; i < a.records.size(); ++i) {
        const side_record &x = a.records[i], &y = b.records[i];
        if (x.uid != y.uid) return false;
        for (const side_index_member& m : side_index_members)
            if (x.*m.text != y.*m.text) return false;
        for (const side_body_member& m : side_body_members)
            if (x.*m.text != y.*m.text || ((x.*m.text).empty() && x.*m.key != y.*m.key)) return false;
    }
    return true;
}

}  // namespace

namespace {

os_result<void> replace_bodies(const std::string& book_path, const side_file& side, const side_file* before,
                               file_faults* faults) {
    // Written as it is made, a piece at a time: the bodies are not held a second time.
    os_result<prepared_file> bodies = prepare_replacement(
        card_bodies_name(book_path),
        [&](const std::function<bool(std::string_view)>& write) { put_card_bodies(side, before, write); }, faults,
        beside_book_options(book_path, card_bodies_name(book_path)));
    if (!bodies) return bodies.failure();
    return put_in_place(*bodies, faults);
}

}  // namespace

os_result<void> write_card_bodies(const std::string& book_path, side_file& side, const side_file* before,
                                  file_faults* faults) {
    if (bodies_written(side)) return {};
    os_result<void> written = replace_bodies(book_path, side, before, faults);
    if (written.ok())
        for (const side_record& r : side.records)
            for (const side_body_member& m : side_body_members)
                if (!(r.*m.text).empty()) side.bodies_on_disk.insert(body_sum(r.*m.text));
    return written;
}

os_result<void> write_side_file(const std::string& book_path, const side_file& side, file_faults* faults,
                                const side_file* before) {
    if (!bodies_written(side))
        if (os_result<void> bodies = replace_bodies(book_path, side, before, faults); !bodies.ok()) return bodies;
    return replace_file(side_file_name(book_path), format_side_file(side), faults,
                        beside_book_options(book_path, side_file_name(book_path)));
}

os_result<void> update_side_file(const std::string& book_path, const side_file& before, const side_file& now,
                                 file_faults* faults) {
    if (before.present && bodies_written(now) && same_index(now, before)) return {};
    return write_side_file(book_path, now, faults, &before);
}


