// The book is never lost: one session per book, the book as it was kept as NAME~, saves that
// keep the file the user has (a second user, a read-only directory, hard links), and the
// leftovers of a killed save cleared by the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "book/startup.h"
#include "store/backups.h"
#include "store/data_file.h"
#include "support/kov_test.h"
#include "support/kovset_faults.h"
#include "support/second_user.h"

namespace fs = std::filesystem;

namespace {

const std::string header2 = "  2  48  96  31   4  14@";
const std::string smith = "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";
const std::string jones = "Ms. A. @Jones @3 Low Road @ @ @ @ @Dear Ann @AB1 2CD @";
// The two-entry book, and the same after the first name (Jones, in list order) is deleted.
const std::string two_names = header2 + jones + smith;
const std::string after_del = "  1  48  96  31   4  14@" + smith;

std::string final_text(const scripted_terminal& term) {
    std::string out;
    for (int r = 0; r < term.final_screen.rows; ++r) out += term.final_screen.row_text(r) + "\n";
    return out;
}

// The words of a text, one blank between each, as they read across broken lines.
std::string words_of(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
        const size_t end = text.find_first_of(" \n", i);
        if (i < text.size()) out += (out.empty() ? "" : " ") + text.substr(i, end - i);
        i = end == std::string::npos ? text.size() : end;
    }
    return out;
}

// A text without its blanks and line breaks, to find a long name broken at the screen's edge.
std::string without_blanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// A terminal whose keys, once used up, wait for the test: it says "ready" on one pipe and
// waits for a byte on the other, then goes on with `later` keys.
class waiting_terminal : public scripted_terminal {
public:
    waiting_terminal(int ready_fd, int go_fd, std::string later)
        : scripted_terminal(25, 80, true), ready_fd_(ready_fd), go_fd_(go_fd), later_(std::move(later)) {}
    key_event next_key(const screen_image& screen) override {
        if (keys_left() == 0 && !released_) {
            released_ = true;
            (void)!::write(ready_fd_, "r", 1);
            char c;
            (void)!::read(go_fd_, &c, 1);
            add_keys(later_);
        }
        return scripted_terminal::next_key(screen);
    }

private:
    int ready_fd_, go_fd_;
    std::string later_;
    bool released_ = false;
};

// A kov session in another process: it types `first`, waits for the test, then types `later`.
struct other_session {
    other_session(const std::string& book, const std::string& first, const std::string& later) {
        int ready[2], go[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        pid = fork();
        if (pid == 0) {
            waiting_terminal term(ready[1], go[0], later);
            term.add_keys(first);
            _exit(run_kov({book}, environment{}, term));
        }
        ::close(ready[1]);
        ::close(go[0]);
        ready_fd = ready[0];
        go_fd = go[1];
        char c = 0;
        EXPECT_EQ(::read(ready_fd, &c, 1), 1) << "the other session never came to wait";
    }
    int go_on() {
        (void)!::write(go_fd, "g", 1);
        return wait_end();
    }
    void kill_it() {
        ::kill(pid, SIGKILL);
        wait_end();
    }
    int wait_end() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready_fd);
        ::close(go_fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    int ready_fd = -1, go_fd = -1;
};

}  // namespace

TEST(BookKept, ASecondSessionOnABookIsRefusedAndTheFirstSavesAsUsual) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    fs::create_symlink(name, dir.path / "link.dat");
    other_session first(name, "{Del}", "{Esc}");
    for (const std::string& other : {name, dir.file("link.dat")}) {
        scripted_terminal term(25, 132, true);
        term.add_keys("{Del}{Esc}");
        EXPECT_EQ(run_kov({other}, environment{}, term), 0);
        EXPECT_TRUE(term.waits.empty()) << "refused before anything is asked";
        EXPECT_EQ(term.final_screen.row_text(2), " File " + other + " is in use - it is open in another session.");
        EXPECT_EQ(term.final_screen.row_text(3), " It has been left as it was; end the other session first.");
        EXPECT_EQ(read_file(name), two_names);
    }
    EXPECT_EQ(first.go_on(), 0);
    EXPECT_EQ(read_file(name), after_del);
    EXPECT_EQ(read_file(name + "~"), two_names);
}

