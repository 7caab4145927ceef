#include "book/sorting.h"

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
        size_t n = std::min(part.size(), key_capacity - length);
        std::memcpy(text + length, part.data(), n);
        length += n;
    }
};

// Character by character on the unsigned codes; a key that begins a longer one comes first.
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

// Blanks the screen below the header, shows the message on long books, and runs the
// exchange sort: for each slot i, every later slot j whose key is smaller is swapped in.
// Equal keys are never swapped; whole records move, and their marks with them.
template <typename KeyOf>
void exchange_sort(session& s, const char* message, KeyOf key_of) {
    console& con = s.con;
    con.scroll_window(1, 0, con.screen_rows, con.screen_columns - 1, 0, 6, s.list_colour);
    if (s.entry_count > 100) {
        con.put_text_at(10, 10, s.list_colour, message);
        con.set_cursor(con.screen_rows + 2, con.screen_columns + 2);
    }
    sort_key key_i, key_j;
    const int n = s.entry_count;
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            key_of(s.entry_table[size_t(i)], key_i);
            key_of(s.entry_table[size_t(j)], key_j);
            if (greater(key_i, key_j)) s.exchange_entries(i, j);
        }
    }
}

}  // namespace

void sort_by_name(session& s) { exchange_sort(s, "Sorting list alphabetically", name_key); }

void sort_by_postal_code(session& s) { exchange_sort(s, "Sorting list by post code  ", postal_key); }
