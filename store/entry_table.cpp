/*
 * Keeps the records, the UIDs in the same slots and the mark list, which holds slot numbers, in
 * step while entries are added, removed or swapped.
 */
#include "store/entry_table.h"

#include <utility>

void address_store::append_entry(const address_entry& e, std::string uid) {
    if (entry_count >= MAX_ENTRIES) return;
    entry_table[size_t(entry_count)] = e;
    entry_uid[size_t(entry_count)] = std::move(uid);
    ++entry_count;
}

void address_store::remove_entry(int slot) {
    if (slot < 0 || slot >= entry_count) return;
    for (int p = slot; p < entry_count - 1; ++p) {
        entry_table[size_t(p)] = entry_table[size_t(p) + 1];
        // Swapping step by step carries the removed entry's UID into the old last slot, beyond the
        // new count.
        entry_uid[size_t(p)].swap(entry_uid[size_t(p) + 1]);
    }
    --entry_count;
    // Closes up the list in place: removing slot 3 turns the marks 1, 3, 5 into 1, 4.
    int kept = 0;
    for (int m = 0; m < mark_count; ++m) {
        int16_t s = mark_list[size_t(m)];
        if (s == slot) continue;
        mark_list[size_t(kept++)] = s > slot ? int16_t(s - 1) : s;
    }
    mark_count = int16_t(kept);
}

void address_store::exchange_entries(int i, int j) {
    if (i == j) return;
    address_entry spare = entry_table[size_t(i)];
    entry_table[size_t(i)] = entry_table[size_t(j)];
    entry_table[size_t(j)] = spare;
    entry_uid[size_t(i)].swap(entry_uid[size_t(j)]);
    for (int m = 0; m < mark_count; ++m) {
        int16_t& s = mark_list[size_t(m)];
        // The else below keeps a mark just changed from i to j from being changed back.
        if (s == i) s = int16_t(j);
        else if (s == j) s = int16_t(i);
    }
}

bool address_store::add_mark(int slot) {
    if (mark_count >= MAX_MARKS) return false;
    mark_list[size_t(mark_count++)] = int16_t(slot);
    return true;
}