TEST(BookKept, TheInUseMessageBreaksBetweenWordsOnAnEightyColumnScreen) {
    temp_dir dir;
    working_directory here(dir.path);
    const std::string name = "a-book-with-a-name-as-long-as-a-name-may-be-here.dat";
    write_file(dir.file(name), two_names);
    other_session first(name, "{Del}", "{Esc}");
    scripted_terminal term(25, 80, true);
    term.add_keys("{Esc}");
    EXPECT_EQ(run_kov({name}, environment{}, term), 0);
    EXPECT_EQ(term.final_screen.row_text(2), " File " + name + " is in use - it is");
    EXPECT_EQ(term.final_screen.row_text(3), " open in another session.");
    EXPECT_EQ(term.final_screen.row_text(4), " It has been left as it was; end the other session first.");
    EXPECT_EQ(first.go_on(), 0);
}

TEST(BookKept, TheLockOfAKilledSessionDoesNotHold) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    other_session killed(name, "{Del}", "{Esc}");
    killed.kill_it();
    EXPECT_EQ(read_file(name), two_names);
    scripted_terminal term;
    term.add_keys("{Del}{Esc}");
    EXPECT_EQ(run_kov({name}, environment{}, term), 0);
    EXPECT_EQ(read_file(name), after_del);
}

TEST(BookKept, TheBookAsItWasIsKeptAfterASaveAndAfterTheLastNameIsDeleted) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    {
        scripted_terminal term;
        term.add_keys("{Del}{Esc}");
        run_kov({name}, environment{}, term);
        EXPECT_EQ(read_file(name), after_del);
        EXPECT_EQ(read_file(name + "~"), two_names);
        EXPECT_EQ(term.final_screen.row_text(7), "") << "nothing more on the exit screen";
    }
    {
        scripted_terminal term;
        term.add_keys("{Del}{Esc}");
        run_kov({name}, environment{}, term);
        EXPECT_FALSE(file_exists(name));
        EXPECT_EQ(read_file(name + "~"), after_del);
    }
    // A new file that the program makes and deletes again leaves nothing behind.
    scripted_terminal term;
    term.add_keys("{Esc}");
    run_kov({dir.file("new.dat")}, environment{}, term);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
}

TEST(BookKept, WhenNoBackupCanBeKeptTheExitScreenSaysSo) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    fs::create_directory(name + "~");
    scripted_terminal term;
    term.add_keys("{Del}{Esc}");
    run_kov({name}, environment{}, term);
    EXPECT_EQ(read_file(name), after_del);
    const screen_snapshot& s = term.final_screen;
    EXPECT_EQ(s.row_text(6), "             1  name(s) deleted");
    EXPECT_EQ(s.row_text(7), "          No backup of the previous book kept: Is a directory");
    EXPECT_EQ(s.attr(7, 10), 4) << "in the list colour";
}

TEST(BookKept, AHardLinkedBookIsSavedInPlaceAndBothNamesSeeIt) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    fs::create_hard_link(name, dir.path / "second-name.dat");
    const ino_t inode = stat_of(name).st_ino;
    scripted_terminal term;
    term.add_keys("{Del}{Esc}");
    run_kov({name}, environment{}, term);
    EXPECT_EQ(read_file(name), after_del);
    EXPECT_EQ(read_file(dir.file("second-name.dat")), after_del);
    EXPECT_EQ(stat_of(name).st_ino, inode);
    EXPECT_EQ(read_file(name + "~"), two_names);
    EXPECT_EQ(term.final_screen.row_text(5), "             1  names on file  " + name);
}

TEST(BookKept, TheLeftoversOfAKilledSaveAreGoneAfterTheNextStart) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    auto store = std::make_unique<address_store>();
    ASSERT_FALSE(parse_address_file(two_names, *store));
    // Saves of a large book killed until one leaves its temporary file behind.
    for (int i = 0; i < 400 && std::distance(fs::directory_iterator(dir.path), {}) == 1; ++i) {
        auto big = std::make_unique<address_store>();
        for (int n = 0; n < 240; ++n) big->append_entry(store->entry_table[size_t(n % 2)]);
        kill_after([&] { (void)write_address_file(name, *big); }, 100 + 37 * i);
        write_file(name, two_names);
    }
    ASSERT_GT(std::distance(fs::directory_iterator(dir.path), {}), 1) << "no kill came in the middle of a save";
    scripted_terminal term;
    term.add_keys("{Esc}");
    run_kov({name}, environment{}, term);
    EXPECT_EQ(read_file(name), two_names);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1) << "only the book is left";
}

