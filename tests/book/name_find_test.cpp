#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "book/name_find.h"
#include "book/name_fold.h"
#include "support/kov_test.h"

namespace {

TEST(NameFind, FoldsCaseAndAccents) {
    struct {
        std::string text, folded;
    } cases[] = {
        {"Smith ", "smith "},
        {"M\x9Aller", "muller"},             // Müller
        {"\x90mile Zo\x89", "emile zoe"},    // Émile Zoë
        {"Stra\xE1" "e", "strasse"},         // Straße
        {"\x92sop \xA5u\xA4" "ez", "aesop nunez"},  // Æsop Ñuñez
        {"O'Neil-Smith 3", "o'neil-smith 3"},
        {"\xE0\xE2", "\xE0\xE2"},             // Greek letters stay as they are
    };
    for (const auto& c : cases) EXPECT_EQ(fold_for_find(c.text), c.folded) << c.text;
}

struct find_rig {
    address_store store;
    find_rig() {
        store.append_entry(make_entry("M\x9Aller", "Frau Anna"));  // 0
        store.append_entry(make_entry("Miller", "Mr. J."));           // 1
        store.append_entry(make_entry("Smith", "Ann"));               // 2
        store.append_entry(make_entry("Young", "Dr. Muller"));        // 3
    }
};

TEST(NameFind, NextAfterTheHighlightWrappingAtTheEnd) {
    find_rig r;
    struct {
        const char* text;
        int after;
        std::optional<int> found;
    } cases[] = {
        {"ann", 0, 2},            // the highlighted entry itself comes last
        {"ann", 2, 0},            // wraps to the start
        {"MULLER", 0, 3},         // in the first name of another entry
        {"muller", 3, 0},         // the accent of Müller does not count
        {"ller", 1, 3},
        {"mith ", 0, 2},          // the blank that ends the last name belongs to it
        {"Smith Ann", 0, std::nullopt},  // each field on its own: nothing spans two
        {"Young", 3, 3},          // the only match is the highlighted one: found again
        {"Zander", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_entry(r.store, c.text, c.after), c.found) << c.text << " after " << c.after;
}

TEST(NameFind, EmptyBookFindsNothing) {
    address_store store;
    EXPECT_EQ(find_entry(store, "a", 0), std::nullopt);
}

}  // namespace
