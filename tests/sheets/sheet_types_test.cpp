// The sheet table, gLabels' template files and finding a sheet by its code.
#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

#include "os/folder_files.h"
#include "sheets/glabels_templates.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_layout.h"
#include "support/kov_test.h"

namespace {

// Each built-in row as the installed template files describe the same product.
TEST(SheetTable, BuiltInRowsMatchGlabelsTemplates) {
    // Reads whatever template files this machine has, so the comparison below depends on what is
    // installed. With no folder read the test is skipped; going on would make nearly every lookup
    // fail and blame the table for it.
    sheet_catalogue c = load_sheet_catalogue(default_template_folders());
    if (c.folders_read.empty()) GTEST_SKIP() << "gLabels' template files are not installed (glabels-data)";
    int compared = 0;
    for (const sheet_type& s : built_in_sheets()) {
        // The brand in front makes the lookup land on the template's sheet. The bare code would
        // find the built-in row itself, and the row would be compared with itself.
        const sheet_choice t = find_sheet(c, "Avery " + s.code);
        if (!t.sheet) {
            // L7159 and L7173 are not in glabels-data: they are checked against their own sums.
            EXPECT_TRUE(s.code == "L7159" || s.code == "L7173") << s.code << ": " << t.error;
            // With no template to compare with, the row has to be symmetrical: the left margin
            // counted twice, the pitches between columns and one label's width add up to the
            // paper's width within 0.1 mm. The next check does the same from top to bottom.
            EXPECT_NEAR(s.left * 2 + (s.columns - 1) * s.column_pitch + s.label_width, s.paper_width, 0.1) << s.code;
            EXPECT_NEAR(s.top * 2 + (s.rows - 1) * s.row_pitch + s.label_height, s.paper_height, 0.1) << s.code;
            continue;
        }
        const sheet_type& g = *t.sheet;
        SCOPED_TRACE(s.code);
        EXPECT_EQ(s.paper, g.paper);
        EXPECT_EQ(s.columns, g.columns);
        EXPECT_EQ(s.rows, g.rows);
        // Only the first pair spells out its type; the braces after it take theirs from it, so it
        // must stay first or keep its std::pair.
        for (auto [ours, theirs] : {std::pair{s.label_width, g.label_width}, {s.label_height, g.label_height}, {s.left, g.left},
                                    {s.top, g.top}, {s.column_pitch, g.column_pitch}, {s.row_pitch, g.row_pitch},
                                    {s.paper_width, g.paper_width}, {s.paper_height, g.paper_height}})
            EXPECT_NEAR(ours, theirs, 0.05);
        ++compared;
    }
    // Keeps the test from passing when few rows or none were compared. A row added to the table
    // and found in the templates raises this number.
    EXPECT_EQ(compared, 13);
}

TEST(SheetTable, EveryBuiltInSheetLiesOnItsPaper) {
    for (const sheet_type& s : built_in_sheets()) {
        SCOPED_TRACE(s.code);
        // The far edge of the last column is the left margin, one pitch fewer than there are
        // columns, and one label's width. Rows are measured the same way, with 0.01 mm of slack.
        EXPECT_LE(s.left + (s.columns - 1) * s.column_pitch + s.label_width, s.paper_width);
        EXPECT_LE(s.top + (s.rows - 1) * s.row_pitch + s.label_height, s.paper_height + 0.01);
        // A pitch smaller than the label would make neighbours overlap. Labels that touch are
        // allowed, and so is a small rounding difference.
        EXPECT_GE(s.column_pitch, s.label_width - 0.01);
        EXPECT_GE(s.row_pitch, s.label_height - 0.05);
    }
}

TEST(TemplateFiles, LengthsInEveryUnit) {
    // A number without a unit is in points, 72 to the inch, so 72 gives 25.4 mm. Six picas of 12
    // points come to the same length.
    EXPECT_NEAR(template_length_mm("72"), 25.4, 1e-9);
    EXPECT_NEAR(template_length_mm("72pt"), 25.4, 1e-9);
    EXPECT_NEAR(template_length_mm("2.625in"), 66.675, 1e-9);
    EXPECT_NEAR(template_length_mm("63.5mm"), 63.5, 1e-9);
    EXPECT_NEAR(template_length_mm("1.5cm"), 15, 1e-9);
    EXPECT_NEAR(template_length_mm("6pc"), 25.4, 1e-9);
    // Failure is a negative length, not zero, because zero is a valid measure: the sample below
    // has x0="0mm". Text without a number and a number with an unknown unit both fail.
    EXPECT_LT(template_length_mm("wide"), 0);
    EXPECT_LT(template_length_mm("3furlongs"), 0);
}

// Each template serves one case: 100 is plain, with its layout tag broken over two lines; 101 and
// 301 hold nothing but a reference to another part; 200 brings its own paper size; 300 is round;
// 400 has two layouts; 500 is too wide for A4. Part 100 exists under two brands, so the bare
// number is ambiguous. The template inside the comment must not be read.
constexpr const char* sample = R"(<?xml version="1.0"?>
<Glabels-templates>
  <!-- a comment with <Template brand="Nobody"> inside -->
  <Template brand="Maker" part="100" size="A4" _description="Address &amp; parcel">
    <Meta category="label"/>
    <Label-rectangle id="0" width="70mm" height="1.5in" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7"
              x0="0mm" y0="15mm" dx="70mm" dy="1.5in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Maker" part="101" equiv="100"/>
  <Template brand="Maker" part="200" size="Other" width="100mm" height="150mm">
    <Label-rectangle id="0" width="90mm" height="40mm"><Layout nx="1" ny="3" x0="5mm" y0="5mm" dx="0" dy="45mm"/></Label-rectangle>
  </Template>
  <Template brand="Maker" part="300" size="A4">
    <Label-round id="0" radius="30mm"><Layout nx="2" ny="3" x0="10mm" y0="10mm" dx="70mm" dy="70mm"/></Label-round>
  </Template>
  <Template brand="Maker" part="301" equiv="300"/>
  <Template brand="Maker" part="400" size="A4">
    <Label-rectangle id="0" width="50mm" height="20mm">
      <Layout nx="2" ny="2" x0="10mm" y0="10mm" dx="60mm" dy="30mm"/>
      <Layout nx="1" ny="2" x0="10mm" y0="200mm" dx="60mm" dy="30mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Other" part="100" size="A4">
    <Label-rectangle id="0" width="50mm" height="20mm"><Layout nx="4" ny="4" x0="5mm" y0="5mm" dx="51mm" dy="21mm"/></Label-rectangle>
  </Template>
  <Template brand="Maker" part="500" size="A4">
    <Label-rectangle id="0" width="150mm" height="20mm"><Layout nx="2" ny="1" x0="5mm" y0="5mm" dx="151mm" dy="21mm"/></Label-rectangle>
  </Template>
</Glabels-templates>
)";

