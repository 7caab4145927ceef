// An entry and its card, each against its own state at the last sync, merged field by field.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/address_entry.h"

// An entry's fields as the side file keeps them (entry_bytes), read back; nothing when they
// are not nine fields that fit.
std::optional<address_entry> entry_of_fields(std::string_view fields);

// The entry that one card gives by the import's rules; nothing when the bytes are not one card.
std::optional<address_entry> entry_of_card(std::string_view card);

struct merged_fields {
    address_entry entry;  // the book's entry after the merge
    // The entry as the new card gives it where the card changed, as it was where it did not:
    // what the entry now differs from is what kov changed and the card does not have yet.
    address_entry base;
    std::vector<field_id> both;  // changed on both sides to different values: kov's kept
    bool took_card = false;      // a field took the card's value
};

// `now` is the entry, `base` the entry at the last sync; `card_was` and `card_now` are the
// card at the last sync and now, both read by today's rules, so that a change in how kov
// reads a card changes neither side. A field changed on one side takes that side's value;
// changed on both sides differently, kov's.
merged_fields merge_fields(const address_entry& now, const address_entry& base, const address_entry& card_was,
                           const address_entry& card_now);

// "the telephone number and the last name"
std::string field_list(const std::vector<field_id>& fields);

// An entry as the reports name it: its title and first name, then its last name (UTF-8).
std::string entry_name(const address_entry& e);
