// The files kept for a book, from one list: every output onto one of them is refused by any
// name or link, and no save of one goes through a link onto another.
#include "store/book_files.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "os/file_replace.h"
#include "store/side_file.h"
#include "support/kov_test.h"

namespace fs = std::filesystem;

TEST(BookFiles, EveryOutputOntoAFileKeptForTheBookIsRefused) {
    temp_dir dir, state;
    const std::string book = dir.file("book.dat");
    write_file(book, "the book");
    write_file(book + "~", "the book as it was");
    write_file(book + ".cards", "index");
    fs::create_directories(dir.path / "sub");
    fs::create_symlink("book.dat", dir.path / "link");
    fs::create_symlink("book.dat.bodies", dir.path / "bodies-link");  // to a file not there yet
    ASSERT_EQ(::link(book.c_str(), dir.file("hard").c_str()), 0);
    const std::string state_copy = backup_name_in(state.path.string(), book);
    const struct {
        std::string output;
        const char* refused;  // nullptr: may be written
    } cases[] = {
        {book, output_is_the_book},
        {dir.file("sub/../book.dat"), output_is_the_book},
        {dir.file("link"), output_is_the_book},
        {dir.file("hard"), output_is_the_book},
        {book + "~", output_is_the_backup},
        {state_copy, output_is_the_backup},
        {book + ".cards", output_is_the_side_file},
        {book + ".bodies", output_is_the_side_file},
        {dir.file("bodies-link"), output_is_the_side_file},
        {dir.file("labels.pdf"), nullptr},
        {dir.file("book.dat.txt"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::optional<std::string> why = output_onto_book_files(c.output, book, state.path.string());
        if (c.refused) {
            EXPECT_EQ(why, std::optional<std::string>(c.refused));
        } else {
            EXPECT_FALSE(why) << *why;
        }
    }
    // The book by a link: its copies are those of the file it leads to, its side files those
    // of the link's name and of that file.
    EXPECT_EQ(output_onto_book_files(book + ".cards", dir.file("link"), ""), std::optional<std::string>(output_is_the_side_file));
    EXPECT_EQ(output_onto_book_files(dir.file("link.cards"), dir.file("link"), ""), std::optional<std::string>(output_is_the_side_file));
    EXPECT_EQ(output_onto_book_files(book + "~", dir.file("link"), ""), std::optional<std::string>(output_is_the_backup));
}

// A link at one side file onto the other is refused, as one onto the book is; the user's own
// link elsewhere is followed.
TEST(BookFiles, ASideFileIsNeverWrittenThroughALinkOntoTheOther) {
    temp_dir dir;
    const std::string book = dir.file("book.dat");
    write_file(book, "the book");
    write_file(book + ".bodies", "bodies");
    fs::create_symlink("book.dat.bodies", book + ".cards");
    side_file side;
    side.records = {{"kov-1", "f@", "", ""}};
    const os_result<void> written = write_side_file(book, side);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().step, link_onto_kept_file_refused);
    EXPECT_EQ(read_file(book + ".bodies"), "bodies");
    fs::remove(book + ".cards");
    fs::create_symlink("mine", book + ".cards");
    EXPECT_TRUE(write_side_file(book, side).ok());
    EXPECT_TRUE(fs::is_regular_file(dir.path / "mine"));
}