sheet_catalogue sample_catalogue() {
    sheet_catalogue c;
    read_paper_sizes(R"(<Paper-size id="A4" _name="A4" width="210mm" height="297mm"/>)", c.templates);
    read_templates(sample, c.templates);
    // Runs after the templates are read, since 101 can take its measures from 100 only once 100 is
    // in the catalogue. folders_read stays empty here; a test that needs it fills it in.
    resolve_equivalents(c.templates);
    return c;
}

TEST(TemplateFiles, RectanglesBecomeSheetsAndTheRestAreNamedWithTheirReason) {
    sheet_catalogue c = sample_catalogue();
    sheet_choice a = find_sheet(c, "Maker 100");
    ASSERT_TRUE(a.sheet) << a.error;
    EXPECT_EQ(a.sheet->paper, "A4");
    EXPECT_EQ(a.sheet->columns, 3);
    EXPECT_EQ(a.sheet->rows, 7);
    // 1.5 in x 25.4 = 38.1 mm.
    EXPECT_NEAR(a.sheet->label_height, 38.1, 1e-9);
    EXPECT_NEAR(a.sheet->top, 15, 1e-9);
    EXPECT_EQ(a.sheet->description, "Address & parcel");
    // Lower case and a doubled space still find the sheet. It keeps its own code, while its
    // measures come from part 100.
    sheet_choice equivalent = find_sheet(c, "maker  101");
    ASSERT_TRUE(equivalent.sheet) << equivalent.error;
    EXPECT_EQ(equivalent.sheet->code, "Maker 101");
    EXPECT_NEAR(equivalent.sheet->label_width, 70, 1e-9);
    // The part number alone is enough when a single brand has it; compare 100 below.
    sheet_choice other = find_sheet(c, "200");
    ASSERT_TRUE(other.sheet) << other.error;
    // A paper size given in the template itself gets a name made from its measures, with two
    // decimals.
    EXPECT_EQ(other.sheet->paper, "Custom.100.00x150.00mm");
    EXPECT_EQ(other.sheet->column_pitch, 90);  // one column: the pitch is the label's width
    EXPECT_EQ(find_sheet(c, "Maker 300").error, "Maker 300 is not supported: round labels");
    // An equivalent of an unsupported sheet is unsupported too, and its message passes on the
    // reason of the part it refers to.
    EXPECT_EQ(find_sheet(c, "301").error, "Maker 301 is not supported: like 300: round labels");
    EXPECT_EQ(find_sheet(c, "Maker 400").error, "Maker 400 is not supported: more than one layout on a sheet");
    // The second column ends at 5 + 151 + 150 = 306 mm, on paper 210 mm wide.
    EXPECT_EQ(find_sheet(c, "Maker 500").error, "Maker 500 is not supported: labels beyond the paper");
    EXPECT_EQ(find_sheet(c, "100").error, "several sheets are called 100: Maker 100, Other 100");
    EXPECT_EQ(find_sheet(c, "Nobody 1").error, "no sheet is called Nobody 1 (kov --sheets lists them)");
    EXPECT_EQ(find_sheet(c, "l7160").sheet->code, "L7160");  // the built-in row, in any case
}

