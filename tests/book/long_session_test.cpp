// A long session of random keys on a full book: after every key the table is sound, and
// every way out leaves a file that both programs read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "book/name_list.h"
#include "book/startup_steps.h"
#include "kovset/colour_file.h"
#include "store/data_file.h"
#include "support/kov_test.h"

namespace {

// A scripted terminal that looks at the book before handing out each key.
struct checking_terminal : scripted_terminal {
    checking_terminal(int rows, int columns) : scripted_terminal(rows, columns) {}
    std::function<void()> before_key;
    key_event next_key(const screen_image& screen) override {
        if (before_key) before_key();
        return scripted_terminal::next_key(screen);
    }
};

struct table_broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What is wrong with the table, or nothing.
std::string table_fault(const session& s) {
    if (s.entry_count < 0 || s.entry_count > MAX_ENTRIES) return "entry_count " + std::to_string(s.entry_count);
    if (s.mark_count < 0 || s.mark_count > MAX_MARKS) return "mark_count " + std::to_string(s.mark_count);
    for (int i = 0; i < s.mark_count; ++i)
        if (s.mark_list[size_t(i)] < 0 || s.mark_list[size_t(i)] >= s.entry_count)
            return "mark " + std::to_string(i) + " names slot " + std::to_string(s.mark_list[size_t(i)]);
    for (int16_t counter : {s.added_count, s.deleted_count, s.edited_count, s.redisplay_count})
        if (counter < 0) return "a change counter below 0";
    for (int slot = 0; slot < s.entry_count; ++slot)
        for (field_id id : file_field_order) {
            const char* fault = with_field(s.entry_table[size_t(slot)], id, [](const auto& f) -> const char* {
                std::string_view v = f.view();
                if (v.empty()) return "is empty (a gap in the table?)";
                if (v.back() != ' ') return "does not end in its blank";
                if (v.find('@') != std::string_view::npos) return "holds @";
                return nullptr;
            });
            if (fault)
                return "slot " + std::to_string(slot) + ", " + field_description(id) + " " + fault + ": \"" +
                       field_value(s.entry_table[size_t(slot)], id) + "\"";
        }
    return {};
}

// The keys a user might press anywhere, weighted. Printing and exporting are in: the
// printers are files of the test's directory, where the session also runs.
std::vector<std::string> random_keys(size_t count, unsigned seed) {
    struct weighted {
        const char* key;
        int weight;
    } const table[] = {
        {"{Down}", 14}, {"{Up}", 8},  {"{Right}", 5}, {"{Left}", 5}, {"{PgDn}", 5}, {"{Home}", 2}, {"{Enter}", 10},
        {"{F1}", 3},    {"{F3}", 5},  {"{Tab}", 4},   {"{Ins}", 4},  {"{Del}", 3},  {"{F5}", 1},   {"{F6}", 1},
        {"{Esc}", 2},   {"{F9}", 1},  {"{F10}", 1},   {"{BS}", 4},   {"{Space}", 3}, {"{End}", 1},  {"{PgUp}", 1},
        {"a", 4},       {"s", 3},     {"m", 3},       {"i", 3},      {"t", 3},      {"h", 3},      {"y", 2},
        {"n", 2},       {"r", 2},     {"1", 2},       {"7", 2},      {"@", 3},      {"é", 1},      {"~", 1},
        {"{F2}", 2},    {"{F4}", 1},  {"{F7}", 1},    {"{F8}", 1},   {"p", 1},      {"f", 1},      {"2", 1},
    };
    std::vector<int> weights;
    for (const auto& w : table) weights.push_back(w.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::mt19937 rng(seed);
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back(table[pick(rng)].key);
    return keys;
}

std::unique_ptr<address_store> full_book() {
    auto store = std::make_unique<address_store>();
    std::mt19937 rng(240);
    const char* towns[] = {"Newtown", "Oldbury", "Eastham", "Westley"};
    for (int i = 0; i < MAX_ENTRIES; ++i)
        store->append_entry(make_entry("Name" + std::to_string(rng() % 1000), "Mr. " + std::string(1, char('A' + i % 26)),
                                       std::to_string(i) + " High Street", towns[i % 4], "", "",
                                       "AB" + std::to_string(rng() % 100), "01 234 " + std::to_string(i), "Dear Sir"));
    return store;
}

// One run of kov on the book, as start-up would make it, with the table checked before
// every key. Returns how many keys it used.

size_t one_session(const std::string& name, const std::vector<std::string>& keys, size_t from, int rows, int columns) {
    checking_terminal term(rows, columns);
    term.keep_waits = 1;
    for (size_t k = from; k < keys.size(); ++k) term.add_keys(keys[k]);
    const size_t offered = keys.size() - from;
    const std::string dir = std::filesystem::path(name).parent_path().string();
    // The printers are files; no printer command is looked for (no PATH).
    console con(term, environment{{"KOV_PRN", dir + "/prn.txt"}, {"KOV_LPT1", dir + "/lpt1.txt"},
                                  {"KOV_LPT2", dir + "/lpt2.txt"}});
    session s(con);
    term.before_key = [&] {
        if (std::string fault = table_fault(s); !fault.empty())
            throw table_broken(fault + "\n" + term.last().dump());
    };
    try {
        prepare_display(s);
        load_book(s, {name});
    } catch (const program_exit&) {
        ADD_FAILURE() << "the book did not open:\n" << con.text_at(2, 0, 80) << "\n" << con.text_at(3, 0, 80);
        return offered;
    }
    if (!run_until_exit([&] { run_name_list(s); })) {
        // Out of keys: leave as Esc would.
        term.before_key = nullptr;
        run_until_exit([&] { save_and_exit(s); });
    }
    // The file is sound and holds the book as it was at the end.
    if (s.entry_count == 0) {
        EXPECT_FALSE(file_exists(name));
    } else {
        const std::string bytes = read_file(name);
        auto back = std::make_unique<address_store>();
        auto error = parse_address_file(bytes, *back);
        EXPECT_FALSE(error) << (error ? error->message : "");
        EXPECT_EQ(back->entry_count, s.entry_count);
        EXPECT_EQ(bytes, format_address_file(s));
        kovset::colour_file file;
        EXPECT_EQ(kovset::read_colour_file(bytes, file).status, kovset::read_status::ok);
    }
    return offered - term.keys_left();
}

}  // namespace

TEST(LongSession, ThousandsOfRandomKeysOnAFullBook) {
    struct run_case {
        unsigned seed;
        int rows, columns;
    } const runs[] = {{1, 25, 80}, {2, 50, 132}};
    for (const auto& [seed, rows, columns] : runs) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(rows) + " rows");
        temp_dir dir;
        working_directory in_dir(dir.path);  // typed output names land beside the book
        const std::string name = dir.file("book.dat");
        const std::vector<std::string> keys = random_keys(2500, seed);
        const auto started = std::chrono::steady_clock::now();
        size_t used = 0;
        int sessions = 0;
        while (used < keys.size() && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
            if (!file_exists(name)) write_file(name, format_address_file(*full_book()));
            try {
                used += one_session(name, keys, used, rows, columns);
            } catch (const table_broken& e) {
                FAIL() << "after key " << used << ": " << e.what();
            }
            ++sessions;
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_EQ(used, keys.size());
        RecordProperty("sessions_seed_" + std::to_string(seed), sessions);
    }
}