// The saves of another user: CI runs as root, which may take any user's ids.
class SecondUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_be_another_user()) GTEST_SKIP() << "needs root to act as other users";
    }
    // Runs kov as the user with `keys`; gives back the status and the final screen.
    static std::string kov_as(uid_t uid, gid_t gid, const std::string& name, const std::string& keys,
                              environment env = {}) {
        child_result child = run_as_user(uid, gid, {}, [&] {
            scripted_terminal term(25, 132, true);
            term.add_keys(keys);
            int status = run_kov({name}, env, term);
            return std::to_string(status) + "\n" + final_text(term);
        });
        return child.output;
    }
    static constexpr uid_t owner = 65534, member = 64999;  // the second one has no passwd entry
    static constexpr gid_t group = 64998;
};

TEST_F(SecondUser, AGroupSharedBookSavedByAnotherMemberKeepsOwnerGroupModeAndFile) {
    temp_dir dir;
    ASSERT_EQ(chown(dir.path.c_str(), 0, group), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 02775), 0);
    const std::string name = dir.file("club.dat");
    write_file(name, two_names);
    ASSERT_EQ(chown(name.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(name.c_str(), 0660), 0);
    const ino_t inode = stat_of(name).st_ino;

    std::string out = kov_as(member, group, name, "{Del}{Esc}");
    EXPECT_EQ(out.substr(0, 2), "0\n") << out;
    EXPECT_NE(out.find("1  names on file  " + name), std::string::npos) << out;
    EXPECT_EQ(read_file(name), after_del);
    struct stat st = stat_of(name);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(read_file(name + "~"), two_names);
    EXPECT_EQ(stat_of(name + "~").st_gid, group);
    EXPECT_EQ(stat_of(name + "~").st_mode & 07777, 0660u);

    // The owner opens it again and finds the book.
    out = kov_as(owner, owner, name, "{Esc}");
    EXPECT_EQ(out.find("cannot be opened"), std::string::npos) << out;
    EXPECT_EQ(read_file(name), after_del);
}

TEST_F(SecondUser, ABookInADirectoryThatTakesNoNewFileIsSavedInPlace) {
    temp_dir dir;  // root's, not writable by the user
    temp_dir home;
    ASSERT_EQ(chown(home.path.c_str(), owner, owner), 0);
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    ASSERT_EQ(chown(name.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(name.c_str(), 0644), 0);
    const ino_t inode = stat_of(name).st_ino;

    std::string out = kov_as(owner, owner, name, "{Del}{Esc}", {{"HOME", home.path.string()}});
    EXPECT_EQ(out.substr(0, 2), "0\n") << out;
    EXPECT_NE(out.find("1  names on file  " + name), std::string::npos) << out;
    EXPECT_EQ(out.find("No backup"), std::string::npos) << out;
    EXPECT_EQ(read_file(name), after_del);
    EXPECT_EQ(stat_of(name).st_ino, inode);
    EXPECT_EQ(stat_of(name).st_uid, owner);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1) << "nothing new in the directory";
    // The book as it was went to the user's state directory.
    const std::string backup = backup_name_in(home.file(".local/state/kov"), name);
    EXPECT_EQ(read_file(backup), two_names);
    EXPECT_EQ(stat_of(home.file(".local/state/kov")).st_mode & 0777, 0700u);
    // With the book's bits for its owner at most, and named on the exit screen, where the
    // user does not look first.
    EXPECT_EQ(stat_of(backup).st_mode & 07777, 0600u);
    EXPECT_NE(without_blanks(out).find(without_blanks("The previous book is kept in " + backup + " (dated ")),
              std::string::npos)
        << out;

    // Where no copy can be kept at all, nothing is written and the user is told.
    write_file(name, two_names);
    out = kov_as(owner, owner, name, "{Del}{Esc}", {{"HOME", "/nonexistent"}});
    EXPECT_EQ(out.substr(0, 4), "125\n") << "the program waits for the user's answer";
    EXPECT_NE(out.find("The names could not be saved to file"), std::string::npos) << out;
    EXPECT_NE(out.find("keeping a copy of the old file first: Permission denied"), std::string::npos) << out;
    EXPECT_NE(out.find("The file is as it was; the names are still held here."), std::string::npos) << out;
    EXPECT_EQ(read_file(name), two_names);
}

