// The data file's open for a run (only files, one session at a time, leftovers of killed
// saves removed), the backup NAME~ and the rewrite in place.
#include "os/book_file.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/file_replace.h"
#include "os/fitting_name.h"
#include "support/kov_test.h"
#include "support/kovset_faults.h"

namespace fs = std::filesystem;

namespace {

// A failed stat leaves the zeroed struct as it is, so a missing file reads as inode 0 and mode 0.
// Symbolic links are followed.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// Sorted because a directory is walked in no set order and the tests compare whole lists. Names
// that begin with a dot are included, so a leftover temporary file shows up in the comparison.
std::vector<std::string> names_in(const temp_dir& dir) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(BookFile, OpensAndCreatesAFileButNothingElse) {
    temp_dir dir;
    os_result<opened_book> book = open_book(dir.file("new.dat"));
    ASSERT_TRUE(book.ok());
    EXPECT_TRUE(book->created);
    // The caller owns the stream, and closing it is also what ends the hold on the book.
    std::fclose(book->stream);
    EXPECT_EQ(read_file(dir.file("new.dat")), "");

    // Nothing holds the other end of the pipe, so an open that waited for one would hang here
    // instead of being refused.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.path / "null-link");
    struct refusal {
        std::string path, reason;
    };
    // The link is judged by what it leads to: null-link gets the same words as /dev/null itself.
    for (const refusal& c : {refusal{"/dev/null", "It is a character device, not a file."},
                             refusal{dir.file("pipe"), "It is a named pipe (FIFO), not a file."},
                             refusal{dir.file("null-link"), "It is a character device, not a file."},
                             refusal{dir.path.string(), "It is a directory, not a file."}}) {
        os_result<opened_book> refused = open_book(c.path);
        ASSERT_FALSE(refused.ok());
        // An error of 0 marks a refusal for the kind of file, where no system call failed; the
        // step then holds the whole sentence for the user.
        EXPECT_EQ(refused.failure().error, 0) << c.path;
        EXPECT_EQ(refused.failure().step, c.reason);
    }
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
    // Here the system's own open fails because the directory is missing, so the step names the
    // action and not a kind of file.
    EXPECT_EQ(open_book(dir.file("nowhere/book.dat")).failure().step, "opening");
}

TEST(BookFile, ASecondOpenOfTheSameBookIsRefusedUntilTheFirstEnds) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, "  0  48  96  31   4  14@");
    fs::create_symlink(name, dir.path / "link.dat");
    os_result<opened_book> first = open_book(name);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->created);
    // By any name: the lock is on the file.
    for (const std::string& other : {name, dir.file("link.dat")}) {
        // Both opens come from this one process, so the lock has to belong to the open file: one
        // owned by the process would let the second through.
        os_result<opened_book> second = open_book(other);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.failure().step, book_in_use);
    }
    std::fclose(first->stream);
    os_result<opened_book> again = open_book(name);
    EXPECT_TRUE(again.ok());
    std::fclose(again->stream);
    // Opening, being refused and opening again have all left the bytes alone.
    EXPECT_EQ(read_file(name), "  0  48  96  31   4  14@");

    // The lock of a process that was killed holds no more.
    kill_after(
        [&] {
            // The book stays open in the child until the kill; pause returns after a handled
            // signal, hence the loop. The child never closes the stream, so only its death can
            // free the lock.
            os_result<opened_book> held = open_book(name);
            for (;;) pause();
        },
        100000);
    os_result<opened_book> after_kill = open_book(name);
    EXPECT_TRUE(after_kill.ok());
    std::fclose(after_kill->stream);
}

