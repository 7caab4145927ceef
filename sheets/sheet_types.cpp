/*
 * Holds the table of known label sheets and answers questions about a sheet's measurements, paper
 * and code. The table keeps only a flag for the paper; built_in_sheets turns each row into a full
 * sheet_type with the paper's name and size. sheet_warnings asks is_roll_label first and then
 * works out the outer edges of the label grid. paper_name matches against the same A4 and Letter
 * constants that the table's sheets get. Nothing here changes shared state, so the functions can
 * be called in any order.
 */
#include "sheets/sheet_types.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double a4_width = 210, a4_height = 297;
constexpr double letter_width = 215.9, letter_height = 279.4;

// Plain pointers and numbers, so that the whole table can be constexpr; the strings of sheet_type
// are made only in built_in_sheets.
struct sheet_row {
    const char* code;
    bool a4;  // else Letter
    int columns, rows;
    double w, h, left, top, dx, dy;
    const char* description;
};

// The six measurements are all doubles, so two given in the wrong order still compile: width,
// height, left, top, then the column and row pitch.
constexpr sheet_row a4(const char* code, int columns, int rows, double w, double h, double left, double top, double dx,
                       double dy, const char* description) {
    return {code, true, columns, rows, w, h, left, top, dx, dy, description};
}

constexpr sheet_row letter(const char* code, int columns, int rows, double w, double h, double left, double top,
                           double dx, double dy, const char* description) {
    return {code, false, columns, rows, w, h, left, top, dx, dy, description};
}

// The makers' sizes as gLabels' template files record them (L7159 and L7173, which those
// files lack, by the maker's published sizes).
constexpr sheet_row sheets[] = {
    a4("L7160", 3, 7, 63.99, 38.10, 7.48, 15.49, 66.04, 38.10, "address labels, 21 a sheet"),
    a4("L7159", 3, 8, 63.50, 33.90, 7.21, 12.90, 66.04, 33.90, "address labels, 24 a sheet"),
    a4("L7161", 3, 6, 63.57, 46.78, 7.41, 8.11, 65.93, 46.74, "address labels, 18 a sheet"),
    a4("L7162", 2, 8, 99.10, 33.90, 3.99, 12.98, 102.48, 33.90, "address labels, 16 a sheet"),
    a4("L7163", 2, 7, 99.10, 38.10, 3.35, 15.17, 103.01, 38.10, "address labels, 14 a sheet"),
    a4("L7165", 2, 4, 99.06, 67.73, 4.67, 13.04, 101.64, 67.73, "address labels, 8 a sheet"),
    a4("L7173", 2, 5, 99.10, 57.00, 4.65, 6.00, 101.60, 57.00, "address labels, 10 a sheet"),
    a4("L7651", 5, 13, 38.10, 21.20, 4.70, 10.90, 40.60, 21.20, "mini address labels, 65 a sheet"),
    letter("5160", 3, 10, 66.68, 25.40, 3.97, 12.70, 70.64, 25.40, "address labels, 30 a sheet"),
    letter("5161", 2, 10, 101.60, 25.40, 3.97, 12.70, 106.36, 25.40, "address labels, 20 a sheet"),
    letter("5162", 2, 7, 101.60, 33.87, 3.97, 21.17, 106.36, 33.87, "address labels, 14 a sheet"),
    letter("5159", 2, 7, 101.60, 38.10, 3.97, 6.35, 106.36, 38.10, "address labels, 14 a sheet"),
    letter("5163", 2, 5, 101.60, 50.80, 4.13, 12.70, 106.36, 50.80, "shipping labels, 10 a sheet"),
    letter("5164", 2, 3, 101.60, 84.67, 3.97, 12.70, 106.36, 84.67, "shipping labels, 6 a sheet"),
    letter("5167", 4, 20, 44.45, 12.70, 7.14, 12.70, 52.39, 12.70, "return address labels, 80 a sheet"),
};

}  // namespace

