// Which kept copy of a book gives it back: the newest of those that load whole, beside the
// book or in the state directory.
#include "store/backups.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "os/file_replace.h"
#include "support/kov_test.h"

namespace {

// A header that counts one entry, then its nine fields, so any text added after them makes the
// copy count as damaged.
const std::string whole = "  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";

// Sets the access and modification times to the whole second. Call it after write_file, since a
// later write would move the time again.
void set_mtime(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace

TEST(Backups, TheNewestWholeCopyIsNamedWhereverItIs) {
    struct copy {
        std::optional<std::string> bytes;  // nothing for no file
        std::time_t when;
    };
    struct test_case {
        const char* what;
        copy beside, state;
        int expected;  // 0 none, 1 beside, 2 state directory
    };
    // An hour apart and set by hand, so the order of the dates does not depend on the order in
    // which the copies are written.
    const std::time_t older = 1767225600, newer = older + 3600;
    // Appending "Ms. @" leaves text after the one entry the header counts, and a header that
    // counts 2 with nothing behind it ends too soon, so both are passed over. So is a copy of no
    // bytes, though parse_address_file takes such a file as an empty book.
    const test_case cases[] = {
        {"neither", {{}, 0}, {{}, 0}, 0},
        {"beside only", {whole, older}, {{}, 0}, 1},
        {"state directory only", {{}, 0}, {whole, older}, 2},
        {"state directory newer", {whole, older}, {whole, newer}, 2},
        {"beside newer", {whole, newer}, {whole, older}, 1},
        {"the newer one damaged", {whole, older}, {whole + "Ms. @", newer}, 1},
        {"the newer one empty", {whole, older}, {"", newer}, 1},
        {"both damaged", {"junk", older}, {"  2  48  96  31   4  14@", newer}, 0},
    };
    for (const test_case& c : cases) {
        temp_dir dir;
        std::filesystem::create_directory(dir.path / "book");
        const std::string book = dir.file("book/b.dat");
        const std::string state = dir.file("state");
        std::filesystem::create_directory(state);
        write_file(book, "damaged");
        const std::string beside = backup_name(book), there = backup_name_in(state, book);
        if (c.beside.bytes) {
            write_file(beside, *c.beside.bytes);
            set_mtime(beside, c.beside.when);
        }
        if (c.state.bytes) {
            write_file(there, *c.state.bytes);
            set_mtime(there, c.state.when);
        }
        const auto found = newest_whole_backup(book, state);
        ASSERT_EQ(found.has_value(), c.expected != 0) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->path, c.expected == 1 ? beside : there) << c.what;
        EXPECT_EQ(found->dated, c.expected == 1 ? c.beside.when : c.state.when) << c.what;
        // Through a link to the book: the copies of the file it leads to.
        std::filesystem::create_symlink(book, dir.path / "link.dat");
        // The link stands in another directory under another name, and no copy was made for that
        // name, so the search must resolve it first.
        EXPECT_EQ(newest_whole_backup(dir.file("link.dat"), state)->path, found->path) << c.what;
    }
}

TEST(Backups, TheCopyIsNamedWithItsDate) {
    kept_book copy{"/home/a/b.dat~", 1767225600, 0};
    std::tm local {};
    // The expected date is worked out in the machine's own time zone, so the test does not depend
    // on the zone it runs in.
    ASSERT_TRUE(::localtime_r(&copy.dated, &local));
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    EXPECT_EQ(kept_book_text(copy), "/home/a/b.dat~ (dated " + std::string(when) + ")");
}