TEST(TemplateFiles, BrokenFilesGiveWhatTheyHoldAndNoMore) {
    for (const char* xml : {"", "<", "<Template", "<Template brand=\"a\" part=\"1\" size=\"A4\"><Label-rectangle width=",
                            "<Template brand='a' part='1' size='A4'><Label-rectangle width='10mm' height='10mm'><Layout nx='x'/>",
                            "<!-- never closed <Template part=\"2\">"}) {
        template_catalogue t;
        // A4 is known here, so an empty result comes from the broken markup and not from a missing
        // paper size.
        t.papers["A4"] = {210, 297};
        read_templates(xml, t);
        resolve_equivalents(t);
        EXPECT_TRUE(t.sheets.empty()) << xml;
    }
}

TEST(TemplateFiles, TheListingNamesEverySheetAndTheUnsupported) {
    sheet_catalogue c = sample_catalogue();
    // The listing reports missing template files when this is empty, as the last check shows, so a
    // made-up folder stands in for one that was read.
    c.folders_read = {"/somewhere"};
    const std::string listing = sheet_listing(c);
    // The space after the code makes sure the whole code is matched, not the beginning of a longer
    // one.
    EXPECT_NE(listing.find("L7160 "), std::string::npos);
    EXPECT_NE(listing.find("5167 "), std::string::npos);
    EXPECT_NE(listing.find("Maker 101 "), std::string::npos);
    EXPECT_NE(listing.find("Maker 300: round labels"), std::string::npos);
    sheet_catalogue none;
    EXPECT_NE(sheet_listing(none).find("No gLabels template files found"), std::string::npos);
}

