// The address book in memory: the entry table, change counters, marks and colours.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "store/address_entry.h"

inline constexpr int MAX_ENTRIES = 240;
inline constexpr int MAX_MARKS = 100;

// Defaults of the five colours carried in the data file header, in header order:
// menu, highlight, message, list, entry.
inline constexpr std::array<int16_t, 5> default_display_colours = {48, 96, 31, 4, 14};

struct address_store {
    std::array<address_entry, MAX_ENTRIES> entry_table{};
    int16_t entry_count = 0;
    // The UID of each slot's entry as other address books know it (vCard UID), "" while it
    // has none; it moves with its entry through the four ways below.
    std::array<std::string, MAX_ENTRIES> entry_uid{};

    int16_t added_count = 0;
    int16_t deleted_count = 0;
    int16_t edited_count = 0;
    int16_t redisplay_count = 0;

    std::array<int16_t, MAX_MARKS> mark_list{};
    int16_t mark_count = 0;

    std::array<int16_t, 5> display_colours = default_display_colours;
    int16_t menu_colour = 48;
    int16_t highlight_colour = 96;
    int16_t message_colour = 31;
    int16_t list_colour = 4;
    int16_t entry_colour = 14;

    // The four ways the table changes. Marks follow their entries: exchanging two slots
    // exchanges their marks, and removing an entry drops its marks and moves the marks
    // of the entries after it down with them.
    void append_entry(const address_entry& e, std::string uid = {});  // only while entry_count < MAX_ENTRIES
    void remove_entry(int slot);                 // the old last slot keeps its record
    void exchange_entries(int i, int j);
    // (Fields of a slot are rewritten in place through entry_table[slot].)

    // Appends a mark; false when the list already holds MAX_MARKS.
    bool add_mark(int slot);
    void clear_marks() { mark_count = 0; }
};