TEST(BookFile, ReadersShareTheLockThatASessionHoldsAlone) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    const std::string bytes = "  0  48  96  31   4  14@";
    write_file(name, bytes);
    os_result<opened_book> first = open_book_to_read(name);
    ASSERT_TRUE(first.ok());
    // A second reader does not wait for the first; a session has to.
    os_result<opened_book> second = open_book_to_read(name);
    ASSERT_TRUE(second.ok());
    // Both readers are still open at this point, which is what makes the session's open fail.
    EXPECT_EQ(open_book(name).failure().step, book_in_use);
    std::fclose(first->stream);
    std::fclose(second->stream);

    os_result<opened_book> session = open_book(name);
    ASSERT_TRUE(session.ok());
    os_result<opened_book> reader = open_book_to_read(name);
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.failure().step, book_in_use);
    // The checks against book_in_use would pass whatever it says; this one pins the words that the
    // user reads.
    EXPECT_EQ(reader.failure().step, "It is open in another session; it has been left as it was.");
    std::fclose(session->stream);
    EXPECT_EQ(read_file(name), bytes);

    // A reader makes no file, and reads only files.
    os_result<opened_book> missing = open_book_to_read(dir.file("missing.dat"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().step, "opening");
    EXPECT_EQ(missing.failure().error, ENOENT);
    EXPECT_FALSE(fs::exists(dir.file("missing.dat")));
    EXPECT_EQ(open_book_to_read("/dev/null").failure().error, 0);
    // A read-only book can be read.
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    // With mode 0444 an open that also asked for write permission would be refused to an ordinary
    // user, so reading must ask for no more than it needs.
    os_result<opened_book> read_only = open_book_to_read(name);
    ASSERT_TRUE(read_only.ok());
    std::fclose(read_only->stream);
}

TEST(BookFile, OnlyTheLeftoversOfDeadSavesOfThisBookAreRemoved) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, "  0  48  96  31   4  14@");
    const std::string dead = std::to_string(dead_process_id());
    const std::string alive = std::to_string(getpid());
    // Only the first two of these eight may go: a temporary file of the book or of its backup,
    // with a dead process's number and then a second number. Each of the others misses one
    // condition: a live process, a tail that is no number, no tail, another book, no leading dot,
    // or something after the number.
    for (const std::string& f : {".book.dat.new-" + dead + "-12345", ".book.dat~.new-" + dead + "-7",
                                 ".book.dat.new-" + alive + "-1", ".book.dat.new-" + dead + "-x",
                                 ".book.dat.new-" + dead, ".other.dat.new-" + dead + "-1", "book.dat.new-" + dead + "-1",
                                 ".book.dat.new-" + dead + "-1.keep"})
        write_file(dir.file(f), "left");
    os_result<opened_book> book = open_book(name);
    ASSERT_TRUE(book.ok());
    std::fclose(book->stream);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{".book.dat.new-" + alive + "-1", ".book.dat.new-" + dead,
                                                      ".book.dat.new-" + dead + "-1.keep",
                                                      ".book.dat.new-" + dead + "-x", ".other.dat.new-" + dead + "-1",
                                                      "book.dat", "book.dat.new-" + dead + "-1"}));
}

TEST(BookFile, EachSaveKeepsTheBookAsItWasAsItsBackup) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    // The second member is a directory that can take the backup when NAME~ cannot; empty means
    // there is none.
    const replace_options keep{true, ""};
    // A new, empty file has no book to keep.
    write_file(name, "");
    // One report serves all the saves, so each must fill it afresh: the backup named by an earlier
    // save has to be empty again after the fifth.
    replace_report report;
    EXPECT_TRUE(replace_file(name, "first", nullptr, keep, &report).ok());
    EXPECT_EQ(report.backup, "");
    EXPECT_EQ(report.no_backup_reason, "");
    EXPECT_FALSE(file_exists(name + "~"));
    // One generation, replaced at each save; the backup is the old file itself (one link).
    const ino_t first_inode = stat_of(name).st_ino;
    EXPECT_TRUE(replace_file(name, "second", nullptr, keep, &report).ok());
    EXPECT_EQ(report.backup, name + "~");
    EXPECT_FALSE(report.in_place);
    EXPECT_EQ(read_file(name + "~"), "first");
    EXPECT_EQ(stat_of(name + "~").st_ino, first_inode);
    EXPECT_TRUE(replace_file(name, "third", nullptr, keep, &report).ok());
    EXPECT_EQ(read_file(name), "third");
    EXPECT_EQ(read_file(name + "~"), "second");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"book.dat", "book.dat~"}));
    // A failed save leaves the backup of the last good save alone.
    file_faults faults;
    // The next rename fails once with EIO. The backup must still be "second": had it been replaced
    // by "third" before the failure, the last good save's backup would be lost.
    faults.rename = {1, EIO};
    EXPECT_FALSE(replace_file(name, "fourth", &faults, keep, &report).ok());
    EXPECT_EQ(read_file(name + "~"), "second");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"book.dat", "book.dat~"}));
    // Where NAME~ cannot be replaced, the save goes on and says so.
    fs::remove(name + "~");
    // A file cannot be renamed over a directory, which gives the reason checked below. The
    // directory must also survive, and no temporary file may stay beside it.
    fs::create_directory(name + "~");
    EXPECT_TRUE(replace_file(name, "fifth", nullptr, keep, &report).ok());
    EXPECT_EQ(read_file(name), "fifth");
    EXPECT_EQ(report.backup, "");
    EXPECT_EQ(report.no_backup_reason, "Is a directory");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"book.dat", "book.dat~"}));
}