// A template file that is not read is named in the listing, so that its sheets are not
// missed without a word: one too large, and a FIFO so named, which is never waited on.
TEST(TemplateFiles, AFilePassedOverIsNamedInTheListing) {
    temp_dir dir;
    const std::string one = "<Glabels-templates><Template brand=\"Maker\" part=\"7\" size=\"A4\">"
                            "<Label-rectangle id=\"0\" width=\"50mm\" height=\"20mm\"><Layout nx=\"2\" ny=\"5\" "
                            "x0=\"10mm\" y0=\"10mm\" dx=\"60mm\" dy=\"25mm\"/></Label-rectangle></Template>"
                            "</Glabels-templates>";
    write_file(dir.file("small-templates.xml"), one);
    // Valid markup padded with blanks to 16,777,217 bytes, one more than 16 MB, so size is the
    // only reason to pass it over.
    write_file(dir.file("huge-templates.xml"), one + std::string((16u << 20) + 1 - one.size(), ' '));
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A loader that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("pipe-templates.xml").c_str(), 0600), 0);
    const std::string listing = sheet_listing(load_sheet_catalogue({dir.path.string()}));
    EXPECT_NE(listing.find("Maker 7 "), std::string::npos) << listing;
    const std::string tail = "\nTemplate files passed over:\n" + dir.file("huge-templates.xml") +
                             ": it is larger than 16 MB, the most read\n" + dir.file("pipe-templates.xml") +
                             ": it is a named pipe (FIFO), not a file\n";
    // Without this, a listing shorter than the tail would wrap the unsigned subtraction below, and
    // substr would throw.
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

// Labels past the paper, or text where most printers cannot print, are warned of, in the
// listing too; roll labels, whose paper is the label, are not.
TEST(SheetWarnings, PastThePaperOrTextWithin3mmOfItsEdge) {
    // Width and height are passed a second time as the pitches, so these labels touch without
    // gaps.
    auto a4 = [](int columns, int rows, double w, double h, double left, double top) {
        return sheet_type{"T", "A4", 210, 297, columns, rows, w, h, left, top, w, h, ""};
    };
    // The first sheet is 2 x 105.13 = 210.26 mm wide, 0.26 mm over. Its rows end at 8 x 37.04 =
    // 296.32 mm, which leaves 0.68 mm of paper, and the 2 mm inset puts the text 2.68 mm from the
    // bottom. The limit itself passes: a top margin of 1 mm puts text at exactly 3 mm and gives no
    // warning, while 0.9 mm gives 2.90 and does. The roll label's text is 2 mm from the edge, yet
    // it gets no warning.
    struct {
        const char* name;
        sheet_type sheet;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Herma 4620: 2 x 105.13 mm on 210 mm, edge to edge", a4(2, 8, 105.13, 37.04, 0, 0),
         {"runs past the paper's right (0.26 mm) edge",
          "puts text within 3 mm of the paper's left (2.00 mm), top (2.00 mm) and bottom (2.68 mm) edges, where most printers "
          "cannot print"}},
        {"L7160: well inside", a4(3, 7, 63.99, 38.1, 7.48, 15.49), {}},
        {"1 mm from the top: text at 3 mm is printable", a4(1, 1, 100, 100, 10, 1), {}},
        {"0.9 mm from the top", a4(1, 1, 100, 100, 10, 0.9), {"puts text within 3 mm of the paper's top (2.90 mm) edge, where most printers cannot print"}},
        {"a roll label is its own paper", sheet_type{"DK-1201", "Custom.28.93x89.96mm", 28.93, 89.96, 1, 1, 28.93, 89.96, 0, 0, 28.93, 89.96, ""}, {}},
    };
    // The inset is passed in because the second warning measures to the text, not to the label's
    // edge.
    for (const auto& c : cases) EXPECT_EQ(sheet_warnings(c.sheet, label_inset), c.warnings) << c.name;
    sheet_catalogue catalogue;
    catalogue.folders_read = {"/somewhere"};
    sheet_type herma = cases[0].sheet;
    herma.code = "Herma 4620";
    herma.description = "Mailing Labels";
    catalogue.templates.sheets.push_back(herma);
    const std::string listing = sheet_listing(catalogue);
    // Checks the layout too: each warning has its own indented line, directly below the
    // description of the sheet it belongs to.
    EXPECT_NE(listing.find("Mailing Labels\n    warning: runs past the paper's right (0.26 mm) edge\n    warning: puts text"),
              std::string::npos)
        << listing;
}

}  // namespace
