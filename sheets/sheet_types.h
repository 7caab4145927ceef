// Label sheets as data: paper, columns, rows, label size, margins and pitches in millimetres.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct sheet_type {
    std::string code;         // the code the sheet is sold by: "L7160", "5160", "Herma 4226"
    std::string paper;        // the paper as CUPS names it: "A4", "Letter", or "Custom.WxHmm"
    double paper_width = 0;   // mm
    double paper_height = 0;  // mm
    int columns = 0;
    int rows = 0;
    double label_width = 0;   // mm
    double label_height = 0;  // mm
    double left = 0;          // from the paper's left edge to the first column's left edge
    double top = 0;           // from the paper's top edge to the first row's top edge
    double column_pitch = 0;  // from one column's left edge to the next one's
    double row_pitch = 0;     // from one row's top edge to the next one's
    std::string description;

    int labels_per_sheet() const { return columns * rows; }
    // The label's box, counted from 0 in reading order (rows left to right, top to bottom).
    double box_left(int label) const { return left + (label % columns) * column_pitch; }
    double box_top(int label) const { return top + (label / columns) % rows * row_pitch; }
};

// The paper is the label itself: one label a page, as a label printer's roll is cut.
bool is_roll_label(const sheet_type& sheet);

// What the paper will not show as the sheet's table says, for a warning: labels that run
// past the paper's edges ("runs past the paper's right edge (0.26 mm)"), and labels whose
// text (`text_inset` inside their boxes) comes within 3 mm of the paper's edges, where most
// printers cannot print ("puts text within 3 mm of the paper's left (2.00 mm) and top
// (2.00 mm) edges, where ..."). Roll labels are the label printer's own paper and print to
// their edges: nothing is said of them.
std::vector<std::string> sheet_warnings(const sheet_type& sheet, double text_inset);

// The common sheets, known without any other file: Avery's A4 and Letter address labels.
// Made when asked for: the table itself is plain constants, so a start of kov spends
// nothing on it.
std::vector<sheet_type> built_in_sheets();

// The paper name CUPS knows for a width and height in millimetres: "A4", "Letter", or
// "Custom.WxHmm".
std::string paper_name(double width, double height);

// Codes compared as the user may type them: case and blanks do not count.
bool same_code(std::string_view a, std::string_view b);