TEST(BookFile, ADeletedBookKeepsItsLastContentsAsItsBackup) {
    temp_dir dir;
    const replace_options keep{true, ""};
    write_file(dir.file("book.dat"), "last");
    // With a single name the file need not be copied: its contents only have to turn up under
    // NAME~ once the book's name is gone.
    EXPECT_TRUE(remove_plain_file(dir.file("book.dat"), keep));
    EXPECT_FALSE(file_exists(dir.file("book.dat")));
    EXPECT_EQ(read_file(dir.file("book.dat~")), "last");
    // An empty file leaves nothing behind.
    write_file(dir.file("new.dat"), "");
    EXPECT_TRUE(remove_plain_file(dir.file("new.dat"), keep));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"book.dat~"}));
    // A file with a second name: the backup is a copy, the other name keeps the book.
    write_file(dir.file("shared.dat"), "both");
    fs::create_hard_link(dir.file("shared.dat"), dir.path / "other.dat");
    EXPECT_TRUE(remove_plain_file(dir.file("shared.dat"), keep));
    EXPECT_EQ(read_file(dir.file("shared.dat~")), "both");
    // Renaming the shared file to NAME~ would leave it with two links, and later writes through
    // other.dat would change the backup too. One link proves a separate copy.
    EXPECT_EQ(stat_of(dir.file("shared.dat~")).st_nlink, 1u);
    EXPECT_EQ(read_file(dir.file("other.dat")), "both");
}

TEST(BookFile, AHardLinkedFileIsRewrittenInPlaceAfterACopyIsKept) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, "the old book, longer than the new one");
    chmod(name.c_str(), 0640);
    // The second name is what forces the rewrite in place: a rename would give book.dat a new file
    // and leave other.dat with the old contents.
    fs::create_hard_link(name, dir.path / "other.dat");
    const ino_t inode = stat_of(name).st_ino;
    replace_report report;
    EXPECT_TRUE(replace_file(name, "new book", nullptr, {}, &report).ok());
    EXPECT_TRUE(report.in_place);
    EXPECT_EQ(report.backup, name + "~");
    // The new text has 8 bytes and the old one 37, so a file not cut to its new length would still
    // show 29 old bytes at its end.
    EXPECT_EQ(read_file(name), "new book");
    EXPECT_EQ(read_file(dir.file("other.dat")), "new book");
    EXPECT_EQ(stat_of(name).st_ino, inode);
    EXPECT_EQ(stat_of(name).st_nlink, 2u);
    EXPECT_EQ(stat_of(name).st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(name + "~"), "the old book, longer than the new one");
    // The copy is a new file, so the book's permission bits have to be set on it; otherwise a
    // private book could get a more readable backup.
    EXPECT_EQ(stat_of(name + "~").st_mode & 07777, 0640u);
    // A longer book grows the same file.
    EXPECT_TRUE(replace_file(name, "a new book that is longer than the old one", nullptr, {}, &report).ok());
    EXPECT_EQ(read_file(dir.file("other.dat")), "a new book that is longer than the old one");
    EXPECT_EQ(read_file(name + "~"), "new book");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"book.dat", "book.dat~", "other.dat"}));

    // A failure half way names the copy of the book as it was.
    file_faults faults;
    // The flush fails after the new bytes are written: the linked file holds "third" further down.
    // That is why file_changed is true and the report must name the backup.
    faults.sync = {1, EIO};
    os_result<void> failure = replace_file(name, "third", &faults, {}, &report);
    ASSERT_FALSE(failure.ok());
    EXPECT_TRUE(report.file_changed);
    EXPECT_EQ(report.backup, name + "~");
    EXPECT_EQ(read_file(name + "~"), "a new book that is longer than the old one");
    // Without a copy of the old contents nothing is written.
    fs::remove(name + "~");
    fs::create_directory(name + "~");
    failure = replace_file(name, "fourth", nullptr, {}, &report);
    ASSERT_FALSE(failure.ok());
    EXPECT_FALSE(report.file_changed);
    EXPECT_EQ(failure.failure().reason(), "keeping a copy of the old file first: Is a directory");
    // Still the text of the save that failed at its flush, so "fourth" never reached the file.
    EXPECT_EQ(read_file(dir.file("other.dat")), "third");
    // ... unless the user's state directory takes it.
    const replace_options elsewhere{true, dir.file("state/kov")};
    EXPECT_TRUE(replace_file(name, "fifth", nullptr, elsewhere, &report).ok());
    EXPECT_EQ(report.backup, backup_name_in(dir.file("state/kov"), name));
    EXPECT_EQ(read_file(report.backup), "third");
    EXPECT_EQ(read_file(dir.file("other.dat")), "fifth");
}

