#include "store/entry_sort.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// The exchange sort is run on the entries' keys, each formed once and moved with its entry,
// and on their order; the entries then take their places by at most one exchange each,
// which leaves every entry (its UID and marks with it) where the exchanges of whole
// records would have left it.
template <typename KeyOf>
void exchange_sort(address_store& store, KeyOf key_of) {
    const int n = store.entry_count;
    if (n < 2) return;
    const size_t count = size_t(n);
    std::vector<sort_key> keys(count);
    std::vector<int> order(count);  // the slot each entry had before, by the slot it ends in
    for (int k = 0; k < n; ++k) {
        key_of(store.entry_table[size_t(k)], keys[size_t(k)]);
        order[size_t(k)] = k;
    }
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (greater(keys[size_t(i)], keys[size_t(j)])) {
                std::swap(keys[size_t(i)], keys[size_t(j)]);
                std::swap(order[size_t(i)], order[size_t(j)]);
            }
        }
    }
    std::vector<int> at(count), place(count);  // the entry of each slot now, and each entry's slot
    for (int k = 0; k < n; ++k) at[size_t(k)] = place[size_t(k)] = k;
    for (int k = 0; k < n; ++k) {
        const int from = place[size_t(order[size_t(k)])];
        if (from == k) continue;
        store.exchange_entries(k, from);
        at[size_t(from)] = at[size_t(k)];
        place[size_t(at[size_t(from)])] = from;
        at[size_t(k)] = order[size_t(k)];
        place[size_t(order[size_t(k)])] = k;
    }
}

}  // namespace

void sort_entries_by_name(address_store& store) { exchange_sort(store, name_key); }

void sort_entries_by_postal_code(address_store& store) { exchange_sort(store, postal_key); }
