// kov's save under faults: killed mid-save, a disk that takes no more, a hang-up while typing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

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
        (void)write_address_file(name, *new_book);
        (void)write_address_file(name, *old_book);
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

TEST(SaveFaults, KilledDuringASaveInPlaceLeavesTheOldOrTheNewFileOrElseItsBackup) {
    temp_dir dir;
    const std::string name = dir.file("book.dat"), second = dir.file("second.dat");
    auto old_book = book_of(240, "Newtown");
    auto new_book = book_of(239, "Oldtown");
    const std::string old_bytes = format_address_file(*old_book), new_bytes = format_address_file(*new_book);
    write_file(name, old_bytes);
    // A second name for the file: every save is a rewrite in place.
    std::filesystem::create_hard_link(name, second);
    const replace_options keep{true, ""};
    auto loop = [&] {
        (void)write_address_file(name, *new_book, nullptr, keep);
        (void)write_address_file(name, *old_book, nullptr, keep);
    };
    int torn = 0;
    for (int i = 0; i < 120; ++i) {
        kill_after(loop, 200 + 150 * i);
        const std::string now = read_file(name);
        ASSERT_EQ(read_file(second), now) << "one file under both names";
        if (now != old_bytes && now != new_bytes) {
            ++torn;
            const std::string backup = read_file(name + "~");
            ASSERT_TRUE(backup == old_bytes || backup == new_bytes) << "after kill " << i << ": neither book whole";
            write_file(name, backup);  // the user takes the book back from its backup
        }
        for (const auto& f : std::filesystem::directory_iterator(dir.path))
            if (f.path() != name && f.path() != second) std::filesystem::remove(f.path());
    }
    RecordProperty("kills_in_the_middle_of_a_rewrite", torn);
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

TEST(SaveFaults, AHangUpWhileTypingSavesEverythingTypedSorted) {
    // The book holds Smith0 and Smith1 (first name "Mr. J. "); the first is highlighted.
    const std::string jones = "Jones{Enter}Ann{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    struct hangup_case {
        std::string keys;
        std::vector<std::string> names;  // "last|first" of each entry on file, in file order
        std::string must_hold;           // a text the saved file holds ("" for none)
    } cases[] = {
        // One entry added in full, the next cut off in its second field: both kept, sorted.
        {"{Ins}" + jones + "{Ins}Brown{Enter}Bo{HUP}", {"Brown |Bo ", "Jones |Ann ", "Smith0 |Mr. J. ", "Smith1 |Mr. J. "},
         "Bo @Brown @ @ @ @ @ @ @ @"},
        // Cut off in the first field of the first entry: the text typed so far is the last name.
        {"{Ins}Jon{HUP}", {"Jon | ", "Smith0 |Mr. J. ", "Smith1 |Mr. J. "}, " @Jon @ @ @ @ @ @ @ @"},
        // Cut off later in the form: the fields so far, the current one's text, blanks after.
        {"{Ins}Abel{Enter}{Enter}1 Low Road{Enter}Old{HUP}", {"Abel | ", "Smith0 |Mr. J. ", "Smith1 |Mr. J. "},
         " @Abel @1 Low Road @Old @ @ @ @ @ @"},
        // Cut off at the question after the entry: sorted in as Esc would.
        {"{Ins}" + jones + "{HUP}", {"Jones |Ann ", "Smith0 |Mr. J. ", "Smith1 |Mr. J. "}, ""},
        // Nothing typed (fields skipped, a letter taken back): no entry, the file as it was.
        {"{Ins}{Enter}{Enter}{HUP}", {"Smith0 |Mr. J. ", "Smith1 |Mr. J. "}, ""},
        {"{Ins}X{BS}{HUP}", {"Smith0 |Mr. J. ", "Smith1 |Mr. J. "}, ""},
        // Editing: the retyped last name stays and is sorted in; the first name being
        // retyped when the terminal went keeps its old value.
        {"{Tab}{F1}Zed{Enter}{F1}Ann{HUP}", {"Smith1 |Mr. J. ", "Zed |Mr. J. "}, ""},
        // Only a half-typed replacement: nothing changed.
        {"{Tab}{F2}{F1}Dr{HUP}", {"Smith0 |Mr. J. ", "Smith1 |Mr. J. "}, ""},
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
        if (c.names.size() == 2 && c.names[0] == "Smith0 |Mr. J. ") {
            EXPECT_EQ(saved, old_bytes);
        }
        // Both programs read the file that the hang-up left.
        auto store = std::make_unique<address_store>();
        EXPECT_FALSE(parse_address_file(saved, *store));
        std::vector<std::string> names;
        for (int i = 0; i < store->entry_count; ++i)
            names.push_back(store->entry_table[size_t(i)].last_name.str() + "|" +
                            store->entry_table[size_t(i)].first_name.str());
        EXPECT_EQ(names, c.names);
        kovset::colour_file file;
        EXPECT_EQ(kovset::read_colour_file(saved, file).status, kovset::read_status::ok);
    }
}
