// One name and address: nine text fields of fixed capacity.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// A zero-terminated text of at most N - 1 characters (N is the capacity, terminator included).
template <size_t N>
struct field_text {
    static constexpr size_t capacity = N;
    static constexpr size_t max_length = N - 1;
    char data[N] = {};

    std::string_view view() const { return std::string_view(data, strnlen(data, N)); }
    std::string str() const { return std::string(view()); }
    size_t size() const { return strnlen(data, N); }
    bool empty() const { return data[0] == 0; }
    // Stores the text when it fits; returns false and leaves the field unchanged when it does not.
    bool assign(std::string_view text) {
        if (text.size() > max_length) return false;
        std::memcpy(data, text.data(), text.size());
        std::memset(data + text.size(), 0, N - text.size());
        return true;
    }
    bool operator==(const field_text& o) const { return view() == o.view(); }
};

struct address_entry {
    field_text<19> first_name;
    field_text<21> last_name;
    field_text<39> address_1;
    field_text<39> address_2;
    field_text<39> address_3;
    field_text<31> address_4;
    field_text<36> telephone;
    field_text<13> postal_code;
    field_text<26> greeting;
    bool operator==(const address_entry&) const = default;
};

// Whether address line 4 (the county) is on a label or the shown entry: a line 4 of at most
// one character, the blank that ends every typed field, counts as empty.
inline bool has_address_4(const address_entry& e) { return e.address_4.size() > 1; }

// The nine fields by number, for code that walks them.
enum class field_id { first_name, last_name, address_1, address_2, address_3, address_4, telephone, postal_code, greeting };

// Calls f(field_text&) on the named field.
template <typename Entry, typename F>
decltype(auto) with_field(Entry& e, field_id id, F&& f) {
    switch (id) {
    case field_id::first_name: return f(e.first_name);
    case field_id::last_name: return f(e.last_name);
    case field_id::address_1: return f(e.address_1);
    case field_id::address_2: return f(e.address_2);
    case field_id::address_3: return f(e.address_3);
    case field_id::address_4: return f(e.address_4);
    case field_id::telephone: return f(e.telephone);
    case field_id::postal_code: return f(e.postal_code);
    case field_id::greeting: break;
    }
    return f(e.greeting);
}

inline std::string field_value(const address_entry& e, field_id id) {
    return with_field(e, id, [](const auto& f) { return f.str(); });
}
inline size_t field_capacity(field_id id) {
    address_entry e;
    return with_field(e, id, [](const auto& f) { return f.capacity; });
}
// Stores a value that fits the field; false (nothing changed) when it does not.
inline bool set_field(address_entry& e, field_id id, std::string_view text) {
    return with_field(e, id, [&](auto& f) { return f.assign(text); });
}
