// kovset's rewrite under faults: the process killed mid-way, a disk that takes no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kovset/run_kovset.h"
#include "support/kov_test.h"
#include "os/file_size_limit.h"
#include "support/kovset_faults.h"
#include "support/second_user.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number in the last name makes the entries differ, so one that is lost, repeated or out of
// order changes the text.
std::string some_entries(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "Mr. J. @Smith" + std::to_string(i) + " @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
    return out;
}

// One whole run in this process. The final screen is added to *screen with its rows joined at full
// width, so the caller should pass an empty string.
int run_once(const std::string& name, const std::string& keys, std::string* screen = nullptr) {
    scripted_terminal term;
    term.add_keys(keys);
    int status = run_kovset({name}, environment{}, term);
    if (screen)
        for (int r = 0; r < term.final_screen.rows; ++r) *screen += term.final_screen.text(r, 0, 80);
    return status;
}

// Files in the directory other than the book: what killed saves left behind.
int leftovers(const temp_dir& dir, const std::string& book) {
    // Everything but the book counts, a backup included. The files are removed as well, so the
    // next round starts from the book alone.
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path))
        if (f.path() != book) {
            ++n;
            std::filesystem::remove(f.path());
        }
    return n;
}

}  // namespace

TEST(KovsetFaults, KilledDuringTheRewriteLeavesTheOldOrTheNewFile) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    const std::string entries = some_entries(200);
    const std::string chosen = "200 112 113  30   5  15@" + entries;
    const std::string defaults = "200  48  96  31   4  14@" + entries;
    write_file(name, chosen);
    // The child sets the defaults and the chosen colours in turn, for as long as it lives.
    auto loop = [&] {
        // F2 writes the defaults, and the replies below bring back the chosen colours, so the book
        // moves between two known texts.
        run_once(name, "{F2}");
        run_once(name, "{F1}5{Enter}113{Enter}15{Enter}112{Enter}30{Enter}");
    };
    std::set<std::string> seen;
    int mid_save = 0;
    for (int i = 0; i < 120; ++i) {
        // The delay grows by 150 with each round, from 200 to 18050, which spreads the kills over
        // different moments of the rewrites.
        kill_after(loop, 200 + 150 * i);
        const std::string now = read_file(name);
        // A file cut short or mixed from both texts would equal neither of them.
        ASSERT_TRUE(now == chosen || now == defaults) << "after kill " << i << ": " << now.size() << " bytes";
        seen.insert(now);
        mid_save += leftovers(dir, name);
    }
    // Both texts must have turned up. Without this the test could pass on a book that no child had
    // lived long enough to rewrite.
    EXPECT_EQ(seen.size(), 2u) << "the kills never came after a finished rewrite";
    RecordProperty("kills_during_a_write", mid_save);
}

TEST(KovsetFaults, KilledDuringARewriteInPlaceLeavesTheOldOrTheNewFileOrElseItsBackup) {
    temp_dir dir;
    const std::string name = dir.file("book.dat"), second = dir.file("second.dat");
    const std::string entries = some_entries(200);
    const std::string chosen = "200 112 113  30   5  15@" + entries;
    const std::string defaults = "200  48  96  31   4  14@" + entries;
    write_file(name, chosen);
    std::filesystem::create_hard_link(name, second);  // so the rewrite is made in place
    auto loop = [&] {
        run_once(name, "{F2}");
        run_once(name, "{F1}5{Enter}113{Enter}15{Enter}112{Enter}30{Enter}");
    };
    for (int i = 0; i < 120; ++i) {
        kill_after(loop, 200 + 150 * i);
        const std::string now = read_file(name);
        // Two hard links name one file, so they must read the same after a kill at any moment. Had
        // the rewrite put a new file under the first name, the second would still show the old
        // text.
        ASSERT_EQ(read_file(second), now);
        // Here the book itself may be found incomplete, since it is overwritten where it stands.
        // What must hold then is that the backup is whole.
        if (now != chosen && now != defaults) {
            const std::string backup = read_file(name + "~");
            ASSERT_TRUE(backup == chosen || backup == defaults) << "after kill " << i << ": neither file whole";
            // The next child has to start from a complete book, so the backup's text is put back.
            write_file(name, backup);
        }
        // The backup goes too, so one found in the next round was made in that round.
        for (const auto& f : std::filesystem::directory_iterator(dir.path))
            if (f.path() != name && f.path() != second) std::filesystem::remove(f.path());
    }
}

TEST(KovsetFaults, AFullDiskLeavesTheOldFileAndSaysSo) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    const std::string book = " 80 112 113  30   5  15@" + some_entries(80);
    // The limit passed to the child is 4096 bytes, and the book has to be larger for a write to
    // run into it; 80 entries make 6254 bytes with the header.
    ASSERT_GT(book.size(), 4096u);
    write_file(name, book);
    child_result child = run_in_child(
        [&] {
            // Going past the size limit raises SIGXFSZ, which ends a process by default. With the
            // signal out of the way the write fails with "File too large" instead, and the run can
            // report it. The child keeps the limit away from the other tests.
            keep_running_past_file_size_limit();  // as main() does
            std::string screen;
            int status = run_once(name, "{F2}", &screen);
            return std::to_string(status) + "|" + screen;
        },
        4096);
    ASSERT_EQ(child.exit_status, 0) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output.substr(0, 2), "0|");
    // The screen's rows joined, runs of blanks as one: the message is broken between words.
    std::string words;
    for (char c : child.output)
        if (c != ' ' || words.empty() || words.back() != ' ') words += c;
    EXPECT_NE(words.find(" File " + name + " not modified - writing: File too large. The old file is unchanged."),
              std::string::npos)
        << child.output;
    EXPECT_EQ(read_file(name), book);
    // Neither a partial new file nor a backup is left beside the book.
    EXPECT_EQ(leftovers(dir, name), 0);
}

TEST(KovsetFaults, AGroupSharedFileRewrittenByAnotherMemberKeepsOwnerGroupModeAndFile) {
    if (!can_be_another_user()) GTEST_SKIP() << "needs root to act as other users";
    constexpr uid_t owner = 65534, member = 64999;
    constexpr gid_t group = 64998;
    temp_dir dir;
    ASSERT_EQ(chown(dir.path.c_str(), 0, group), 0);
    // The set-group-ID bit gives new files the directory's group, and the group may write, so
    // another member can create a backup here.
    ASSERT_EQ(chmod(dir.path.c_str(), 02775), 0);
    const std::string name = dir.file("club.dat");
    const std::string entries = some_entries(3);
    write_file(name, "  3 112 113  30   5  15@" + entries);
    ASSERT_EQ(chown(name.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(name.c_str(), 0660), 0);
    struct stat before;
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    // The member belongs to the group but does not own the file, so it may write the book but
    // could not give a new file to the old owner.
    child_result child = run_as_user(member, group, {}, [&] { return std::to_string(run_once(name, "{F2}")); });
    EXPECT_EQ(child.output, "0");
    EXPECT_EQ(read_file(name), "  3  48  96  31   4  14@" + entries);
    struct stat after;
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    // The same inode means that the book was overwritten in place, which is how the owner could
    // stay the same.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    // An overwrite in place destroys the old text as it goes, so the backup has to hold it in
    // full.
    EXPECT_EQ(read_file(name + "~"), "  3 112 113  30   5  15@" + entries);
}
