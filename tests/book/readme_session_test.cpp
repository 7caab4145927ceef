// The first session of README.md, key for key, on an 80x25 scripted terminal: every file it
// promises is written, and the list screen pictured there is the one the program shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "book/startup.h"
#include "support/kov_test.h"

namespace {

namespace fs = std::filesystem;

const char* const first_session =
    "{Ins}"
    "Smith{Enter}Mr. J.{Enter}12 High Street{Enter}Newtown{Enter}{Enter}{Enter}"
    "NT1 2AB{Enter}01 234 567{Enter}Dear John{Enter}"
    "{Ins}"
    "Brown{Enter}Ms. A.{Enter}3 Mill Lane{Enter}Oldbury{Enter}{Enter}{Enter}"
    "OB4 5CD{Enter}09 876 543{Enter}Dear Anne{Enter}"
    "{Esc}"
    "{F2}{F1}{Enter}{F3}labels.txt{Enter}"
    "{F8}"
    "{F7},export.txt{Enter}"
    "{Esc}";

// The text between "<!-- list screen -->```text" and the closing fence of README.md.
std::string readme_picture() {
    fs::path readme = fs::path(__FILE__).parent_path() / ".." / ".." / "README.md";
    std::string text = read_file(readme.string());
    std::string start = "<!-- list screen -->\n```text\n";
    size_t from = text.find(start);
    if (from == std::string::npos) return "(no picture in " + readme.string() + ")";
    from += start.size();
    size_t to = text.find("```", from);
    return text.substr(from, to - from);
}

TEST(ReadmeFirstSession, WorksAsWrittenAndThePictureIsTheRealListScreen) {
    temp_dir dir;
    working_directory in(dir.path);
    scripted_terminal term(25, 80, true);
    term.add_keys(first_session);
    EXPECT_EQ(run_kov({"book.dat"}, {}, term), 0);
    EXPECT_EQ(term.keys_left(), 0u);

    // The list after the two additions: the first wait with both names on it.
    const screen_snapshot* list = nullptr;
    for (const screen_snapshot& w : term.waits)
        if (w.row_text(0) == "book.dat has 2 entries") {
            list = &w;
            break;
        }
    ASSERT_NE(list, nullptr) << "no list screen with two entries";
    EXPECT_EQ(readme_picture(), list->dump()) << "paste this screen into README.md:\n" << list->dump();

    EXPECT_EQ(read_file("labels.txt"),
              "Ms. A. Brown \r\n3 Mill Lane \r\nOldbury \r\n \r\nOB4 5CD \r\n\r\n\r\n\r\n\r\n"
              "Mr. J. Smith \r\n12 High Street \r\nNewtown \r\n \r\nNT1 2AB \r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(read_file("KOVBASE.TXT"),
              "~Ms. A. ~,~Brown ~,~3 Mill Lane ~,~Oldbury ~,~ ~,~ ~,~OB4 5CD ~,~09 876 543 ~,~Dear Anne ~\r\n"
              "~Mr. J. ~,~Smith ~,~12 High Street ~,~Newtown ~,~ ~,~ ~,~NT1 2AB ~,~01 234 567 ~,~Dear John ~\r\n");
    EXPECT_EQ(read_file("export.txt").substr(0, 31), "Ms. A.  ,Brown  ,3 Mill Lane  ,");
    EXPECT_EQ(read_file("book.dat"),
              "  2  48  96  31   4  14@"
              "Ms. A. @Brown @3 Mill Lane @Oldbury @ @ @09 876 543 @Dear Anne @OB4 5CD @"
              "Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @");
    EXPECT_EQ(term.final_screen.text(5, 10, 29), "   2  names on file  book.dat");
    EXPECT_EQ(term.final_screen.text(6, 10, 19), "   2  name(s) added");
}

}  // namespace