// An output that is the book itself is refused, whatever name or link leads to it.
TEST(BookKept, APrintRunOntoTheBookIsRefusedAndTheBookKept) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    fs::create_symlink(name, dir.path / "l");
    fs::create_hard_link(name, dir.path / "h");
    struct print_case {
        std::string keys;  // up to the name typed at F3
        std::string name;
        int row;           // of the second message line
    };
    const print_case cases[] = {
        {"{F2}{F6}{F3}", name, 2},
        {"{F2}{F6}{F3}", dir.file("l"), 2},
        {"{F2}{F6}{F3}", dir.file("h"), 2},
        {"{F3}{F4}{F3}", name, 21},  // the marked-names run
    };
    for (const print_case& c : cases) {
        scripted_terminal term;
        term.add_keys(c.keys + c.name + "{Enter}x{Esc}");
        EXPECT_EQ(run_kov({name}, environment{}, term), 0);
        ASSERT_GE(term.waits.size(), 2u);
        const screen_snapshot& w = term.waits[term.waits.size() - 2];
        EXPECT_EQ(w.text(c.row - 1, 15, 45), " File or subdirectory with that name already ") << w.dump();
        EXPECT_EQ(w.text(c.row, 15, 45), " exists and cannot be overwritten.           ");
        EXPECT_EQ(w.text(c.row + 1, 15, 32), " It is the address book itself. ");
        EXPECT_EQ(read_file(name), two_names) << c.name;
    }
    // A printer set to the book's file is refused the same way.
    scripted_terminal term;
    term.add_keys("{F2}{F6}{F1}x{Esc}");
    EXPECT_EQ(run_kov({name}, environment{{"KOV_LPT1", dir.file("l")}}, term), 0);
    EXPECT_EQ(term.waits.at(term.waits.size() - 2).text(3, 15, 32), " It is the address book itself. ");
    EXPECT_EQ(read_file(name), two_names);
}

// p and f onto the book or its backup copy ring the bell and say why on the separator row,
// as for a printer that cannot be reached; the book and NAME~ stay as they were.
TEST(BookKept, QuickPrintAndFormFeedOntoTheBookOrItsBackupAreRefused) {
    temp_dir dir;
    const std::string name = dir.file("book.dat"), backup = name + "~";
    fs::create_symlink(name, dir.path / "l");
    fs::create_symlink(backup, dir.path / "lb");
    const std::string book = " It is the address book itself. ", copy = " It is the address book's backup copy. ";
    struct prn_case {
        std::string prn;
        std::string reason;
    };
    const prn_case cases[] = {
        {name, book},
        {dir.file("l"), book},
        {dir.file("h"), book},                        // a hard link, by its absolute path
        {dir.file("sub/../book.dat"), book},
        {backup, copy},
        {dir.file("lb"), copy},
        {dir.file("hb"), copy},
        {dir.file("sub/../book.dat~"), copy},
    };
    for (const prn_case& c : cases)
        for (const std::string keys : {"p", "f", "{Del}p", "{Del}f"}) {
            SCOPED_TRACE(c.prn + " " + keys);
            write_file(name, two_names);
            write_file(backup, "  0  48  96  31   4  14@");  // an older generation
            fs::remove(dir.path / "h");
            fs::remove(dir.path / "hb");
            fs::create_hard_link(name, dir.path / "h");
            fs::create_hard_link(backup, dir.path / "hb");
            fs::create_directories(dir.path / "sub");
            scripted_terminal term;
            term.add_keys(keys + "{Down}{Esc}");
            EXPECT_EQ(run_kov({name}, environment{{"KOV_PRN", c.prn}}, term), 0);
            const screen_snapshot& notice = term.waits.at(keys.size() > 1 ? 2 : 1);
            EXPECT_EQ(notice.bells, 1);
            EXPECT_EQ(notice.text(22, 1, int(c.reason.size())), c.reason) << notice.dump();
            if (keys.size() == 1) {
                EXPECT_EQ(read_file(name), two_names);
                EXPECT_EQ(read_file(backup), "  0  48  96  31   4  14@");
            } else {  // the deletion is saved, and NAME~ is the book from before the session
                EXPECT_EQ(read_file(name), after_del);
                EXPECT_EQ(read_file(backup), two_names);
            }
        }
    // A backup that is not there yet is not created by a print.
    write_file(name, two_names);
    fs::remove(backup);
    scripted_terminal term;
    term.add_keys("p{Esc}");
    EXPECT_EQ(run_kov({name}, environment{{"KOV_PRN", backup}}, term), 0);
    EXPECT_EQ(term.waits.at(1).text(22, 1, int(copy.size())), copy);
    EXPECT_FALSE(file_exists(backup));
}

