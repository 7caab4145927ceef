// The pieces of the side file's index that its reading (store/side_file.cpp) and a save's
// changes added at its end (store/side_file_save.cpp) share.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/side_file.h"

namespace side_file_parts {

// The index's version. A later version adds tags, which this one skips; it reads as this
// one as far as it knows. Version 1 held the cards in the index itself.
inline constexpr int version = 2;
// The most deleted UIDs kept (the oldest go first).
inline constexpr size_t deleted_kept = 2000;
// Ends the index made whole: what follows are changes added by later saves. An earlier
// kov skips the tag, and the changes with it.
inline constexpr std::string_view changes_follow_tag = "changes-follow", changes_tag = "changes";

// Writes "TAG LENGTH\nBYTES\n".
void put(std::string& out, std::string_view tag, std::string_view bytes);
// Reads "TAG LENGTH\nBYTES\n" at `at`; false when the bytes are not that.
bool take(std::string_view bytes, size_t& at, std::string_view& tag, std::string_view& value);
// A body's key in the bodies file: its sum and its length.
std::string body_sum(std::string_view body);
// The sum that checks a save's changes.
std::string sum_text(std::string_view bytes);
// A record's member in the index, read into it; other tags are of a later kov: skipped.
void take_member(side_record& r, std::string_view tag, std::string_view value, int read_version);
// Whether `bytes` are the entry's fields as entry_bytes gives them, without making them.
bool are_fields_of(std::string_view bytes, const address_entry& e);
// Whether the bodies file holds every body the index of `side` names: a body carried by
// its key alone is there; one that this run holds must be among those it found there.
bool bodies_written(const side_file& side);

// Calls `put` with each tag and value of a record's members, after its UID.
template <typename F>
void each_member_line(const side_record& r, F put) {
    for (const side_index_member& m : side_index_members)
        if (!(r.*m.text).empty()) put(m.tag, r.*m.text);
    for (const side_body_member& m : side_body_members) {
        // The key of a body this run holds is made from it; one carried is as read.
        const std::string& text = r.*m.text;
        const std::string made = text.empty() ? std::string() : body_sum(text);
        const std::string_view key = text.empty() ? std::string_view(r.*m.key) : std::string_view(made);
        if (!key.empty()) put(m.key_tag, key);
    }
}

// The UIDs and entries left in the deleted and departed lists once the records `left` (their
// entries gone, in the index's order) left the index, and the entries `present` says are
// there again left them; whether either list changed.
template <typename P>
bool note_departures(side_file& side, std::vector<side_record>& left, P present) {
    bool changed = false;
    const size_t deleted_before = side.deleted.size();
    side.deleted.erase(std::remove_if(side.deleted.begin(), side.deleted.end(),
                                      [&](const std::string& uid) { return present(uid); }),
                       side.deleted.end());
    changed = changed || side.deleted.size() != deleted_before;
    for (size_t r = 0; r < left.size(); ++r)
        if (!present(left[r].uid) &&
            std::find(side.deleted.begin(), side.deleted.end(), left[r].uid) == side.deleted.end()) {
            side.deleted.push_back(left[r].uid);
            changed = true;
        }
    if (side.deleted.size() > deleted_kept)
        side.deleted.erase(side.deleted.begin(), side.deleted.end() - long(deleted_kept));
    // The departed: those of entries deleted now join them (as they were), those whose entry
    // is back leave.
    const size_t departed_before = side.departed.size();
    side.departed.erase(std::remove_if(side.departed.begin(), side.departed.end(),
                                       [&](const side_record& d) { return present(d.uid); }),
                        side.departed.end());
    changed = changed || side.departed.size() != departed_before;
    for (size_t r = 0; r < left.size(); ++r)
        if (!present(left[r].uid)) {
            side.departed.erase(std::remove_if(side.departed.begin(), side.departed.end(),
                                               [&](const side_record& d) { return d.uid == left[r].uid; }),
                                side.departed.end());
            side_record d;
            d.uid = left[r].uid;
            d.fields = std::move(left[r].fields);
            d.card_fields = std::move(left[r].card_fields);
            d.synced_sum = std::move(left[r].synced_sum);
            side.departed.push_back(std::move(d));
            changed = true;
        }
    if (side.departed.size() > deleted_kept)
        side.departed.erase(side.departed.begin(), side.departed.end() - long(deleted_kept));
    return changed;
}

// One save's changes, as format_side_changes wrote them, made in `side`: the records that
// left go (to the deleted and departed), then each record put comes in at its slot, in the
// order of the slots, in place of the record of its UID. False, with `side` as it was, for
// bytes that are not such changes (torn, damaged, or not of these records).
bool apply_changes(side_file& side, std::string_view bytes);
// Whether changes may be told of the first `records` records of `side`: each has a UID of
// its own, and none is among the deleted or departed.
bool changes_may_follow(const side_file& side, size_t records);

}  // namespace side_file_parts
