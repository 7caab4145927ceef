/*
 * Sorts the filled slots of a store by building a byte key for each of two entries and letting the
 * store swap the records, so that UIDs and marks travel along; the two orders share one loop and
 * differ in the key builder passed.
 */
#include "store/entry_sort.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Room for the longer key, the name: last name (20) and first name (18) side by side.
constexpr size_t key_capacity = 20 + 18 + 1;

struct sort_key {
    unsigned char text[key_capacity];
    size_t length = 0;
    void append(std::string_view part) {
        // The part is cut to the room left, so the copy stays inside text: after 20 bytes, 19 are
        // left.
        size_t n = std::min(part.size(), key_capacity - length);
        std::memcpy(text + length, part.data(), n);
        length += n;
    }
};

bool greater(const sort_key& a, const sort_key& b) {
    size_t n = std::min(a.length, b.length);
    int c = std::memcmp(a.text, b.text, n);
    return c > 0 || (c == 0 && a.length > b.length);
}

void name_key(const address_entry& e, sort_key& key) {
    key.length = 0;
    key.append(e.last_name.view());
    key.append(e.first_name.view());
}

void postal_key(const address_entry& e, sort_key& key) {
    key.length = 0;
    key.append(e.postal_code.view());
}

template <typename KeyOf>
void exchange_sort(address_store& store, KeyOf key_of) {
    sort_key key_i, key_j;
    const int n = store.entry_count;
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Built again on each pass, since a swap puts another record in slot i.
            key_of(store.entry_table[size_t(i)], key_i);
            key_of(store.entry_table[size_t(j)], key_j);
            if (greater(key_i, key_j)) store.exchange_entries(i, j);
        }
    }
}

}  // namespace

void sort_entries_by_name(address_store& store) { exchange_sort(store, name_key); }

void sort_entries_by_postal_code(address_store& store) { exchange_sort(store, postal_key); }