std::vector<sheet_type> built_in_sheets() {
    std::vector<sheet_type> out;
    // Fields are filled by position, so this list must follow the order of sheet_type's members.
    for (const sheet_row& r : sheets)
        out.push_back({r.code, r.a4 ? "A4" : "Letter", r.a4 ? a4_width : letter_width, r.a4 ? a4_height : letter_height,
                       r.columns, r.rows, r.w, r.h, r.left, r.top, r.dx, r.dy, r.description});
    return out;
}

// Both sides must match the paper within 0.05 mm: a 62.00 mm label on 62.04 mm paper passes, on
// 62.10 mm it does not. The margins are not looked at.
bool is_roll_label(const sheet_type& s) {
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.05; };
    return s.labels_per_sheet() == 1 && near(s.label_width, s.paper_width) && near(s.label_height, s.paper_height);
}

std::vector<std::string> sheet_warnings(const sheet_type& s, double text_inset) {
    std::vector<std::string> out;
    // Without a column or a row there is no outermost label to measure.
    if (is_roll_label(s) || s.columns < 1 || s.rows < 1) return out;
    constexpr double printable = 3.0;  // mm from the paper's edge that most printers leave blank
    // The last column starts one pitch fewer than there are columns. For L7160 that is 7.48 + 2 *
    // 66.04 + 63.99 = 203.55 mm, which leaves 6.45 mm of the 210.
    const double right = s.left + (s.columns - 1) * s.column_pitch + s.label_width;
    const double bottom = s.top + (s.rows - 1) * s.row_pitch + s.label_height;
    struct edge {
        const char* name;
        double room;  // from the paper's edge to the nearest label's edge; negative: past it
    } edges[] = {{"left", s.left}, {"right", s.paper_width - right}, {"top", s.top}, {"bottom", s.paper_height - bottom}};
    std::vector<std::string> past, near;
    char text[64];
    for (const edge& e : edges) {
        // Half of the last printed digit: a smaller overrun would be reported as 0.00 mm. An edge
        // named here is not named again as too near.
        if (e.room < -0.005) {
            std::snprintf(text, sizeof text, "%s (%.2f mm)", e.name, -e.room);
            past.push_back(text);
        } else if (e.room + text_inset < printable - 0.005) {
            // With no inset, a room just under zero, such as -0.004, gets this far; the max keeps
            // it from printing as -0.00.
            std::snprintf(text, sizeof text, "%s (%.2f mm)", e.name, std::max(0.0, e.room + text_inset));
            near.push_back(text);
        }
    }
    auto edges_named = [](const std::vector<std::string>& names) {
        std::string list;
        // Gives "left (..)", "left (..) and top (..)", or "left (..), right (..) and top (..)".
        // Both callers check that the list is not empty.
        for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return list + (names.size() == 1 ? " edge" : " edges");
    };
    if (!past.empty()) out.push_back("runs past the paper's " + edges_named(past));
    if (!near.empty())
        out.push_back("puts text within 3 mm of the paper's " + edges_named(near) + ", where most printers cannot print");
    return out;
}

std::string paper_name(double width, double height) {
    // Wide enough for sizes given in whole millimetres: 216 by 279 is still Letter. Width and
    // height are not swapped, so 297 by 210 becomes "Custom.297.00x210.00mm".
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.6; };
    if (near(width, a4_width) && near(height, a4_height)) return "A4";
    if (near(width, letter_width) && near(height, letter_height)) return "Letter";
    char custom[64];
    std::snprintf(custom, sizeof custom, "Custom.%.2fx%.2fmm", width, height);
    return custom;
}

// Walks both codes at once, skipping blanks on each side, so "L 7160" equals "l7160 " without a
// copy of either. The casts to uint8_t matter: the cctype functions are undefined for negative
// values.
bool same_code(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && std::isspace(uint8_t(a[i]))) ++i;
        while (j < b.size() && std::isspace(uint8_t(b[j]))) ++j;
        // Tested after the blanks are skipped, so trailing ones do not count. Both codes must end
        // together: "516" is not "5160".
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[j]))) return false;
        ++i, ++j;
    }
}
