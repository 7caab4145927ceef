// kov's save under faults: killed mid-save, a disk that takes no more, a hang-up while typing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "book/startup.h"
#include "kovset/colour_file.h"
#include "store/data_file.h"
#include "support/kov_test.h"
#include "os/file_size_limit.h"
#include "support/kovset_faults.h"

namespace {

std::unique_ptr<address_store> book_of(int count, const std::string& town) {
    auto store = std::make_unique<address_store>();
    for (int i = 0; i < count; ++i)
        store->append_entry(make_entry("Smith" + std::to_string(i), "Mr. J.", "12 High Street", town, "", "",
                                       "NT1 2AB", "01 234 567", "Dear John"));
    return store;
}

std::string final_text(const scripted_terminal& term) {
    std::string out;
    for (int r = 0; r < term.final_screen.rows; ++r) out += term.final_screen.text(r, 0, term.final_screen.columns);
    return out;
}

}  // namespace

TEST(SaveFaults, KilledDuringASaveLeavesTheOldOrTheNewFile) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    auto old_book = book_of(240, "Newtown");
    auto new_book = book_of(239, "Oldtown");
    const std::string old_bytes = format_address_file(*old_book), new_bytes = format_address_file(*new_book);
    write_file(name, old_bytes);
    auto loop = [&] {
        write_address_file(name, *new_book);
        write_address_file(name, *old_book);
    };
    bool seen_new = false;
    for (int i = 0; i < 120; ++i) {
        kill_after(loop, 200 + 150 * i);
        const std::string now = read_file(name);
        ASSERT_TRUE(now == old_bytes || now == new_bytes) << "after kill " << i << ": " << now.size() << " bytes";
        seen_new = seen_new || now == new_bytes;
        for (const auto& f : std::filesystem::directory_iterator(dir.path))
            if (f.path() != name) std::filesystem::remove(f.path());
    }
    EXPECT_TRUE(seen_new) << "the kills never came after a finished save";
}

TEST(SaveFaults, AFullDiskLeavesTheOldFileAndTheUserTold) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    const std::string old_bytes = format_address_file(*book_of(100, "Newtown"));
    ASSERT_GT(old_bytes.size(), 4096u);
    write_file(name, old_bytes);
    child_result child = run_in_child(
        [&] {
            keep_running_past_file_size_limit();  // as main() does
            scripted_terminal term;
            term.add_keys("{Del}{Esc}");  // one name deleted, then the save; no key for the question after it
            int status = run_kov({name}, environment{}, term);
            return std::to_string(status) + "|" + final_text(term);
        },
        4096);
    ASSERT_EQ(child.exit_status, 0) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output.substr(0, 4), "125|") << "the program waits for the user's answer";
    EXPECT_NE(child.output.find("The names could not be saved to file"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("File too large"), std::string::npos) << child.output;
    EXPECT_EQ(read_file(name), old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(SaveFaults, AHangUpWhileTypingSavesWhatWasComplete) {
    const std::string jones = "Jones{Enter}Ann{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    struct hangup_case {
        std::string keys;
        int entries;            // on file afterwards
        std::string must_hold;  // a text the saved file holds
        std::string must_not;   // one it does not
    } cases[] = {
        // One entry added in full, the next abandoned in its second field.
        {"{Ins}" + jones + "{Ins}Brown{Enter}Bo{HUP}", 3, "@Jones @", "Brown"},
        // Hang-up in the last name of the first entry: nothing added, nothing changed.
        {"{Ins}Jon{HUP}", 2, "@Smith0 @", "Jon"},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        const std::string name = dir.file("book.dat");
        const std::string old_bytes = format_address_file(*book_of(2, "Newtown"));
        write_file(name, old_bytes);
        scripted_terminal term;
        term.add_keys(c.keys);
        EXPECT_EQ(run_kov({name}, environment{}, term), 0) << c.keys;
        const std::string saved = read_file(name);
        SCOPED_TRACE(c.keys + " -> " + saved);
        EXPECT_NE(saved.find(c.must_hold), std::string::npos);
        EXPECT_EQ(saved.find(c.must_not), std::string::npos);
        // Both programs read the file that the hang-up left.
        auto store = std::make_unique<address_store>();
        EXPECT_FALSE(parse_address_file(saved, *store));
        EXPECT_EQ(store->entry_count, c.entries);
        kovset::colour_file file;
        EXPECT_EQ(kovset::read_colour_file(saved, file).status, kovset::read_status::ok);
    }
}
