#include "os/made_name.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_replace.h"
#include "os/output_file.h"
#include "support/kov_test.h"
#include "support/second_user.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t other = 64997;  // a user with no passwd entry
constexpr gid_t other_group = 64996;

// Writes `bytes` at `path` as open_made_name opens it, replacing what was there: "" when
// written, else the failure's reason.
std::string write_made(const std::string& path, const std::string& bytes) {
    os_result<unique_fd> fd = open_made_name(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!fd) return fd.failure().reason();
    return write_all(fd->get(), bytes).ok() ? "" : "write failed";
}

// Plants a symbolic link as the other user; false when that failed.
bool plant_link_as_other(const std::string& target, const std::string& link) {
    child_result child = run_as_user(other, other_group, {}, [&] {
        return ::symlink(target.c_str(), link.c_str()) == 0 ? std::string("planted") : std::string("failed");
    });
    return child.output == "planted";
}

TEST(MadeName, PlainNamesAreCreatedReplacedAndTheirFailuresSaid) {
    temp_dir dir;
    const std::string name = dir.file("KOVBASE.TXT");
    EXPECT_EQ(write_made(name, "first"), "");
    EXPECT_EQ(write_made(name, "2nd"), "");
    EXPECT_EQ(read_file(name), "2nd");
    EXPECT_EQ(write_made(dir.file("missing/KOVBASE.TXT"), "x"), "opening: No such file or directory");
    EXPECT_EQ(write_made(dir.path.string(), "x"), "opening: Is a directory");
    EXPECT_TRUE(may_follow_final_link(name));
    EXPECT_TRUE(may_follow_final_link(dir.file("missing")));
}

TEST(MadeName, TheUsersOwnLinkIsFollowed) {
    temp_dir dir;
    const std::string target = dir.file("elsewhere.txt"), link = dir.file("KOVBASE.TXT");
    write_file(target, "old contents");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(may_follow_final_link(link));
    EXPECT_EQ(write_made(link, "new"), "");
    EXPECT_EQ(read_file(target), "new");
    EXPECT_TRUE(fs::is_symlink(link));
}

// A shared directory such as /tmp: sticky and writable for everyone, owned by this user.
class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_be_another_user()) GTEST_SKIP() << "needs root to act as another user";
        ASSERT_EQ(::chmod(dir.path.c_str(), 01777), 0);
    }
    temp_dir dir;
};

TEST_F(SharedDirectory, ALinkAnotherUserPlantedIsLeftAloneAndItsTargetUnchanged) {
    const std::string victim = dir.file("victim"), link = dir.file("KOVBASE.TXT");
    write_file(victim, "precious");
    ASSERT_TRUE(plant_link_as_other(victim, link));
    EXPECT_FALSE(may_follow_final_link(link));
    EXPECT_EQ(write_made(link, "export"), foreign_link_refused);
    // A dangling link would have the file created where it points.
    const std::string dangling = dir.file("dangling");
    ASSERT_TRUE(plant_link_as_other(dir.file("created-by-kov"), dangling));
    EXPECT_EQ(write_made(dangling, "export"), foreign_link_refused);
    EXPECT_FALSE(file_exists(dir.file("created-by-kov")));

    auto refused = output_file::open(link, output_file::mode::replace, output_file::name_from::program);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().reason(), foreign_link_refused);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(link)) << "the link is left where it is";

    // A name the user typed is theirs to choose: it is followed as before.
    auto typed = output_file::open(link, output_file::mode::replace);
    ASSERT_TRUE(typed);
    (*typed)->write("typed");
    EXPECT_TRUE((*typed)->close().ok());
    EXPECT_EQ(read_file(victim), "typed");
}

TEST_F(SharedDirectory, AReplacementAtAMadeNameLeavesAPlantedLinkAlone) {
    const std::string victim = dir.file("victim"), link = dir.file("book.dat.cards");
    write_file(victim, "precious");
    ASSERT_TRUE(plant_link_as_other(victim, link));
    replace_options made;
    made.made_name = true;
    os_result<void> refused = replace_file(link, "cards", nullptr, made);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().reason(), foreign_link_refused);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(link));

    // The same link at a name the user chose (the book itself) is followed as before.
    EXPECT_TRUE(replace_file(link, "typed").ok());
    EXPECT_EQ(read_file(victim), "typed");
}

TEST_F(SharedDirectory, TheDirectoryOwnersLinkIsFollowed) {
    // The other user owns the directory and the link in it: theirs to point anywhere.
    ASSERT_EQ(::chown(dir.path.c_str(), other, other_group), 0);
    const std::string target = dir.file("target"), link = dir.file("KOVBASE.TXT");
    write_file(target, "old");
    ASSERT_TRUE(plant_link_as_other(target, link));
    EXPECT_TRUE(may_follow_final_link(link));
    EXPECT_EQ(write_made(link, "new"), "");
    EXPECT_EQ(read_file(target), "new");
}

TEST_F(SharedDirectory, AReadOnlyTargetIsNotEmptied) {
    const std::string target = dir.file("kept"), link = dir.file("KOVBASE.TXT");
    write_file(target, "kept");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    auto refused = output_file::open(link, output_file::mode::replace, output_file::name_from::program);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().reason(), "opening: Permission denied");
    EXPECT_EQ(read_file(target), "kept");
}

}  // namespace