TEST(BookFile, BackupNamesInTheStateDirectoryFollowTheBooksPath) {
    // Each slash becomes a percent sign, so books of the same name in different directories get
    // different backups in the one directory.
    EXPECT_EQ(backup_name_in("/home/ann/.local/state/kov", "/srv/books/club.dat"),
              "/home/ann/.local/state/kov/%srv%books%club.dat~");
    // A path too long for one name keeps its beginning and a hash of the whole, within the
    // limit with room for a temporary name's number: the same for the same path, another for
    // another; a letter is never cut in two.
    const std::string deep = "/srv/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    const std::string copy = backup_name_in("/s", deep + "/club.dat");
    ASSERT_EQ(copy.substr(0, 3), "/s/");
    EXPECT_EQ(copy.size() - 3, longest_file_name);
    EXPECT_EQ(copy.substr(3, 10), "%srv%ddddd");
    EXPECT_EQ(copy.back(), '~');
    EXPECT_EQ(copy, backup_name_in("/s", deep + "/club.dat"));
    EXPECT_NE(copy, backup_name_in("/s", deep + "/club.da"));
    const std::string long_name = "/b/" + std::string(250, 'a');
    for (const auto& [made, ending] : std::vector<std::pair<std::string, std::string>>{
             {backup_name(long_name), "~"}, {temporary_prefix(long_name), ".new-"}}) {
        EXPECT_EQ(made.substr(0, 3), "/b/") << made;
        // A backup name is complete as it stands, while a temporary prefix still gets its number
        // added, so only the prefix must leave room for it.
        EXPECT_LE(made.size() - 3 + (ending == "~" ? 0 : temporary_number_room), longest_file_name) << made;
        EXPECT_EQ(made.substr(made.size() - ending.size()), ending) << made;
    }
    // A name that fits is kept whole, without a hash: 1 + 233 + 5 = 239 characters before the
    // number.
    EXPECT_EQ(temporary_prefix("/b/" + std::string(233, 'a')), "/b/." + std::string(233, 'a') + ".new-");
    // Exactly 255 characters with the ~, so nothing is cut; the directory part does not count
    // towards the limit.
    EXPECT_EQ(fitting_name("x/" + std::string(254, 'a'), "~"), "x/" + std::string(254, 'a') + "~");
    // One single-byte letter and then 200 two-byte ones: each é starts at an odd offset, so a cut
    // after an even number of bytes would split one.
    const std::string letters = fitting_name("x/" + std::string(1, 'a') + [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "\xC3\xA9";  // é
        return s;
    }(), ".cards");
    EXPECT_LE(letters.size() - 2, longest_file_name);
    // The # stands where the kept beginning ends, so the two bytes before it must be a whole é.
    EXPECT_EQ(letters.substr(letters.find('#') - 2, 2), "\xC3\xA9");
    EXPECT_EQ(user_state_directory("/x/state", "/home/ann"), "/x/state/kov");
    EXPECT_EQ(user_state_directory("", "/home/ann"), "/home/ann/.local/state/kov");
    // A relative state directory is passed over as if it were unset, since it would depend on
    // where the program was started.
    EXPECT_EQ(user_state_directory("relative", "/home/ann"), "/home/ann/.local/state/kov");
    // With no home directory either there is no place to offer, and the empty result is the same
    // "none" that replace_options takes.
    EXPECT_EQ(user_state_directory("", ""), "");
}
