/*
 * Folds the search text once and each stored name as it is reached, then looks for one inside the
 * other, walking the table in a circle; the entries themselves are not changed.
 */
#include "book/name_find.h"

#include <array>

#include "book/name_fold.h"

namespace {

// The letters of code page 437 from 128 on, without their accents and in small letters
// ("" where the character is no Latin letter).
constexpr std::array<const char*, 128> upper_half = {
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a",   // 80
    "e", "ae", "ae", "o", "o", "o", "u", "u", "y", "o", "u", "", "", "", "", "f",     // 90
    "a", "i", "o", "u", "n", "n", "", "", "", "", "", "", "", "", "", "",             // A0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",                   // B0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",                   // C0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",                   // D0
    "", "ss", "", "", "", "", "", "", "", "", "", "", "", "", "", "",                 // E0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",                   // F0
};

}  // namespace

std::string fold_for_find(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 128 up are negative; without the cast they would miss
        // the table test.
        const auto code = uint8_t(c);
        if (code >= 'A' && code <= 'Z') out += char(code - 'A' + 'a');
        else if (code >= 128 && *upper_half[code - 128]) out += upper_half[code - 128];
        else out += c;
    }
    return out;
}

std::optional<int> find_entry(const address_store& store, std::string_view text, int after) {
    const std::string wanted = fold_for_find(text);
    const int count = store.entry_count;
    // An empty text would match every name, and a count of 0 would divide by zero below.
    if (wanted.empty() || count <= 0) return std::nullopt;
    for (int step = 1; step <= count; ++step) {
        // With 5 entries and after = 4, the steps give slots 0, 1, 2, 3, 4; adding count keeps a
        // negative after in range.
        const int slot = ((after + step) % count + count) % count;
        const address_entry& e = store.entry_table[size_t(slot)];
        if (fold_for_find(e.last_name.view()).find(wanted) != std::string::npos ||
            fold_for_find(e.first_name.view()).find(wanted) != std::string::npos)
            return slot;
    }
    return std::nullopt;
}
