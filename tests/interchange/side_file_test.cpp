// The side file through the commands and the session: a book whose side file did not follow
// its save is mended, a side file that cannot be saved ends the command with status 1, and
// a session's save leaves the cards' bodies on disk untouched.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "book/startup.h"
#include "interchange/commands.h"
#include "store/side_file.h"
#include "support/kov_test.h"

namespace {

command_result command(const std::vector<std::string>& args) { return *interchange_command(args, environment{}); }

std::string card(const std::string& uid, const std::string& last, const std::string& extra = "") {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last + ";Ann;;;\r\nEMAIL:" + uid +
           "@example.org\r\n" + extra + "END:VCARD\r\n";
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct pair_rig {
    temp_dir dir;
    const std::string book = dir.file("book.dat"), first = dir.file("first.vcf"), more = dir.file("more.vcf");
    pair_rig() {
        write_file(first, card("a-1", "Alpha"));
        write_file(more, card("b-2", "Beta") + card("c-3", "Gamma", "PHOTO;ENCODING=b:QUJD\r\n"));
        EXPECT_EQ(command({"--import", first, book}).status, 0);
    }
    // The side file as it is now, to be put back as a run ended before it was saved would leave it.
    struct kept {
        std::string index, bodies;
    };
    kept keep() const { return {read_file(side_file_name(book)), read_file(card_bodies_name(book))}; }
    void put_back(const kept& k) const {
        write_file(side_file_name(book), k.index);
        write_file(card_bodies_name(book), k.bodies);
    }
};

// An import whose book was saved but whose side file was not: the rerun adds nobody twice,
// and every card is back with its entry (its UID and e-mail in the export).
TEST(SideFileHeal, ARerunOfAnImportWhoseSideFileDidNotFollowAddsNobodyTwice) {
    pair_rig r;
    const pair_rig::kept before = r.keep();
    ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
    r.put_back(before);

    const command_result again = command({"--import", r.more, r.book});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out,
              "card 1 (Ann Beta): already in the book: its card is kept with the entry\n"
              "card 2 (Ann Gamma): already in the book: its card is kept with the entry\n"
              "0 added, 0 shortened, 0 left out, 2 matched to entries already in the book\n");
    const command_result out = command({"--export", "vcard", r.book});
    ASSERT_EQ(out.status, 0) << out.err;
    for (const char* uid : {"a-1", "b-2", "c-3"}) {
        EXPECT_EQ(count_of(out.out, std::string("UID:") + uid + "\r\n"), 1u) << uid << "\n" << out.out;
        EXPECT_EQ(count_of(out.out, std::string("EMAIL:") + uid + "@example.org"), 1u) << uid;
    }
    EXPECT_EQ(count_of(out.out, "BEGIN:VCARD"), 3u);
    EXPECT_EQ(count_of(out.out, "PHOTO;ENCODING=b:QUJD"), 1u);
    // A third run finds every card with its entry.
    EXPECT_EQ(command({"--import", r.more, r.book}).out, "0 added, 0 shortened, 0 left out\n");
}

// A run ended after the book and the cards' bodies, before the index: the cards are found
// beside the book, and the export carries them without a rerun.
TEST(SideFileHeal, CardsSavedBeforeAnIndexThatDidNotFollowAreFoundAgain) {
    pair_rig r;
    const pair_rig::kept before = r.keep();
    ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
    write_file(side_file_name(r.book), before.index);
    const command_result out = command({"--export", "vcard", r.book});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(count_of(out.out, "BEGIN:VCARD"), 3u);
    for (const char* uid : {"a-1", "b-2", "c-3"}) {
        EXPECT_EQ(count_of(out.out, std::string("UID:") + uid + "\r\n"), 1u) << uid << "\n" << out.out;
        EXPECT_EQ(count_of(out.out, std::string("EMAIL:") + uid + "@example.org"), 1u) << uid;
    }
    EXPECT_EQ(command({"--import", r.more, r.book}).out, "0 added, 0 shortened, 0 left out\n");
}

// The same when the side file was saved and the book was not: the rerun adds them once.
TEST(SideFileHeal, ARerunOfAnImportWhoseBookWasNotSavedAddsThemOnce) {
    pair_rig r;
    const std::string book_before = read_file(r.book);
    ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
    write_file(r.book, book_before);
    const command_result again = command({"--import", r.more, r.book});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "2 added, 0 shortened, 0 left out\n");
    const command_result out = command({"--export", "vcard", r.book});
    EXPECT_EQ(count_of(out.out, "BEGIN:VCARD"), 3u);
    for (const char* uid : {"a-1", "b-2", "c-3"}) EXPECT_EQ(count_of(out.out, std::string("EMAIL:") + uid), 1u) << uid;
}

// A side file that cannot be saved (a directory stands at its name) ends the import and the
// export with status 1 and says why; the book is saved all the same and the export goes out.
TEST(SideFileHeal, ASideFileThatCannotBeSavedEndsTheCommandWithStatusOne) {
    for (const bool bodies : {false, true}) {
        pair_rig r;
        const std::string name = bodies ? card_bodies_name(r.book) : side_file_name(r.book);
        std::remove(name.c_str());
        ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
        const command_result imported = command({"--import", r.more, r.book});
        EXPECT_EQ(imported.status, 1) << bodies;
        EXPECT_NE(imported.err.find(name + ": the UIDs and cards kept beside the book could not be saved (putting "
                                           "the new file in place: Is a directory); the next run matches the "
                                           "entries to them again\n"),
                  std::string::npos)
            << imported.err;
        EXPECT_NE(imported.out.find("2 added"), std::string::npos) << imported.out;
        // The export has no card to keep (the bodies file is gone), but an index to save.
        const command_result exported = command({"--export", "vcard", r.book});
        EXPECT_EQ(count_of(exported.out, "BEGIN:VCARD"), 3u);
        EXPECT_EQ(exported.status, bodies ? 0 : 1);
        EXPECT_EQ(exported.err.find("could not be saved") != std::string::npos, !bodies) << exported.err;
    }
}

