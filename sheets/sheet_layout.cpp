/*
 * Places label texts on the boxes of a sheet and reports what had to give way. place_labels walks
 * through the slots page by page, and fit_label sets one label's lines inside its box, all in
 * millimetres with type sizes in points. Widths are reckoned from the number of letters, each
 * taken as equally wide, so text must be counted in UTF-8 characters rather than bytes. The counts
 * that fit_label leaves in each label are summed into the report.
 */
#include "sheets/sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace {

std::string trimmed_end(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The first `count` characters of a UTF-8 text.
std::string first_letters(const std::string& text, size_t count) {
    size_t i = 0, seen = 0;
    while (i < text.size() && seen < count) {
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) ++i;
        ++seen;
    }
    return text.substr(0, i);
}

double line_width_mm(size_t letters, double size) { return double(letters) * letter_width_em * size * mm_per_point; }

}  // namespace

// Counts the bytes that begin a character and skips continuation bytes: "Zoë" has four bytes but
// gives 3.
size_t letter_count(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if ((uint8_t(c) & 0xC0) != 0x80) ++n;
    return n;
}

placed_label fit_label(const std::vector<std::string>& given, double x, double y, double width, double height) {
    placed_label p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    std::vector<std::string> lines;
    for (const std::string& l : given) lines.push_back(trimmed_end(l));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    const double room_w = width - 2 * label_inset;
    const double room_h = height - 2 * label_inset;
    // The inset leaves no room at all, so every line with text is counted as left out.
    if (room_w <= 0 || room_h <= 0) {
        for (const std::string& l : lines)
            if (!l.empty()) ++p.left_out;
        return p;
    }
    // The tiny addition keeps an exact fit from being lost to rounding: 4.9999999999 lines counts
    // as 5.
    auto lines_fitting = [&](double size) { return int(std::floor(room_h / (line_pitch_em * size * mm_per_point) + 1e-9)); };
    // Blank lines go first when the lines do not fit at the label's type; then the type gets
    // smaller, down to the least; then the last lines are left out.
    double base = label_type_size;
    if (int(lines.size()) > lines_fitting(base)) {
        std::erase_if(lines, [](const std::string& l) { return l.empty(); });
        while (int(lines.size()) > lines_fitting(base) && base > least_type_size) base = std::max(least_type_size, base - 0.5);
        const int room = std::max(0, lines_fitting(base));
        if (int(lines.size()) > room) {
            p.left_out = int(lines.size()) - room;
            lines.resize(size_t(room));
        }
    }
    // The pitch follows the label's common type size, so a line shrunk on its own does not move
    // the lines below it.
    const double pitch = line_pitch_em * base * mm_per_point;
    double baseline = y + label_inset + ascent_em * base * mm_per_point;
    for (const std::string& l : lines) {
        if (!l.empty()) {
            placed_line pl;
            pl.x = x + label_inset;
            pl.baseline = baseline;
            pl.size = base;
            pl.text = l;
            const size_t letters = letter_count(l);
            if (line_width_mm(letters, base) > room_w) {
                // Solves the width formula for the size at which the letters just fill the room.
                // Rounding down to a tenth, 7.38 to 7.3, keeps the line inside it.
                pl.size = room_w / (double(letters) * letter_width_em * mm_per_point);
                pl.size = std::floor(pl.size * 10) / 10;  // a tenth of a point below what fills the room
                if (pl.size < least_type_size) {
                    // Below the least size the line is cut instead: it keeps that size and as many
                    // whole characters as fit. It then counts as cut, not as shrunk.
                    pl.size = least_type_size;
                    size_t fits = size_t(std::floor(room_w / line_width_mm(1, least_type_size) + 1e-9));
                    pl.text = first_letters(l, fits);
                    ++p.cut;
                } else {
                    ++p.shrunk;
                }
            }
            if (p.first_line.empty()) p.first_line = pl.text;
            p.lines.push_back(std::move(pl));
        }
        // Blank lines advance the baseline too, so those that were kept show as gaps.
        baseline += pitch;
    }
    return p;
}

// Fills slots in order from the start label and opens a page when one is needed. The counts are
// added to what the report already holds, while pages is set anew.
std::vector<sheet_page> place_labels(const sheet_type& sheet, const std::vector<label_lines>& labels,
                                     const sheet_run_options& options, sheet_run_report& report) {
    std::vector<sheet_page> pages;
    // At least one, because std::clamp below needs an upper bound no smaller than its lower one.
    const int per_sheet = std::max(1, sheet.labels_per_sheet());
    if (options.outline_page) {
        sheet_page page;
        page.outline_only = true;
        for (int i = 0; i < per_sheet; ++i) {
            placed_label p;
            p.number = i + 1;
            p.x = sheet.box_left(i) + options.offset_x;
            p.y = sheet.box_top(i) + options.offset_y;
            p.width = sheet.label_width;
            p.height = sheet.label_height;
            p.empty = true;
            page.labels.push_back(p);
        }
        pages.push_back(std::move(page));
        report.pages = 1;
        return pages;
    }
    // The start label counts from 1 and the slot from 0; values out of range move to the nearest
    // box. On a sheet of 14, start 20 gives slot 13.
    int slot = std::clamp(options.start_label, 1, per_sheet) - 1;
    const long copies = std::max(1L, options.copies);
    for (const label_lines& label : labels) {
        for (long c = 0; c < copies; ++c) {
            // The first page keeps the start slot; only a full sheet goes back to slot 0. Starting
            // at label 14 of 14, the second label opens sheet 2 at its first box.
            if (pages.empty() || slot == per_sheet) {
                pages.emplace_back();
                if (slot == per_sheet) slot = 0;
            }
            const double x = sheet.box_left(slot) + options.offset_x, y = sheet.box_top(slot) + options.offset_y;
            placed_label p = label ? fit_label(*label, x, y, sheet.label_width, sheet.label_height) : placed_label{};
            if (!label) {
                p.x = x;
                p.y = y;
                p.width = sheet.label_width;
                p.height = sheet.label_height;
                p.empty = true;
            }
            p.number = slot + 1;
            // A box left empty uses up a slot, and is repeated for each copy, but does not count
            // as a label.
            if (!p.empty) {
                ++report.labels;
                // Counts the label once, however many of its lines were shrunk or cut.
                if (p.shrunk || p.cut) ++report.shrunk_labels;
                report.cut_lines += p.cut;
                report.left_out_lines += p.left_out;
                if (p.cut || p.left_out) {
                    std::string note = "label " + std::to_string(p.number) + " on sheet " + std::to_string(pages.size()) + ":";
                    if (p.cut) note += " " + std::to_string(p.cut) + (p.cut == 1 ? " line" : " lines") + " cut";
                    if (p.cut && p.left_out) note += ",";
                    if (p.left_out) note += " " + std::to_string(p.left_out) + (p.left_out == 1 ? " line" : " lines") + " left out";
                    report.notes.push_back(note);
                }
            }
            // Comes after the report is written, because the label is moved away here.
            pages.back().labels.push_back(std::move(p));
            ++slot;
        }
    }
    report.pages = int(pages.size());
    return pages;
}

std::string sheet_run_report::summary() const {
    std::string s = std::to_string(labels) + (labels == 1 ? " label on " : " labels on ") + std::to_string(pages) +
                    (pages == 1 ? " sheet" : " sheets");
    // Cut and left-out lines are added together; lines that were only shrunk did fit and are not
    // mentioned.
    const int not_fitted = cut_lines + left_out_lines;
    if (not_fitted) s += "; " + std::to_string(not_fitted) + (not_fitted == 1 ? " line did not fit" : " lines did not fit");
    return s;
}
