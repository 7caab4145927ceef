#include "os/file_replace.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "os/file_append.h"
#include "os/file_size_limit.h"
#include "os/whole_file.h"
#include "support/kov_test.h"
#include "support/kovset_faults.h"

namespace fs = std::filesystem;

namespace {
// Counts the entries of the top level only, a subdirectory as one.
size_t files_in(const temp_dir& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(dir.path)) ++n;
    return n;
}
mode_t mode_of(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}
}  // namespace

TEST(FileReplace, ReplacesTheContentsKeepingThePermissionBits) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, "old and rather longer contents");
    chmod(name.c_str(), 0640);
    EXPECT_TRUE(replace_file(name, "new").ok());
    EXPECT_EQ(read_file(name), "new");
    EXPECT_EQ(mode_of(name), 0640u);
    EXPECT_EQ(files_in(dir), 1u);
    // A file that is not there yet is created.
    EXPECT_TRUE(replace_file(dir.file("fresh.dat"), "made").ok());
    EXPECT_EQ(read_file(dir.file("fresh.dat")), "made");
}

TEST(FileReplace, FollowsSymbolicLinksAndReplacesTheirTarget) {
    temp_dir dir;
    fs::create_directory(dir.path / "real");
    write_file(dir.file("real/book.dat"), "old");
    // A relative link is resolved from the folder that holds it, not from the working directory.
    // The second link is absolute, so the chain tries both kinds.
    fs::create_symlink("real/book.dat", dir.path / "hop");
    fs::create_symlink(dir.path / "hop", dir.path / "link.dat");
    EXPECT_TRUE(replace_file(dir.file("link.dat"), "new").ok());
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.dat"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "hop"));
    EXPECT_EQ(read_file(dir.file("real/book.dat")), "new");
    EXPECT_EQ(resolve_links(dir.file("link.dat")), dir.file("real/book.dat"));
}

TEST(FileReplace, AFailureLeavesTheOldFileAndSaysWhy) {
    temp_dir dir;
    std::string name = dir.file("book.dat");
    write_file(name, "old");
    struct injected {
        // A pointer to member picks the step to fail, so one loop serves all four.
        file_faults::fault file_faults::*step;
        int error;
        std::string reason;
    };
    const injected cases[] = {
        {&file_faults::create, EROFS, "creating a temporary file beside it: Read-only file system"},
        {&file_faults::write, ENOSPC, "writing: No space left on device"},
        {&file_faults::sync, EIO, "flushing to disk: Input/output error"},
        {&file_faults::rename, EXDEV, "putting the new file in place: Invalid cross-device link"},
    };
    for (const injected& c : cases) {
        file_faults faults;
        faults.*c.step = {1, c.error};
        os_result<void> failure = replace_file(name, "new", &faults);
        ASSERT_FALSE(failure.ok());
        EXPECT_EQ(failure.failure().error, c.error);
        EXPECT_EQ(failure.failure().reason(), c.reason);
        // Even the failed rename, the last step, leaves the old contents, since nothing before it
        // touches the file under its own name.
        EXPECT_EQ(read_file(name), "old");
        EXPECT_EQ(files_in(dir), 1u) << "the temporary file is removed";
        // The fault was used up: the next try goes through.
        EXPECT_TRUE(replace_file(name, "old", &faults).ok());
    }
}

TEST(FileReplace, RealFailuresOfTheFileSystem) {
    temp_dir dir;
    write_file(dir.file("plain"), "a file, not a directory");
    os_result<void> failure = replace_file(dir.file("plain/book.dat"), "new");
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().reason(), "creating a temporary file beside it: Not a directory");
    // A directory where the file should be is never replaced.
    fs::create_directory(dir.path / "book.dat");
    write_file(dir.file("book.dat/inside"), "kept");
    failure = replace_file(dir.file("book.dat"), "new");
    ASSERT_FALSE(failure.ok());
    // The temporary file was already made and written when the rename over a directory failed. The
    // count of 2 below, "plain" and "book.dat", shows that it was cleared away.
    EXPECT_EQ(failure.failure().step, "putting the new file in place");
    EXPECT_EQ(read_file(dir.file("book.dat/inside")), "kept");
    EXPECT_EQ(files_in(dir), 2u);
}