// Every other output onto NAME~ is refused as one onto the book is.
TEST(BookKept, RunsAndExportsOntoTheBackupAreRefused) {
    temp_dir dir;
    working_directory in(dir.path);
    write_file("book.dat", two_names);
    write_file("book.dat~", "  0  48  96  31   4  14@");
    {
        scripted_terminal term;
        term.add_keys("{F2}{F6}{F3}book.dat~{Enter}x{Esc}");
        EXPECT_EQ(run_kov({"book.dat"}, environment{}, term), 0);
        EXPECT_EQ(term.waits.at(term.waits.size() - 2).text(3, 15, 39), " It is the address book's backup copy. ");
    }
    {
        scripted_terminal term;
        term.add_keys("{F2}{F6}{F2}x{Esc}");
        EXPECT_EQ(run_kov({"book.dat"}, environment{{"KOV_LPT2", dir.file("book.dat~")}}, term), 0);
        EXPECT_EQ(term.waits.at(term.waits.size() - 2).text(3, 15, 39), " It is the address book's backup copy. ");
    }
    {
        scripted_terminal term;
        term.add_keys("{F7},book.dat~{Enter}x{Esc}");
        EXPECT_EQ(run_kov({"book.dat"}, environment{}, term), 0);
        const screen_snapshot& w = term.waits.at(term.waits.size() - 2);
        EXPECT_EQ(w.text(14, 17, 33), "File cannot be opened for writing") << w.dump();
        EXPECT_EQ(w.text(15, 17, 37), "It is the address book's backup copy.");
        EXPECT_EQ(w.text(16, 17, 13), "Press any key");
    }
    {
        scripted_terminal term;
        term.add_keys("{F7},LPT1{Enter}x{Esc}");
        EXPECT_EQ(run_kov({"book.dat"}, environment{{"KOV_LPT1", "book.dat~"}}, term), 0);
        EXPECT_EQ(term.waits.at(term.waits.size() - 2).text(15, 17, 37), "It is the address book's backup copy.");
    }
    {
        // F8 where the book's backup copy is called KOVBASE.TXT.
        fs::rename("book.dat", "KOVBASE.TX");
        fs::rename("book.dat~", "KOVBASE.TX~");
        fs::create_symlink("KOVBASE.TX~", "KOVBASE.TXT");
        scripted_terminal term;
        term.add_keys("{F8}x{Esc}");
        EXPECT_EQ(run_kov({"KOVBASE.TX"}, environment{}, term), 0);
        const screen_snapshot& w = term.waits.at(term.waits.size() - 2);
        EXPECT_EQ(w.text(10, 17, 37), "It is the address book's backup copy.") << w.dump();
        EXPECT_EQ(read_file("KOVBASE.TX~"), "  0  48  96  31   4  14@");
        fs::rename("KOVBASE.TX", "book.dat");
        fs::rename("KOVBASE.TX~", "book.dat~");
    }
    EXPECT_EQ(read_file("book.dat"), two_names);
    EXPECT_EQ(read_file("book.dat~"), "  0  48  96  31   4  14@");
    // The copy in the state directory, for a book whose directory takes no new file.
    temp_dir home;
    const std::string state_copy = backup_name_in(home.file(".local/state/kov"), dir.file("book.dat"));
    fs::create_directories(home.file(".local/state/kov"));
    write_file(state_copy, two_names);
    scripted_terminal term;
    term.add_keys("p{Esc}");
    EXPECT_EQ(run_kov({"book.dat"}, environment{{"HOME", home.path.string()}, {"KOV_PRN", state_copy}}, term), 0);
    EXPECT_EQ(term.waits.at(1).text(22, 1, 39), " It is the address book's backup copy. ");
    EXPECT_EQ(read_file(state_copy), two_names);
}

