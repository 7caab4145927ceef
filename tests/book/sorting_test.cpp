/*
 * Checks that sorting the address table by name or by postal code gives the right order and leaves
 * the screen as expected. Most tests fill a test_rig with entries, sort through its session, then
 * read back the table, the marks, the counters or the console that belong to the same rig. The
 * order of equal keys counts as a result too: it must be the one that pairwise exchanges of
 * records produce, not the order of entry. The last test drops the screen and compares the sorts
 * of the store itself with a plain exchange sort on generated tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/sorting.h"
#include "store/entry_sort.h"
#include "support/kov_test.h"

namespace {

std::vector<std::string> last_names(const session& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.entry_count; ++i) out.push_back(s.entry_table[size_t(i)].last_name.str());
    return out;
}

// Stored fields read back with one blank after the text, so "Smith" is expected as "Smith " and a
// skipped field as " ". That blank takes part in the comparison: "Smith " precedes "Smithers "
// because a blank is lower than 'e', and " " precedes "0Zero ".
std::vector<std::string> with_blanks(std::vector<std::string> names) {
    for (auto& n : names) n += " ";
    return names;
}

TEST(Sorting, NameOrder) {
    struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> names;  // last, first
        std::vector<std::string> expected;                        // last names in order
    } cases[] = {
        {"Smith before Smithers whatever the first names", {{"Smithers", "Adam"}, {"Smith", "Zoe"}}, {"Smith", "Smithers"}},
        {"capitals before small letters", {{"de Vries", "Jan"}, {"Zander", "Ann"}, {"Adams", "Bo"}}, {"Adams", "Zander", "de Vries"}},
        {"the first name decides between equal last names", {{"Jones", "Tom"}, {"Jones", "Ann"}}, {"Jones", "Jones"}},
        {"an entry of skipped fields comes first", {{"Aaron", "A"}, {"", ""}, {"0Zero", ""}}, {"", "0Zero", "Aaron"}},
        {"codes above 127 after every letter", {{"\x82mile", "E"}, {"zed", "Z"}, {"Abel", "A"}}, {"Abel", "zed", "\x82mile"}},
        {"an ordered table stays", {{"A", "a"}, {"B", "b"}, {"C", "c"}}, {"A", "B", "C"}},
        {"reversed", {{"D", ""}, {"C", ""}, {"B", ""}, {"A", ""}}, {"A", "B", "C", "D"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_rig r;
        for (auto& [last, first] : c.names) r.add(make_entry(last, first));
        sort_by_name(r.s);
        EXPECT_EQ(last_names(r.s), with_blanks(c.expected));
    }
    // The table above compares last names alone, so its two Jones entries would pass in either
    // order. Reading the first name shows that Ann was moved ahead of Tom.
    test_rig r;
    r.add(make_entry("Jones", "Tom"));
    r.add(make_entry("Jones", "Ann"));
    sort_by_name(r.s);
    EXPECT_EQ(r.s.entry_table[0].first_name.str(), "Ann ");
}

// Looks at the snapshot the terminal took during the sort rather than at the final screen. Both
// sides of the limit are run: 100 entries must not show the message, 101 must.
TEST(Sorting, TheMessageOfALongSortIsShownBeforeTheSort) {
    for (int entries : {100, 101}) {
        for (bool by_name : {true, false}) {
            test_rig r;
            for (int i = entries; i > 0; --i) r.add(make_entry("N" + std::to_string(1000 + i), ""));
            if (by_name) sort_by_name(r.s);
            else sort_by_postal_code(r.s);
            // One snapshot is required below the limit as well, and the ASSERT keeps progress[0]
            // valid for the next check.
            ASSERT_EQ(r.term.progress.size(), 1u);
            // Both texts are 27 characters wide; the postal one is padded with two blanks to match
            // the width read from the screen.
            const std::string message = by_name ? "Sorting list alphabetically" : "Sorting list by post code  ";
            EXPECT_EQ(r.term.progress[0].text(10, 10, 27) == message, entries > 100) << r.term.progress[0].dump();
        }
    }
}

// Nothing is compared as a number: "1 " comes before "10 " since a blank is lower than '0', and
// "10 " before "9 " since '1' is lower than '9'.
TEST(Sorting, PostalCodesCompareAsText) {
    test_rig r;
    r.add(make_entry("A", "", "", "", "", "", "9"));
    r.add(make_entry("B", "", "", "", "", "", "10"));
    r.add(make_entry("C", "", "", "", "", "", "SW1"));
    r.add(make_entry("D", "", "", "", "", "", "1"));
    sort_by_postal_code(r.s);
    EXPECT_EQ(last_names(r.s), with_blanks({"D", "B", "A", "C"}));
}

TEST(Sorting, EqualKeysFollowTheExchangeOrder) {
    // B1, B2, A: the first pass swaps B1 with A; B2 and B1 are equal and stay.
    test_rig r;
    r.add(make_entry("B", "", "first"));
    r.add(make_entry("B", "", "second"));
    r.add(make_entry("A", "", "a"));
    sort_by_name(r.s);
    EXPECT_EQ(r.s.entry_table[0].address_1.str(), "a ");
    EXPECT_EQ(r.s.entry_table[1].address_1.str(), "second ");
    EXPECT_EQ(r.s.entry_table[2].address_1.str(), "first ");

    // The same by postal code: X5, Y5, Z1 becomes Z1, Y5, X5 when X changes places with Z. A
    // stable sort, or one that broke ties by last name, would give Z, X, Y and fail here.
    test_rig p;
    p.add(make_entry("X", "", "first", "", "", "", "5"));
    p.add(make_entry("Y", "", "second", "", "", "", "5"));
    p.add(make_entry("Z", "", "a", "", "", "", "1"));
    sort_by_postal_code(p.s);
    EXPECT_EQ(last_names(p.s), with_blanks({"Z", "Y", "X"}));
}

TEST(Sorting, WholeRecordsMove) {
    test_rig r;
    address_entry b = make_entry("Brown", "Bob", "1 High St", "Town", "County", "Land", "B1", "555", "Dear Bob");
    address_entry a = make_entry("Adams", "Al", "2 Low Rd", "City", "Shire", "Isle", "A1", "777", "Dear Al");
    r.add(b);
    r.add(a);
    sort_by_name(r.s);
    EXPECT_EQ(r.s.entry_table[0], a);
    EXPECT_EQ(r.s.entry_table[1], b);
}

// Marks are slot numbers, so a sort has to renumber them. Here slots 0, 2, 0 must become 2, 0, 2:
// the order of marking and the repeated mark are both kept.
TEST(Sorting, MarksFollowTheirEntries) {
    test_rig r;
    r.add(make_entry("C", ""));
    r.add(make_entry("B", ""));
    r.add(make_entry("A", ""));
    r.s.add_mark(0);  // C
    r.s.add_mark(2);  // A
    r.s.add_mark(0);  // C again
    sort_by_name(r.s);
    ASSERT_EQ(r.s.mark_count, 3);
    EXPECT_EQ(r.s.entry_table[size_t(r.s.mark_list[0])].last_name.str(), "C ");
    EXPECT_EQ(r.s.entry_table[size_t(r.s.mark_list[1])].last_name.str(), "A ");
    EXPECT_EQ(r.s.entry_table[size_t(r.s.mark_list[2])].last_name.str(), "C ");
}

TEST(Sorting, BlanksBelowTheHeaderAndShowsTheMessageAbove100Entries) {
    struct {
        int entries;
        bool by_name;
        const char* message;
    } cases[] = {
        {100, true, nullptr},
        {101, true, "Sorting list alphabetically"},
        {100, false, nullptr},
        {101, false, "Sorting list by post code  "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.entries);
        test_rig r;
        // Last names run down from N1000 while postal codes run up from 0. The first entry stays
        // first under either sort: "N1000" is lower than "N999" as text, and "0" is the lowest
        // code.
        for (int i = 0; i < c.entries; ++i) r.add(make_entry("N" + std::to_string(1000 - i), "", "", "", "", "", std::to_string(i)));
        // Fills rows 0 to 24 with a colour and a letter the sort does not use, so a cell that was
        // not blanked shows up below, and so does a header row that was touched.
        for (int row = 0; row <= 24; ++row) r.con.put_text_at(row, 0, 0x1E, std::string(80, 'x'));
        // A known starting place, so that the cursor check after a long sort can pass only if the
        // cursor was really moved.
        r.con.set_cursor(3, 3);
        if (c.by_name) sort_by_name(r.s);
        else sort_by_postal_code(r.s);
        EXPECT_EQ(r.con.text_at(0, 0, 80), std::string(80, 'x'));
        EXPECT_EQ(r.con.attr_at(0, 0), 0x1E);
        for (int row = 1; row <= 24; ++row) {
            std::string expected(80, ' ');
            if (row == 10 && c.message) expected.replace(10, 27, c.message);
            EXPECT_EQ(r.con.text_at(row, 0, 80), expected) << row;
            for (int col = 0; col < 80; ++col) ASSERT_EQ(r.con.attr_at(row, col), r.s.list_colour) << row << "," << col;
        }
        if (c.message) {
            EXPECT_EQ(r.con.cursor_row(), 26);
            EXPECT_EQ(r.con.cursor_column(), 82);
        }
        EXPECT_EQ(r.s.entry_table[0].last_name.str(), "N1000 ");
    }
}

// The screen is blanked even when there is nothing to exchange, so callers can count on a cleared
// list area for tables of 0 and 1 entries too.
TEST(Sorting, EmptyAndSingleTablesStillBlank) {
    for (int n : {0, 1}) {
        test_rig r;
        if (n) r.add(make_entry("Solo", ""));
        r.con.put_text_at(5, 5, 0x1E, "left over");
        sort_by_name(r.s);
        EXPECT_EQ(r.con.text_at(5, 5, 9), std::string(9, ' '));
        EXPECT_EQ(r.s.entry_count, n);
    }
}

TEST(Sorting, SortingChangesNoCounter) {
    test_rig r;
    r.add(make_entry("B", ""));
    r.add(make_entry("A", ""));
    // Zeroed after the additions, so the check below measures the sorts and not the setup.
    r.s.added_count = 0;
    sort_by_name(r.s);
    sort_by_postal_code(r.s);
    EXPECT_EQ(r.s.added_count, 0);
    EXPECT_EQ(r.s.edited_count, 0);
    EXPECT_EQ(r.s.deleted_count, 0);
    EXPECT_EQ(r.s.redisplay_count, 0);
    EXPECT_TRUE(r.s.full_redraw_pending);  // left as the caller set it
}

// Tables of every size that matters, of few distinct keys or of keys that are prefixes of
// each other up to the fields' full widths (blanks, capitals, small letters, codes above
// 127), marked here and there, twice too: every entry, its UID and its marks end where
// exchanging whole records at each comparison leaves them.
TEST(Sorting, FullTablesEndAsTheExchangesOfWholeRecordsLeaveThem) {
    // The reference result. The strict > leaves equal keys where they are, and the key of slot i
    // is read afresh for every j because an exchange may have just put another entry there.
    // Replacing this with a library sort would change where equal keys end.
    auto by_exchanges = [](address_store& t, bool by_name) {
        auto key = [&](int slot) {
            const address_entry& e = t.entry_table[size_t(slot)];
            return by_name ? e.last_name.str() + e.first_name.str() : e.postal_code.str();
        };
        for (int i = 0; i < t.entry_count - 1; ++i)
            for (int j = i + 1; j < t.entry_count; ++j)
                if (key(i) > key(j)) t.exchange_entries(i, j);
    };
    for (const bool by_name : {true, false})
        for (const bool prefixes : {false, true})
            for (const int count : {2, 3, 17, MAX_ENTRIES - 1, MAX_ENTRIES})
                for (unsigned seed = 1; seed <= 4; ++seed) {
                    // A failure is labelled with its settings: "10 17 3" means by name, few
                    // distinct keys, 17 entries, seed 3.
                    SCOPED_TRACE(std::to_string(by_name) + std::to_string(prefixes) + " " + std::to_string(count) + " " +
                                 std::to_string(seed));
                    address_store t;
                    unsigned x = seed;
                    // A fixed generator makes every seed give the same table on each run. The low
                    // 16 bits are dropped because in such a generator they repeat after short
                    // cycles; the lowest one merely alternates.
                    auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
                    // A value of up to `most` letters from few, so that many share a beginning.
                    auto value = [&](size_t most) {
                        static const char letters[] = {' ', 'A', 'a', '\x82', '\xff'};
                        std::string v(next() % (most + 1), 'A');
                        for (char& c : v) c = letters[next() % 5];
                        return v;
                    };
                    for (int k = 0; k < count; ++k) {
                        // Without prefixes there are five letters and two first names, so at most
                        // ten name keys and five postal codes: from 17 entries up, ties are
                        // certain.
                        const std::string n = prefixes ? value(19) : std::string(1, char('A' + next() % 5));
                        const std::string first = prefixes ? value(17) : next() % 2 ? "Al" : "";
                        const std::string postal = prefixes ? value(11) : n;
                        // The numbered address and UID tell entries with equal keys apart, so a
                        // wrong order among ties fails the comparison.
                        t.append_entry(make_entry(n, first, "entry " + std::to_string(k), "", "", "", postal),
                                       "uid-" + std::to_string(k));
                    }
                    for (int m = 0; m < 30; ++m) t.add_mark(int(next() % unsigned(count)));
                    // Copied after the marks are set, so both sorts start from the same entries,
                    // UIDs and marks.
                    address_store want = t;
                    by_exchanges(want, by_name);
                    if (by_name) sort_entries_by_name(t);
                    else sort_entries_by_postal_code(t);
                    ASSERT_EQ(t.entry_table, want.entry_table);
                    ASSERT_EQ(t.entry_uid, want.entry_uid);
                    ASSERT_EQ(t.mark_list, want.mark_list);
                }
}

}  // namespace