// The session reads the index alone: its save rewrites the index and leaves the bodies file
// (the photos) as it was, and the cards still go out whole.
TEST(SideFileHeal, ASessionsSaveRewritesTheIndexAlone) {
    pair_rig r;
    ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
    struct stat bodies_before {}, bodies_after {};
    ASSERT_EQ(::stat(card_bodies_name(r.book).c_str(), &bodies_before), 0);
    const std::string bodies = read_file(card_bodies_name(r.book));
    const std::string index = read_file(side_file_name(r.book));
    scripted_terminal term;
    term.add_keys("{Del}{Esc}");  // Alpha, the first of the list, goes
    EXPECT_EQ(run_kov({r.book}, environment{}, term), 0);
    ASSERT_EQ(::stat(card_bodies_name(r.book).c_str(), &bodies_after), 0);
    EXPECT_EQ(bodies_after.st_ino, bodies_before.st_ino);
    EXPECT_EQ(read_file(card_bodies_name(r.book)), bodies);
    EXPECT_NE(read_file(side_file_name(r.book)), index);
    EXPECT_EQ(read_side_file(r.book).deleted, std::vector<std::string>{"a-1"});
    const command_result out = command({"--export", "vcard", r.book});
    EXPECT_EQ(count_of(out.out, "BEGIN:VCARD"), 2u);
    EXPECT_EQ(count_of(out.out, "PHOTO;ENCODING=b:QUJD"), 1u);
    EXPECT_EQ(count_of(out.out, "EMAIL:b-2@example.org"), 1u);
}

// A side file of the earlier format is written in today's at the session's save; when that
// cannot be done the last screen says so, and the book is saved all the same.
TEST(SideFileHeal, ASessionSaysWhenTheSideFileCouldNotBeSaved) {
    for (const bool blocked : {false, true}) {
        pair_rig r;
        ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
        const side_file before = read_side_file(r.book);
        ASSERT_EQ(before.records.size(), 3u);
        auto tagged = [](const std::string& tag, const std::string& value) {
            return tag + " " + std::to_string(value.size()) + "\n" + value + "\n";
        };
        std::string former = "kov cards 1\n";
        for (const side_record& a : before.records)
            former += tagged("uid", a.uid) + tagged("fields", a.fields) + tagged("card", a.card) +
                      tagged("card-fields", a.card_fields);
        write_file(side_file_name(r.book), former);
        std::remove(card_bodies_name(r.book).c_str());
        if (blocked) {
            ASSERT_EQ(::mkdir(card_bodies_name(r.book).c_str(), 0700), 0);
        }
        scripted_terminal term;
        term.add_keys("{Del}{Esc}");  // Alpha goes
        EXPECT_EQ(run_kov({r.book}, environment{}, term), 0);
        EXPECT_EQ(read_file(r.book).find("Alpha"), std::string::npos);
        std::string shown;
        for (int row = 0; row < 25; ++row) {
            const std::string text = term.final_screen.row_text(row);
            if (const size_t first = text.find_first_not_of(' '); first != std::string::npos)
                shown += text.substr(first) + " ";
        }
        const bool said = shown.find("The UIDs and cards kept beside the book could not be saved") != std::string::npos;
        EXPECT_EQ(said, blocked) << term.final_screen.dump();
        if (blocked) {
            EXPECT_NE(shown.find("putting the new file in place: Is a directory"), std::string::npos) << shown
                << term.final_screen.dump();
            continue;
        }
        EXPECT_EQ(read_file(side_file_name(r.book)).substr(0, 12), "kov cards 2\n");
        const side_file after = read_side_file(r.book);
        ASSERT_EQ(after.records.size(), 2u);
        EXPECT_EQ(after.find("c-3")->card, before.find("c-3")->card);
        EXPECT_EQ(after.deleted, std::vector<std::string>{"a-1"});
    }
}

// A session whose book could not be saved in its place and went to another file: the cards
// go with it, beside the new file.
TEST(SideFileHeal, ABookSavedToAnotherFileTakesItsCardsWithIt) {
    pair_rig r;
    ASSERT_EQ(command({"--import", r.more, r.book}).status, 0);
    const std::string other = r.dir.file("other.dat");
    scripted_terminal term;
    term.add_keys("{Del}{Esc}n" + other + "{Enter}");
    file_faults faults;
    faults.rename = {1, EIO};
    EXPECT_EQ(run_kov({r.book}, environment{}, term, faults), 0);
    ASSERT_TRUE(file_exists(card_bodies_name(other)));
    const command_result out = command({"--export", "vcard", other});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(count_of(out.out, "BEGIN:VCARD"), 2u) << out.out;
    EXPECT_EQ(count_of(out.out, "PHOTO;ENCODING=b:QUJD"), 1u) << out.out;
    for (const char* uid : {"b-2", "c-3"}) EXPECT_EQ(count_of(out.out, std::string("EMAIL:") + uid), 1u) << uid;
}

}  // namespace