TEST(BookKept, ExportsOntoTheBookAreRefusedAndTheBookKept) {
    temp_dir dir;
    working_directory in(dir.path);
    write_file("KOVBASE.TXT", two_names);
    {
        // F8 with the book called KOVBASE.TXT.
        scripted_terminal term;
        term.add_keys("{F8}x{Esc}");
        EXPECT_EQ(run_kov({"KOVBASE.TXT"}, environment{}, term), 0);
        const screen_snapshot& w = term.waits.at(term.waits.size() - 2);
        EXPECT_EQ(w.text(9, 17, 38), "File KOVBASE.TXT cannot be overwritten") << w.dump();
        EXPECT_EQ(w.text(10, 17, 30), "It is the address book itself.");
        EXPECT_EQ(w.text(11, 17, 13), "Press any key");
    }
    EXPECT_EQ(read_file("KOVBASE.TXT"), two_names);
    {
        // F7 onto the book, by another name for it.
        fs::create_symlink("KOVBASE.TXT", "book.dat");
        scripted_terminal term;
        term.add_keys("{F8}x{F7},book.dat{Enter}x{Esc}");
        EXPECT_EQ(run_kov({"KOVBASE.TXT"}, environment{}, term), 0);
        const screen_snapshot& w = term.waits.at(term.waits.size() - 2);
        EXPECT_EQ(w.text(14, 17, 33), "File cannot be opened for writing") << w.dump();
        EXPECT_EQ(w.text(15, 17, 30), "It is the address book itself.");
        EXPECT_EQ(w.text(16, 17, 13), "Press any key");
    }
    {
        // F7 to a printer that is set to the book's file.
        scripted_terminal term;
        term.add_keys("{F8}x{F7},lpt1{Enter}x{Esc}");
        EXPECT_EQ(run_kov({"KOVBASE.TXT"}, environment{{"KOV_LPT1", "book.dat"}}, term), 0);
        EXPECT_EQ(term.waits.at(term.waits.size() - 2).text(15, 17, 30), "It is the address book itself.");
    }
    EXPECT_EQ(read_file("KOVBASE.TXT"), two_names);
}

TEST(BookKept, AHangUpSaveKeepsTheBookAsItWasToo) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    write_file(name, two_names);
    scripted_terminal term;
    term.add_keys("{Del}{HUP}");
    EXPECT_EQ(run_kov({name}, environment{}, term), 0);
    EXPECT_EQ(read_file(name), after_del);
    EXPECT_EQ(read_file(name + "~"), two_names);
}

TEST(BookKept, ADamagedBookWithABackupSaysWhereTheBookAsItWasIs) {
    temp_dir dir;
    const std::string name = dir.file("b");
    // A rewrite in place killed before the file was cut to its new size: text after the last entry.
    write_file(name, after_del + "Ms. A. @Jon");
    write_file(name + "~", two_names);
    scripted_terminal term(25, 132, true);
    term.add_keys("{Esc}");
    EXPECT_EQ(run_kov({name}, environment{}, term), 0);
    EXPECT_EQ(term.final_screen.row_text(3), " The header gives a count of 1 but text follows entry 1.");
    EXPECT_EQ(term.final_screen.row_text(5), " The book as it was before its last save is in " +
                                                 kept_book_text(*newest_whole_backup(name, "")) + ".");
    EXPECT_EQ(read_file(name), after_del + "Ms. A. @Jon");
}

