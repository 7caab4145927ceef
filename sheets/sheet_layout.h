// Labels placed on a sheet: each label's lines fitted into its own box, in reading order,
// page after page. Plain arithmetic on the sheet's millimetres and the type's sizes; the
// type is DejaVu Sans Mono, every letter 0.602 of its size wide.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/sheet_types.h"

// The type of the labels and its limits, in points (1/72 inch).
inline constexpr double label_type_size = 10;
inline constexpr double least_type_size = 6;
inline constexpr double letter_width_em = 1233.0 / 2048;  // DejaVu Sans Mono's advance
inline constexpr double line_pitch_em = 1.2;
inline constexpr double ascent_em = 1901.0 / 2048;
// The room kept free inside each label's edges, mm.
inline constexpr double label_inset = 2.0;
inline constexpr double mm_per_point = 25.4 / 72;

// One label: its lines in UTF-8, or nothing for a box left empty (a blank label).
using label_lines = std::optional<std::vector<std::string>>;

struct placed_line {
    double x = 0, baseline = 0;  // where the line starts on its baseline, mm from the paper's top-left corner
    double size = 0;             // points
    std::string text;            // UTF-8
    // The line runs up the paper (turned a quarter to the left, as a landscape page on
    // portrait paper), along the length of a label taller than wide.
    bool turned = false;
};

// Where a label's lines stand in its box: the block of lines at the top left (inside the
// inset), or centred both ways; the lines start one below the other at the block's left.
enum class label_place { top_left, centred };
// A place by its name as the user gives it: "top-left" (or "top"), "centre" (or "center",
// "centred", "centered"); nothing for any other.
std::optional<label_place> label_place_named(std::string_view name);

struct placed_label {
    int number = 0;  // on its sheet, from 1
    double x = 0, y = 0, width = 0, height = 0;  // its box, mm
    bool empty = false;  // a blank label
    bool skipped = false;  // a box before the start label of a part-used sheet (also empty)
    std::vector<placed_line> lines;
    bool turned = false;  // its lines run along the box's length (placed_line::turned)
    int shrunk = 0;     // lines set smaller than the label's type
    int cut = 0;        // lines cut at the box's edge, even at the least size
    int left_out = 0;   // lines with text that found no room in the box's height
    std::string first_line;  // the first line with text, as it is placed (for the preview)
    // Each line that was cut: its number in the label (from 1) and what was left of it.
    std::vector<std::pair<int, std::string>> cuts;
};

struct sheet_page {
    std::vector<placed_label> labels;
    bool outline_only = false;  // the test page: the boxes, no text
};

struct sheet_run_options {
    int start_label = 1;   // on the first sheet, from 1 in reading order
    long copies = 1;       // of each label, one after the other
    double offset_x = 0;   // mm to the right (left when negative)
    double offset_y = 0;   // mm down
    bool outline_page = false;  // the boxes alone, on one page, for holding against a sheet
    label_place place = label_place::top_left;
};

// What a run left out, for the report after it.
struct sheet_run_report {
    int labels = 0;
    int pages = 0;
    int shrunk_labels = 0;  // labels set in a smaller type
    int cut_lines = 0;
    int left_out_lines = 0;
    std::vector<std::string> notes;  // "label 3 on sheet 1: 1 line left out", ...
    bool envelopes = false;  // one envelope a page: the pages are counted as envelopes
    bool all_fitted() const { return cut_lines == 0 && left_out_lines == 0; }
    // One line: "14 labels on 1 sheet; 2 lines did not fit", or "3 envelopes; ..." (code page
    // 437 free, ASCII).
    std::string summary() const;
};

// The lines fitted into one box of the sheet (the box's own position taken from x, y), all in
// one size: the label's type, or the largest (in tenths of a point) at which the widest line
// fits, down to the least; below that the lines too long are cut. When the lines are too
// many for the box's height, blank lines go first, then the type gets smaller, then the
// last lines are left out. In a box taller than wide the lines are turned to run along its
// length when they fit better so (fewer lines cut or left out, else a larger type).
placed_label fit_label(const std::vector<std::string>& lines, double x, double y, double width, double height,
                       label_place place = label_place::top_left);

// Places the labels on as many sheets as they need, from options.start_label on the first.
std::vector<sheet_page> place_labels(const sheet_type& sheet, const std::vector<label_lines>& labels,
                                     const sheet_run_options& options, sheet_run_report& report);
// The same, each page handed to `page` once it is filled, rather than all of them kept.
void place_labels(const sheet_type& sheet, const std::vector<label_lines>& labels, const sheet_run_options& options,
                  sheet_run_report& report, const std::function<void(sheet_page&&)>& page);

// The characters of a UTF-8 text (code points; each is one letter wide in the type).
size_t letter_count(const std::string& text);
