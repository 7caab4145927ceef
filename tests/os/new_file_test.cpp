// New files for the emergency copies: a name already taken, by a link above all, is left
// alone; the copy gets the book's permission bits, and no more than the owner's in a
// directory that others may add files to.
#include "os/new_file.h"

#include <cerrno>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/kov_test.h"

namespace fs = std::filesystem;

namespace {
// Uses lstat, so a link at the path would show its own mode and not its target's. The mask keeps
// the set-user-ID, set-group-ID and sticky bits, without which the 04755 row could not show that
// the copy loses the first of them.
unsigned mode_of(const std::string& path) {
    struct stat st;
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}
// Repeats the pattern by which write_new_file picks another name: path, process number, counter
// from 1. It matches because the function runs in this same process.
std::string other_name(const std::string& path, int n) {
    return path + "-" + std::to_string(getpid()) + "-" + std::to_string(n);
}
}  // namespace

// Both the wanted name and the first alternative are taken, so the search has to go on to the
// second. The result carries the name really used, which the caller needs to find the copy.
TEST(NewFile, ANameTakenByALinkOrAFileIsLeftAloneAndAnotherNameUsed) {
    temp_dir dir;
    const std::string victim = dir.file("victim");
    write_file(victim, "the victim's own contents");
    struct taken {
        const char* what;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"a link to a file", [&](const std::string& p) { fs::create_symlink(victim, p); }},
        {"a link to nowhere", [&](const std::string& p) { fs::create_symlink(dir.file("absent"), p); }},
        {"a file", [&](const std::string& p) { write_file(p, "older copy"); }},
        {"a directory", [&](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's index makes the name, so the second row plants at book.dat.saved.1. This needs
        // c to be a reference into the array; a copy would have an unrelated address.
        const std::string path = dir.file(std::string("book.dat.saved.") + std::to_string(&c - cases));
        c.plant(path);
        write_file(other_name(path, 1), "taken as well");
        os_result<std::string> written = write_new_file(path, "the book", 0640);
        ASSERT_TRUE(written) << written.failure().reason();
        EXPECT_EQ(*written, other_name(path, 2));
        EXPECT_EQ(read_file(*written), "the book");
        EXPECT_EQ(read_file(other_name(path, 1)), "taken as well");
    }
    // Checked after all rows, since the link to this file stays planted throughout.
    EXPECT_EQ(read_file(victim), "the victim's own contents");
    EXPECT_FALSE(fs::exists(dir.file("absent"))) << "the dangling link was not followed";
}

TEST(NewFile, TheBooksPermissionBitsAtMostTheOwnersInASharedDirectory) {
    temp_dir dir;
    const std::string own = dir.file("own"), shared = dir.file("shared"), group = dir.file("group");
    fs::create_directory(own);
    fs::create_directory(shared);
    fs::create_directory(group);
    // The modes are set by chmod because those given at creation are cut by the umask, which chmod
    // ignores.
    chmod(own.c_str(), 0755);
    chmod(shared.c_str(), 01777);
    chmod(group.c_str(), 0775);
    const struct {
        std::string dir;
        // The bits handed in and those expected on the copy. In a directory only its owner can
        // write to, the copy keeps the book's bits, with reading and writing added for the owner:
        // 0060 becomes 0660. Where the group or everyone may write, 0664 and 0644 both shrink to
        // 0600.
        unsigned book, copy;
    } cases[] = {
        {own, 0640, 0640}, {own, 0644, 0644}, {own, 0600, 0600}, {own, 04755, 0755}, {own, 0060, 0660},
        {shared, 0644, 0600}, {shared, 0600, 0600}, {group, 0664, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The trace shows the mode in decimal: 0640 appears as 416.
        SCOPED_TRACE(c.dir + " " + std::to_string(c.book));
        os_result<std::string> written = write_new_file(c.dir + "/copy" + std::to_string(n++), "the book", c.book);
        ASSERT_TRUE(written) << written.failure().reason();
        EXPECT_EQ(mode_of(*written), c.copy);
    }
}

TEST(NewFile, AFailedWriteLeavesNothingBehind) {
    temp_dir dir;
    const std::string path = dir.file("book.dat.saved");
    // One fault a round: creating, then writing, then syncing. Fresh faults each time keep the
    // rounds apart, and the directory must be empty after each, even when the bytes were written
    // and only the sync failed.
    for (int step = 0; step < 3; ++step) {
        file_faults faults;
        (step == 0 ? faults.create : step == 1 ? faults.write : faults.sync) = {1, ENOSPC};
        os_result<std::string> written = write_new_file(path, "the book", 0600, &faults);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.failure().error, ENOSPC);
        EXPECT_TRUE(fs::is_empty(dir.path)) << written.failure().reason();
    }
    // A real failure without injected faults: a missing directory is reported, not created.
    os_result<std::string> written = write_new_file(dir.file("no/such/dir/book.dat.saved"), "the book", 0600);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().error, ENOENT);
}

TEST(NewFile, PermissionBitsOfAnOpenFile) {
    temp_dir dir;
    const std::string path = dir.file("book.dat");
    write_file(path, "x");
    chmod(path.c_str(), 0640);
    std::FILE* f = std::fopen(path.c_str(), "a+");
    ASSERT_TRUE(f);
    unlink(path.c_str());  // still known from the open file
    EXPECT_EQ(permission_bits(fileno(f)), 0640u);
    std::fclose(f);
    // A descriptor that is not open gives no value, which differs from a file whose bits are all
    // 0.
    EXPECT_EQ(permission_bits(-1), std::nullopt);
}