TEST(BookKept, ADamagedBookNamesTheNewestWholeCopyInTheStateDirectoryWithItsDate) {
    // A rewrite in place killed half way in a directory that takes no new file: the copy
    // made first is in the state directory, and an older generation is beside the book.
    temp_dir dir;
    const std::string name = dir.file("b");
    const std::string state = dir.file("state");
    write_file(name, after_del + "Ms. A. @Jon");
    write_file(name + "~", after_del);
    const struct timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (name + "~").c_str(), an_hour_ago, 0), 0);
    fs::create_directories(state + "/kov");
    const std::string copy = backup_name_in(state + "/kov", name);
    write_file(copy, two_names);
    // A killed copy's leftover there is removed by the start, another book's is not.
    const std::string leftover = temporary_prefix(copy) + std::to_string(dead_process_id()) + "-1";
    const std::string others = temporary_prefix(copy + "x") + std::to_string(dead_process_id()) + "-1";
    write_file(leftover, two_names);
    write_file(others, two_names);
    scripted_terminal term(25, 132, true);
    term.add_keys("{Esc}");
    EXPECT_EQ(run_kov({name}, environment{{"XDG_STATE_HOME", state}}, term), 0);
    const auto newest = newest_whole_backup(name, state + "/kov");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->path, copy);
    EXPECT_NE(words_of(final_text(term)).find("The book as it was before its last save is in " + kept_book_text(*newest) + "."),
              std::string::npos)
        << final_text(term);
    EXPECT_EQ(read_file(name), after_del + "Ms. A. @Jon");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(others));
    // The recovery step gives the book back.
    fs::copy_file(copy, name, fs::copy_options::overwrite_existing);
    EXPECT_EQ(read_file(name), two_names);
}

// The side file of UIDs and cards is guarded as the book is: no print, quick print or export
// goes onto it, by any name or link, and it stays as kov last saved it.
TEST(BookKept, EveryOutputOntoTheSideFileIsRefused) {
    temp_dir dir;
    working_directory in(dir.path);
    const std::string cards = "kov cards 1\n";  // whatever it holds stays as it is
    const std::string reason = "It is the address book's file of UIDs and cards.";
    const std::string side = dir.file("book.dat.cards");
    fs::create_directories(dir.path / "sub");
    fs::create_symlink("book.dat.cards", dir.path / "l");
    struct output_case {
        std::string keys;      // up to the name typed
        std::string name;      // typed, or the printer's setting
        const char* printer;   // the variable set to `name`, or nullptr when it is typed
        int row, column;       // where the reason stands
    };
    const output_case cases[] = {
        {"{F2}{F6}{F3}", "book.dat.cards", nullptr, 3, 16},
        {"{F2}{F6}{F3}", "l", nullptr, 3, 16},
        {"{F2}{F6}{F3}", "h", nullptr, 3, 16},
        {"{F2}{F6}{F3}", dir.file("sub/../book.dat.cards"), nullptr, 3, 16},
        {"{F2}{F6}{F1}", "l", "KOV_LPT1", 3, 16},
        {"{F7},", "book.dat.cards", nullptr, 15, 17},
        {"{F7},", "h", nullptr, 15, 17},
        {"{F7},LPT2{Enter}", "l", "KOV_LPT2", 15, 17},
        {"p", side, "KOV_PRN", 22, 2},
        {"f", "l", "KOV_PRN", 22, 2},
        {"{Del}p", "h", "KOV_PRN", 22, 2},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.keys + " " + c.name);
        write_file("book.dat", two_names);
        write_file(side, cards);
        fs::remove(dir.path / "h");
        fs::create_hard_link(side, dir.path / "h");
        scripted_terminal term;
        const bool quick = c.keys.back() == 'p' || c.keys.back() == 'f';
        term.add_keys(c.keys + (c.printer || quick ? "" : c.name + "{Enter}") + (quick ? "{Down}{Esc}" : "x{Esc}"));
        environment env;
        if (c.printer) env[c.printer] = c.name;
        EXPECT_EQ(run_kov({"book.dat"}, env, term), 0);
        const screen_snapshot& w = quick ? term.waits.at(c.keys.size() > 1 ? 2 : 1) : term.waits.at(term.waits.size() - 2);
        EXPECT_EQ(w.text(c.row, c.column, int(reason.size())), reason) << w.dump();
        if (c.keys.find("{Del}") == std::string::npos) {
            EXPECT_EQ(read_file(side), cards);
        }
        EXPECT_EQ(read_file("book.dat"), c.keys == "{Del}p" ? after_del : two_names);
    }
    // F8 where KOVBASE.TXT is a link of the user's own to the side file.
    write_file(side, cards);
    fs::create_symlink("book.dat.cards", "KOVBASE.TXT");
    scripted_terminal term;
    term.add_keys("{F8}x{Esc}");
    EXPECT_EQ(run_kov({"book.dat"}, environment{}, term), 0);
    const screen_snapshot& w = term.waits.at(term.waits.size() - 2);
    EXPECT_EQ(w.text(10, 17, int(reason.size())), reason) << w.dump();
    EXPECT_EQ(read_file(side), cards);
}
