// kov --sheets and --labels: the labels of each kind of file, the options, the PDF and its
// way to lp, and the preview.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/scripted_terminal.h"
#include "interchange/label_files.h"
#include "interchange/import.h"
#include "interchange/labels_command.h"
#include "os/book_file.h"
#include "os/icu_latin.h"
#include "samples.h"
#include "sheets/sheet_catalogue.h"
#include "store/data_file.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"
#include "support/sheet_program.h"

namespace {

// Looked up once, before main runs, and handed to the command by context_for. An empty string
// stands for a helper that was not built; the test that needs a real PDF then skips itself.
const std::string sheet_program = built_sheet_program();

// A label without lines gives the one word "(empty)", so a test that looks at [0] of it fails with
// a readable mismatch and does not index an empty vector.
std::vector<std::string> lines_of(const label_lines& l) { return l ? *l : std::vector<std::string>{"(empty)"}; }

TEST(LabelsOfFile, ABookGivesItsEntriesInTheirLetters) {
    temp_dir dir;
    address_store s;
    s.append_entry(make_entry("M\x81ller", "Mr. H."));  // ü in code page 437
    write_file(dir.file("book.dat"), format_address_file(s));
    std::string error;
    auto labels = labels_of_file(dir.file("book.dat"), error);
    ASSERT_TRUE(labels) << error << read_file(dir.file("book.dat"));
    ASSERT_EQ(labels->size(), 1u);
    // The entry is given last name first and in code page 437; the label turns the order round and
    // gives UTF-8. The blank at the end is part of the expected text.
    EXPECT_EQ(lines_of((*labels)[0])[0], "Mr. H. Müller ");
}

TEST(LabelsOfFile, ABookOpenInASessionIsRefusedAndLeftAlone) {
    temp_dir dir;
    address_store s;
    s.append_entry(make_entry("Smith", "J."));
    write_file(dir.file("book.dat"), format_address_file(s));
    // The book stays held as long as this stream is open, so the first labels_of_file must fail
    // and the one after fclose must succeed.
    os_result<opened_book> other = open_book(dir.file("book.dat"));  // as a full-screen session holds it
    ASSERT_TRUE(other.ok());
    std::string error;
    EXPECT_FALSE(labels_of_file(dir.file("book.dat"), error));
    std::fclose(other->stream);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    std::string again;
    EXPECT_TRUE(labels_of_file(dir.file("book.dat"), again)) << again;  // once the session has ended
}

TEST(LabelsOfFile, CardsKeepLettersTheTypeHoldsAndSpellTheOthersAsTheImport) {
    temp_dir dir;
    write_file(dir.file("people.vcf"), phone_vcard_3 +
                                           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xE5\xB1\xB1\xE7\x94\xB0;Taro;;;\r\n"
                                           "ADR:;;1 Main St;Osaka;;530-0001;\r\nEND:VCARD\r\n");
    std::string error;
    auto labels = labels_of_file(dir.file("people.vcf"), error);
    ASSERT_TRUE(labels) << error;
    ASSERT_EQ(labels->size(), 3u);
    auto first = lines_of((*labels)[0]);
    EXPECT_EQ(first[0], "Dr. Jan Łukasiewicz");  // Ł is no code page 437 letter, but the type has it
    EXPECT_EQ(first[1], "ul. Długa 5");
    // A label keeps the "@", which the import into a book drops: the same card becomes "DoeWork"
    // in readers_test.
    EXPECT_EQ(lines_of((*labels)[1])[0], "John Doe@Work");
    auto third = lines_of((*labels)[2]);
    // A name the type cannot show is written as the import writes it: in Latin letters with ICU.
    EXPECT_EQ(third[0], icu_available() ? "Taro Shantian" : "Taro");
    EXPECT_EQ(third[1], "1 Main St");
}

TEST(LabelsOfFile, CsvAndAVdirAndFilesThatCannotBeRead) {
    temp_dir dir;
    write_file(dir.file("c.csv"), "First Name,Last Name,Home Street,Home City,Home Postal Code\r\nAnn,Lee,1 Elm Rd,Leeds,LS1 1AA\r\n");
    std::string error;
    auto csv = labels_of_file(dir.file("c.csv"), error);
    ASSERT_TRUE(csv) << error;
    ASSERT_EQ(csv->size(), 1u);
    EXPECT_EQ(lines_of((*csv)[0])[0], "Ann Lee");

    std::filesystem::create_directory(dir.file("vdir"));
    // b.vcf is written first, yet the label of a.vcf must come first below: the order follows the
    // file names, not the order of writing.
    write_file(dir.file("vdir/b.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Bee;Bo;;;\r\nFN:Bo Bee\r\nEND:VCARD\r\n");
    write_file(dir.file("vdir/a.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ant;Al;;;\r\nFN:Al Ant\r\nEND:VCARD\r\n");
    write_file(dir.file("vdir/notes.txt"), "not a card");
    auto vdir = labels_of_file(dir.file("vdir"), error);
    ASSERT_TRUE(vdir) << error;
    // Two labels from three files: notes.txt is passed over and does not make the folder fail.
    ASSERT_EQ(vdir->size(), 2u);
    EXPECT_EQ(lines_of((*vdir)[0])[0], "Al Ant");

    EXPECT_FALSE(labels_of_file(dir.file("missing.vcf"), error));
    EXPECT_EQ(error, "cannot read " + dir.file("missing.vcf") + ": No such file or directory");
    write_file(dir.file("bad.dat"), "  1  48  96  31   4  14@only one field@");
    EXPECT_FALSE(labels_of_file(dir.file("bad.dat"), error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// A label has room of its own: a contact's lines are not cut to the book's field lengths.
TEST(LabelsOfFile, AContactsLinesComeWholeNotCutToTheBooksFields) {
    temp_dir dir;
    write_file(dir.file("long.csv"),
               "First Name,Last Name,Home Street,Home City,Home State,Home Postal Code,Home Country\r\n"
               "Maximiliane-Theresia,Oberhuber-Wittelsbacher,Leopoldstraße 123 Hinterhaus,München,Bayern,80331,Deutschland\r\n"
               "Ann,Lee,The Old Rectory,Little Snoring,Norfolk,NR21 0AB,United Kingdom\r\n");
    std::string error;
    auto labels = labels_of_file(dir.file("long.csv"), error);
    ASSERT_TRUE(labels) << error;
    ASSERT_EQ(labels->size(), 2u);
    EXPECT_EQ(lines_of((*labels)[0]),
              (std::vector<std::string>{"Maximiliane-Theresia Oberhuber-Wittelsbacher", "Leopoldstraße 123 Hinterhaus",
                                        "München", "Bayern", "Deutschland  80331"}));
    EXPECT_EQ(lines_of((*labels)[1])[4], "United Kingdom  NR21 0AB");
    // More lines than four: the rest joined on the fourth, whole.
    write_file(dir.file("long.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\n"
                                     "ADR:;Flat 2;1 Pennsylvania Avenue NW;Washington;District of Columbia;20500-0003;United States of America\r\n"
                                     "END:VCARD\r\n");
    auto card = labels_of_file(dir.file("long.vcf"), error);
    ASSERT_TRUE(card) << error;
    ASSERT_EQ(card->size(), 1u);
    EXPECT_EQ(lines_of((*card)[0])[4], "District of Columbia, United States of America  20500-0003") << lines_of((*card)[0])[3];
}

// Gives each caller a context of its own, so a test can clear the helper or set a terminal without
// changing another test. open_terminal is left unset here; the preview tests put in theirs.
labels_context context_for(const environment& env = {}) {
    labels_context c;
    c.env = env;
    c.sheet_program = sheet_program;
    c.template_folders = default_template_folders();
    return c;
}

// Four people; the filter, the categories and the order by postal code pick exactly these.
std::string chosen_cards() {
    auto card = [](const std::string& last, const std::string& town, const std::string& code, const std::string& categories) {
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";Ann;;;\r\nFN:Ann " + last + "\r\nADR;TYPE=HOME:;;1 Leeds Road;" +
               town + ";;" + code + ";\r\n" + categories + "END:VCARD\r\n";
    };
    return card("Ash", "Leeds", "LS2 7AA", "CATEGORIES:Christmas,Family\r\n") +
           card("Birch", "York", "YO1 7HH", "item1.CATEGORIES:Work\r\n") +
           card("Cedar", "Leeds", "LS1 1AA", "CATEGORIES:christmas\r\n") +
           card("Deal", "leeds", "AB1 1AA", "CATEGORIES:Chris\\,tmas\r\n");
}

std::vector<std::string> first_lines(const std::vector<label_lines>& labels) {
    std::vector<std::string> out;
    for (const label_lines& l : labels) out.push_back(lines_of(l)[0]);
    return out;
}

TEST(LabelsOfFile, TheFilterTheCategoryAndTheOrderByPostalCode) {
    temp_dir dir;
    write_file(dir.file("people.vcf"), chosen_cards());
    std::filesystem::create_directory(dir.file("vdir"));
    int n = 0;
    for (const std::string& c : {chosen_cards()}) {
        size_t at = 0;
        for (size_t end; (end = c.find("END:VCARD\r\n", at)) != std::string::npos; at = end + 11)
            write_file(dir.file("vdir/" + std::to_string(++n) + ".vcf"), c.substr(at, end + 11 - at));
    }
    struct {
        label_choice choice;
        std::vector<std::string> names;
    } cases[] = {
        {{}, {"Ann Ash", "Ann Birch", "Ann Cedar", "Ann Deal"}},
        // The filter: exact case, in the town (the label's third line) or the postal code; the
        // street ("1 Leeds Road", the second line) is not searched.
        {{"Leeds", "", false}, {"Ann Ash", "Ann Cedar"}},
        {{"LS", "", false}, {"Ann Ash", "Ann Cedar"}},
        {{"leeds", "", false}, {"Ann Deal"}},
        // A category in any case, a whole one of the card's list ("Chris,tmas" is one).
        {{"", "Christmas", false}, {"Ann Ash", "Ann Cedar"}},
        {{"", "work", false}, {"Ann Birch"}},
        {{"Leeds", "Family", false}, {"Ann Ash"}},
        {{"", "", true}, {"Ann Deal", "Ann Cedar", "Ann Ash", "Ann Birch"}},
        {{"", "Christmas", true}, {"Ann Cedar", "Ann Ash"}},
    };
    for (const char* file : {"people.vcf", "vdir"}) {
        for (const auto& c : cases) {
            std::string error;
            auto labels = labels_of_file(dir.file(file), error, nullptr, c.choice);
            ASSERT_TRUE(labels) << error;
            EXPECT_EQ(first_lines(*labels), c.names) << file << " " << c.choice.filter << "/" << c.choice.category;
        }
    }
    // A book's entries have their categories through the cards kept beside it by the import.
    ASSERT_EQ(run_import(dir.file("people.vcf"), dir.file("book.dat"), {}).status, 0);
    std::string error;
    auto christmas = labels_of_file(dir.file("book.dat"), error, nullptr, {"", "Christmas", false});
    ASSERT_TRUE(christmas) << error;
    EXPECT_EQ(first_lines(*christmas), (std::vector<std::string>{"Ann Ash ", "Ann Cedar "}));
    auto by_code = labels_of_file(dir.file("book.dat"), error, nullptr, {"Leeds ", "", true});
    ASSERT_TRUE(by_code) << error;
    EXPECT_EQ(first_lines(*by_code), (std::vector<std::string>{"Ann Cedar ", "Ann Ash "}));
    // In a book the filter searches the fields as stored, as F2's does: a blank that ends a
    // field is found, and a text across the county and the postal code on the label is not.
    address_store shire;
    shire.append_entry(make_entry("Oak", "Al", "1 Shire Lane", "Town", "", "Shire", "P1"));
    shire.append_entry(make_entry("Elm", "Bo", "2 Road", "Shireton", "", "", "P2"));
    write_file(dir.file("shire.dat"), format_address_file(shire));
    for (const auto& [filter, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Shire ", {"Al Oak "}}, {"Shire", {"Al Oak ", "Bo Elm "}}, {"Shire  P1", {}}, {"P2 ", {"Bo Elm "}}}) {
        auto some = labels_of_file(dir.file("shire.dat"), error, nullptr, {filter, "", false});
        ASSERT_TRUE(some) << error;
        EXPECT_EQ(first_lines(*some), names) << filter;
    }
    // Nobody chosen is said so.
    auto r = labels_command({"--labels", "L7160", "--category", "Nobody", "-o", dir.file("x.pdf"), dir.file("people.vcf")},
                            context_for());
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->err, "kov: " + dir.file("people.vcf") + " holds nobody that --category \"Nobody\" chooses\n");
    EXPECT_FALSE(file_exists(dir.file("x.pdf")));
}


TEST(LabelsCommand, WrongArgumentsAndSheetsThatCannotBeUsed) {
    temp_dir dir;
    write_file(dir.file("a.vcf"), phone_vcard_3);
    const std::string f = dir.file("a.vcf");
    struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--labels"}, 2, "kov: a SHEET and a FILE are needed\n"},
        {{"--labels", "L7160"}, 2, "kov: a SHEET and a FILE are needed\n"},
        {{"--labels", "L7160", f, "--copies", "0"}, 2, "kov: --copies takes a number from 1 to 999\n"},
        {{"--labels", "L7160", f, "--start"}, 2, "kov: --start needs a value\n"},
        {{"--labels", "L7160", f, "--start", "2,x"}, 2, "kov: --start takes ROW,COLUMN counted from 1\n"},
        {{"--labels", "L7160", f, "--offset", "80"}, 2, "kov: --offset takes X,Y in millimetres, each from -50 to 50\n"},
        {{"--labels", "L7160", f, "--wide"}, 2, "kov: unknown option --wide\n"},
        {{"--labels", "L7160", f, "--align", "middle"}, 2, "kov: --align takes top-left or centre\n"},
        {{"--labels", "L7160", f, "--order", "name"}, 2, "kov: --order takes list or postal\n"},
        {{"--labels", "L7160", "--repeat", "Ann|1 Elm Rd", f}, 2, "kov: --repeat takes the place of FILE: a SHEET alone is needed\n"},
        {{"--labels", "L7160", "--from", "Ann", f}, 2, "kov: --from is for envelopes: --repeat fills a sheet with one address\n"},
        {{"--envelopes", "DL", "--repeat", "Ann", f}, 2, "kov: --repeat is for label sheets: --from gives an envelope's sender\n"},
        {{"--envelopes", "DL"}, 2, "kov: a SIZE and a FILE are needed\n"},
        {{"--envelopes", "DL", "--start", "2", f}, 2, "kov: --start is for label sheets: an envelope is one a page\n"},
        {{"--envelopes", "C4", f}, 1, "kov: no envelope is called C4 (the sizes are DL, C5, C6, C6/5, 10, Monarch)\n"},
        {{"--labels", "L7160", "--repeat", f}, 1, "kov: --repeat takes one address: " + f + " holds 2 people\n"},
        {{"--labels", "L7160", "--repeat", " | "}, 1, "kov: --repeat gives no address\n"},
        {{"--labels", "L7160", f, "--filter", ""}, 2, "kov: --filter needs a text\n"},
        {{"--labels", "L7160", f, "-o", "x.pdf", "-d", "q"}, 2, "kov: -o and -d exclude each other\n"},
        {{"--labels", "X9999", f}, 1, "kov: no sheet is called X9999 (kov --sheets lists them)\n"},
        {{"--labels", "L7160", f, "--start", "22"}, 1, "kov: L7160 has 21 labels: there is no label 22\n"},
        {{"--labels", "L7160", f, "--start", "8,1"}, 1,
         "kov: L7160 has 7 rows of 3 labels: there is no label at row 8, column 1\n"},
        {{"--sheets", "x"}, 2, "kov: --sheets takes no arguments\n"},
    };
    for (const auto& c : cases) {
        auto r = labels_command(c.args, context_for());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.message;
        EXPECT_EQ(r->err.substr(0, r->err.find('\n') + 1), c.message);
    }
    EXPECT_FALSE(labels_command({"--import", "a", "b"}, context_for()));
    auto listing = labels_command({"--sheets"}, context_for());
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->status, 0);
    EXPECT_NE(listing->out.find("L7651 "), std::string::npos);
    // Without the helper program the sheet cannot be drawn, and the message says what to do.
    labels_context none = context_for();
    none.sheet_program.clear();
    auto r = labels_command({"--labels", "L7160", "-o", dir.file("x.pdf"), f}, none);
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->err, "kov: label sheets need the program kov-sheet, which was not built (apt-get install "
                      "libcairo2-dev, then build kov again)\n");
    EXPECT_FALSE(file_exists(dir.file("x.pdf")));
}

TEST(LabelsCommand, WritesThePdfOrHandsItToLpAtTheSheetsPaper) {
    if (sheet_program.empty()) GTEST_SKIP() << "kov-sheet is not built (libcairo2-dev)";
    temp_dir dir;
    write_file(dir.file("a.vcf"), phone_vcard_3);
    auto r = labels_command({"--labels", "5160", "--start", "2,3", "-o", dir.file("a.pdf"), dir.file("a.vcf")}, context_for());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(r->err + r->done, "kov: 2 labels on 1 sheet; written to " + dir.file("a.pdf") + "\n");
    EXPECT_EQ(read_file(dir.file("a.pdf")).substr(0, 5), "%PDF-");

    fake_cups cups;
    environment env = cups.env();
    auto sent = labels_command({"--labels", "L7163", "-d", "labels", dir.file("a.vcf")}, context_for(env));
    EXPECT_EQ(sent->status, 0) << sent->err;
    ASSERT_EQ(cups.calls(), 1);
    EXPECT_EQ(cups.job(1).substr(0, 5), "%PDF-");
    const std::vector<std::string> args = cups.args(1);
    auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
    EXPECT_TRUE(has("labels"));
    EXPECT_TRUE(has("PageSize=A4"));
    EXPECT_TRUE(has("print-scaling=none"));

    fake_cups refusing("PageSize/Page Size: *A4", 1);
    auto refused = labels_command({"--labels", "L7163", dir.file("a.vcf")}, context_for(refusing.env()));
    EXPECT_EQ(refused->status, 1);
    EXPECT_EQ(refused->err, "kov: lp did not take the labels: lp: The printer or class does not exist.\n");
}

// A template of the user's own, as gLabels' designer saves it, is listed and prints; one that
// runs past its paper, or puts text where most printers cannot print, is warned of.
TEST(LabelsCommand, TheUsersOwnTemplatesAndTheWarningsOfASheet) {
    temp_dir dir;
    std::filesystem::create_directories(dir.file("home/.config/libglabels/templates"));
    write_file(dir.file("home/.config/libglabels/templates/Own_4620.template"),
               "<?xml version=\"1.0\"?>\n<Glabels-templates xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
               "  <Template brand=\"Own\" part=\"4620\" size=\"A4\" description=\"Mailing Labels\">\n"
               "    <Label-rectangle id=\"0\" width=\"298\" height=\"105\" round=\"0\">\n"
               "      <Layout nx=\"2\" ny=\"8\" x0=\"0\" y0=\"0\" dx=\"298\" dy=\"105\"/>\n"
               "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n");
    write_file(dir.file("a.vcf"), phone_vcard_3);
    labels_context c = context_for();
    c.template_folders = default_template_folders({{"HOME", dir.file("home")}});
    auto listing = labels_command({"--sheets"}, c);
    ASSERT_TRUE(listing);
    const std::string warnings = "    warning: runs past the paper's right (0.26 mm) edge\n"
                                 "    warning: puts text within 3 mm of the paper's left (2.00 mm), top (2.00 mm) and bottom "
                                 "(2.67 mm) edges, where most printers cannot print\n";
    EXPECT_NE(listing->out.find("Own 4620 "), std::string::npos) << listing->out;
    EXPECT_NE(listing->out.find("Mailing Labels\n" + warnings), std::string::npos) << listing->out;
    if (sheet_program.empty()) GTEST_SKIP() << "kov-sheet is not built (libcairo2-dev)";
    auto r = labels_command({"--labels", "Own 4620", "-o", dir.file("a.pdf"), dir.file("a.vcf")}, c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(r->err.substr(0, r->err.find("kov: 2 labels")),
              "kov: warning: Own 4620 runs past the paper's right (0.26 mm) edge\n"
              "kov: warning: Own 4620 puts text within 3 mm of the paper's left (2.00 mm), top (2.00 mm) and bottom (2.67 mm) "
              "edges, where most printers cannot print\n");
}

// A terminal for the preview, kept by the test to read its screens.
struct preview_rig {
    explicit preview_rig(std::string keys, int rows = 25, int columns = 80) : rows_(rows), columns_(columns), keys_(std::move(keys)) {}
    labels_context context() {
        labels_context c = context_for();
        // The lambda keeps a pointer to this rig, so the rig must outlive the command that runs
        // with the context.
        c.open_terminal = [this](std::string&) {
            auto t = std::make_unique<scripted_terminal>(rows_, columns_);
            t->add_keys(keys_);
            // Taken before the move, after which t is null. The command owns the terminal, so term
            // must not be used once the command has returned.
            term = t.get();
            return std::unique_ptr<terminal>(std::move(t));
        };
        return c;
    }
    scripted_terminal* term = nullptr;  // lives while the command runs; its screens are copied
    int rows_, columns_;
    std::string keys_;
};

// The test's own scripted terminal lent to the command, so that its screens stay to be read.
std::unique_ptr<terminal> borrowed_terminal(scripted_terminal& term) {
    struct borrowed : terminal {
        explicit borrowed(scripted_terminal& t) : t_(t) {}
        int rows() const override { return t_.rows(); }
        int columns() const override { return t_.columns(); }
        bool has_colour() const override { return true; }
        key_event next_key(const screen_image& s) override { return t_.next_key(s); }
        void show(const screen_image& s) override { t_.show(s); }
        void bell() override {}
        scripted_terminal& t_;
    };
    return std::make_unique<borrowed>(term);
}

TEST(LabelsPreview, ShowsTheWholeSheetAndEscPrintsNothing) {
    temp_dir dir;
    std::string cards;
    // Thirty labels from label 3 of a 21-label sheet: 19 fit on the first sheet and 11 go to a
    // second, so paging has somewhere to go.
    for (int i = 0; i < 30; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + std::to_string(i) + ";Ann;;;\r\nADR:;;" + std::to_string(i) +
                 " Long Road;Town;;AB1;\r\nEND:VCARD\r\n";
    write_file(dir.file("a.vcf"), cards);
    std::vector<screen_snapshot> screens;
    // The second PgDn is pressed on the last of the two sheets, where there is no further one to
    // show.
    preview_rig rig("{PgDn}{PgDn}{PgUp}{Esc}");
    labels_context c = rig.context();
    auto open = c.open_terminal;
    // Calls the copy in open: calling c.open_terminal here would be the lambda calling itself
    // without end.
    c.open_terminal = [&](std::string& why) { return open(why); };
    auto r = labels_command({"--labels", "L7160", "--start", "3", "--preview", "-o", dir.file("a.pdf"), dir.file("a.vcf")}, c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->err, "kov: nothing printed\n");
    EXPECT_FALSE(file_exists(dir.file("a.pdf")));
}

TEST(LabelsPreview, DrawsPaperBoxesAndTheStartLabel) {
    temp_dir dir;
    write_file(dir.file("a.vcf"), phone_vcard_3);
    scripted_terminal term(25, 80);
    term.add_keys("{PgDn}{Enter}");
    labels_context c = context_for();
    c.sheet_program.clear();  // Enter then asks for the helper: the message shows it was asked to print
    c.open_terminal = [&](std::string&) { return borrowed_terminal(term); };
    auto r = labels_command({"--labels", "L7160", "--start", "2", "--preview", dir.file("a.vcf")}, c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 1);
    EXPECT_NE(r->err.find("need the program kov-sheet"), std::string::npos);
    ASSERT_GE(term.waits.size(), 1u);
    const screen_snapshot& s = term.waits[0];
    // The paper's outline fills the screen above the footer.
    EXPECT_EQ(s.char_at(0, 0), 218);
    EXPECT_EQ(s.char_at(0, 79), 191);
    EXPECT_EQ(s.char_at(23, 0), 192);
    EXPECT_EQ(s.char_at(23, 79), 217);
    // Label 2 (the start label, row 1, column 2) holds the first letters of the first name;
    // label 3 the second.
    const std::string row2 = s.row_text(2);
    EXPECT_NE(row2.find("Dr. Jan Lukasiewicz"), std::string::npos) << s.dump();
    EXPECT_NE(row2.find("John Doe"), std::string::npos) << s.dump();
    EXPECT_EQ(s.attr(2, 28) & 0xF0, 0x10) << s.dump();  // the start label stands out
    // Label 1, used before: its box is shown with dots, as the boxes left empty are.
    EXPECT_EQ(row2.substr(3, 10), std::string(10, char(0xFA))) << s.dump();
    EXPECT_EQ(s.row_text(24), " L7160  sheet 1 of 1  PgUp PgDn  Enter prints  Esc leaves  2 labels on 1 sheet") << s.dump();
}

// The preview of envelopes shows each envelope as it is read: the recipient's block in the
// window's place, the sender's at the top left, one envelope a page.
TEST(LabelsPreview, EnvelopesAsTheyAreRead) {
    temp_dir dir;
    write_file(dir.file("a.vcf"), phone_vcard_3);
    scripted_terminal term(25, 80);
    term.add_keys("{PgDn}{Esc}");
    labels_context c = context_for();
    c.open_terminal = [&](std::string&) { return borrowed_terminal(term); };
    auto r = labels_command({"--envelopes", "DL", "--from", "Kim Sender|9 Home Row", "--preview", dir.file("a.vcf")}, c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->err, "kov: nothing printed\n");
    ASSERT_GE(term.waits.size(), 2u);
    const screen_snapshot& s = term.waits[0];
    EXPECT_EQ(s.row_text(24), " DL  envelope 1 of 2  PgUp PgDn  Enter prints  Esc leaves  2 envelopes") << s.dump();
    // DL is 220 x 110 mm on 78 x 22 cells: the sender's box from 10 mm (column 4) and 8 mm down
    // (row 2); the window's from 20 mm (column 8) and 50 mm down (row 11); the text inside each.
    EXPECT_EQ(s.row_text(3).find("Kim Sender"), 5u) << s.dump();
    EXPECT_EQ(s.row_text(12).find("Dr. Jan"), 9u) << s.dump();
    EXPECT_EQ(term.waits[1].row_text(12).find("John Doe"), 9u) << term.waits[1].dump();
}

}  // namespace