TEST(FileReplace, DevicesAreWrittenToAndNeverReplacedOrDeleted) {
    // A rename would put a plain file where the device was, so the bytes are written to the device
    // itself.
    EXPECT_TRUE(replace_file("/dev/null", "a book nobody keeps").ok());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(remove_plain_file("/dev/null"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    temp_dir dir;
    write_file(dir.file("book.dat"), "x");
    fs::create_symlink(dir.file("book.dat"), dir.path / "link");
    // Unlike a save, a delete does not follow the link: the link goes and its target stays. False
    // then means nothing was removed, as for a missing file or a directory.
    EXPECT_TRUE(remove_plain_file(dir.file("link")));
    EXPECT_TRUE(file_exists(dir.file("book.dat")));
    EXPECT_TRUE(remove_plain_file(dir.file("book.dat")));
    EXPECT_FALSE(remove_plain_file(dir.file("book.dat")));
    EXPECT_FALSE(remove_plain_file(dir.path.string()));
}

// The book's flush takes the index made ready ahead to the disk with it only where one
// journal holds both files' metadata (ext4, XFS): another file system, or a file system of
// another kind, leaves the index's flush to put_in_place.
TEST(FileReplace, AFileMadeReadyAheadGoesToTheDiskWithTheNextFlushOnlyOnOneJournal) {
    temp_dir dir;
    replace_options beside;
    beside.only_by_rename = true;
    os_result<prepared_file> index = prepare_replacement(dir.file("book.dat.cards"), "the index", nullptr, beside);
    ASSERT_TRUE(index.ok());
    struct statfs system {};
    ASSERT_EQ(statfs(dir.path.c_str(), &system), 0);
    // ext4 counts only while the kernel runs its journal (ext4 mounts one without a journal too).
    auto journal_runs = [&] {
        struct stat st {};
        if (::stat(dir.path.c_str(), &st) != 0) return false;
        char link[PATH_MAX] = {};
        const std::string block = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        if (::readlink(block.c_str(), link, sizeof link - 1) <= 0) return false;
        const std::string name = std::filesystem::path(link).filename().string();
        std::string task;
        if (std::ifstream in("/sys/fs/ext4/" + name + "/journal_task"); in) std::getline(in, task);
        return std::filesystem::exists("/proc/fs/jbd2/" + name + "-8") || (!task.empty() && std::isdigit(task[0]));
    };
    const bool one_journal = system.f_type == 0x58465342 || (system.f_type == 0xEF53 && journal_runs());
    unique_fd here(::open(dir.file("other").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(here);
    EXPECT_EQ(index->send_before_flush_of(here.get()), one_journal);
    if (struct statfs shm {}; statfs("/dev/shm", &shm) == 0 && shm.f_type != system.f_type) {
        unique_fd elsewhere(::open("/dev/shm", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (elsewhere) {
            EXPECT_FALSE(index->send_before_flush_of(elsewhere.get()));
        }
    }
    // Through the book's save, the index then put in place whole.
    replace_options book;
    book.flush_along = &*index;
    ASSERT_TRUE(replace_file(dir.file("book.dat"), "the book", nullptr, book).ok());
    ASSERT_TRUE(put_in_place(*index).ok());
    EXPECT_EQ(read_file(dir.file("book.dat")), "the book");
    EXPECT_EQ(read_file(dir.file("book.dat.cards")), "the index");
    EXPECT_EQ(files_in(dir), 3u);  // the book, its index and `other`: no temporary file left
}

// Contents handed on in pieces are written whole in their order, small pieces gathered and
// large ones as they stand, on either side of the gathered writes' size; a failure at writing
// stops the pieces, leaves the old file and takes the temporary file away.
TEST(FileReplace, ContentsInPiecesAreWrittenWholeOrNotAtAll) {
    const std::vector<std::string> pieces = {"head ", std::string(65535, 'a'), "b", "c", std::string(65536, 'd'),
                                             "", std::string(200000, 'e'), "tail"};
    std::string whole;
    for (const std::string& p : pieces) whole += p;
    replace_options beside;
    beside.only_by_rename = true;
    // Hands the pieces on, counting those asked for, until one cannot be written.
    auto pieces_counted = [&](size_t& asked) {
        return [&](const std::function<bool(std::string_view)>& write) {
            for (const std::string& p : pieces)
                if (++asked, !write(p)) return;
        };
    };
    for (const int failing : {0, ENOSPC}) {
        temp_dir dir;
        const std::string name = dir.file("book.dat.bodies");
        write_file(name, "old");
        file_faults faults;
        faults.write = {failing ? 1 : 0, failing};
        size_t asked = 0;
        os_result<prepared_file> made = prepare_replacement(name, pieces_counted(asked), &faults, beside);
        if (failing) {
            ASSERT_FALSE(made.ok());
            EXPECT_EQ(made.failure().step, std::string("writing"));
            EXPECT_EQ(made.failure().error, ENOSPC);
            EXPECT_EQ(asked, 0u);  // nothing was made for a file that could not be written
            EXPECT_EQ(read_file(name), "old");
            EXPECT_EQ(files_in(dir), 1u);
            continue;
        }
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(put_in_place(*made, &faults).ok());
        EXPECT_EQ(asked, pieces.size());
        EXPECT_EQ(read_file(name), whole);
        EXPECT_EQ(files_in(dir), 1u);
    }
    // A piece that cannot be written stops the rest: a disk that fills on the way (a file-size limit).
    temp_dir dir;
    const std::string name = dir.file("book.dat.bodies");
    write_file(name, "old");
    const child_result child = run_in_child(
        [&] {
            keep_running_past_file_size_limit();
            size_t asked = 0;
            os_result<prepared_file> made = prepare_replacement(name, pieces_counted(asked), nullptr, beside);
            return made.ok() ? std::string("written") : made.failure().reason() + "|" + std::to_string(asked);
        },
        100000);
    EXPECT_EQ(child.output, "writing: File too large|5");  // the piece that crosses the limit is the last asked
    EXPECT_EQ(read_file(name), "old");
    EXPECT_EQ(files_in(dir), 1u);
}

// Added at the end of the file read only while its name holds that very file as read: a
// second name for it, a link at the name, another file put there, or another length, and
// nothing is written. A failure on the way leaves the file as it was read.
TEST(FileAppend, OnlyToTheFileReadAsItWasRead) {
    enum class kind { as_read, grown, second_name, replaced, link, fifo, write_fails, flush_fails };
    for (const kind what : {kind::as_read, kind::grown, kind::second_name, kind::replaced, kind::link, kind::fifo,
                            kind::write_fails, kind::flush_fails}) {
        const int trial = int(what);
        temp_dir dir;
        const std::string name = dir.file("book.dat.cards"), other = dir.file("other");
        write_file(name, "the index\n");
        file_identity read;
        ASSERT_TRUE(read_regular_file(name, 1000, &read).ok());
        EXPECT_EQ(read.size, 10);
        file_faults faults;
        switch (what) {
            case kind::as_read: break;
            case kind::grown: write_file(name, "the index\nand more\n"); break;
            case kind::second_name: ASSERT_EQ(::link(name.c_str(), other.c_str()), 0); break;
            case kind::replaced:
                write_file(other, "the index\n");
                ASSERT_EQ(::rename(other.c_str(), name.c_str()), 0);
                break;
            case kind::link:
                ASSERT_EQ(::rename(name.c_str(), other.c_str()), 0);
                ASSERT_EQ(::symlink("other", name.c_str()), 0);
                break;
            case kind::fifo:
                ASSERT_EQ(::unlink(name.c_str()), 0);
                ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
                break;
            case kind::write_fails: faults.write = {1, ENOSPC}; break;
            case kind::flush_fails: faults.sync = {1, EIO}; break;
        }
        const std::string before = what == kind::fifo ? "" : read_file(name);
        const os_result<void> added = append_to_file_read(name, read, "more\n", dir.file("book.dat"), &faults);
        EXPECT_EQ(added.ok(), what == kind::as_read) << trial;
        if (what == kind::as_read) {
            EXPECT_EQ(read_file(name), "the index\nmore\n");
            continue;
        }
        if (what == kind::write_fails || what == kind::flush_fails) {
            EXPECT_NE(added.failure().error, 0) << trial;
        } else {
            EXPECT_EQ(added.failure().step, not_the_file_read) << trial;
        }
        if (what != kind::fifo) {
            EXPECT_EQ(read_file(name), before) << trial;
        }
        if (what == kind::second_name || what == kind::link) {
            EXPECT_EQ(read_file(other), "the index\n") << trial;
        }
    }
}
