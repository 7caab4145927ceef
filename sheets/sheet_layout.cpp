/*
 * Fits each label's lines into a box by arithmetic alone and deals the labels out over as many
 * sheets as they need. fit_in works in a frame of its own that starts at zero; fit_label tries it
 * upright and, for a tall box, turned, then moves the better result onto the paper. place_labels
 * walks the boxes, hands over each page when the next begins or the run ends, and fills the report
 * as it goes. Widths rest on every character being equally wide, so counting letters is enough to
 * measure a line.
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
        // Takes the first byte of a character, then the bytes of the form 10xxxxxx that continue
        // it, so the text is never cut inside a character.
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) ++i;
        ++seen;
    }
    return text.substr(0, i);
}

// Ten letters at 10 points: 10 x 0.602 x 10 x 0.3528 = 21.2 mm.
double line_width_mm(size_t letters, double size) { return double(letters) * letter_width_em * size * mm_per_point; }

}  // namespace

std::optional<label_place> label_place_named(std::string_view name) {
    if (name == "top-left" || name == "top") return label_place::top_left;
    if (name == "centre" || name == "center" || name == "centred" || name == "centered") return label_place::centred;
    return std::nullopt;
}

size_t letter_count(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if ((uint8_t(c) & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// A label's lines fitted into a frame of room_w x room_h (the box less its inset), in the
// frame's own coordinates: x to the right, the baselines down from its top.
struct fitting {
    std::vector<placed_line> lines;
    double size = label_type_size;
    int cut = 0, left_out = 0;
    std::vector<std::pair<int, std::string>> cuts;
    // Lost lines weigh more than size. On a tie the answer is false, which leaves fit_label with
    // the upright setting.
    bool better_than(const fitting& o) const {
        if (cut + left_out != o.cut + o.left_out) return cut + left_out < o.cut + o.left_out;
        return size > o.size + 1e-9;
    }
};

// Height is settled first, then width. The width step can only make the type smaller, so the lines
// that fitted the height still do.
fitting fit_in(std::vector<std::string> lines, double room_w, double room_h, label_place place) {
    fitting f;
    if (room_w <= 0 || room_h <= 0) {
        for (const std::string& l : lines)
            if (!l.empty()) ++f.left_out;
        return f;
    }
    // How many lines the height holds: 34.1 mm at 10 points, a pitch of 4.233 mm, gives 8. The
    // small addend keeps an exact fit from being rounded down to one line fewer.
    auto lines_fitting = [&](double size) { return int(std::floor(room_h / (line_pitch_em * size * mm_per_point) + 1e-9)); };
    double size = label_type_size;
    // Kept beside the lines so that, once blank ones are dropped, a cut is still reported under
    // the line's number in the label as given.
    std::vector<int> numbers;  // each line's number in the label, from 1
    for (size_t i = 0; i < lines.size(); ++i) numbers.push_back(int(i) + 1);
    if (int(lines.size()) > lines_fitting(size)) {
        std::vector<std::string> kept;
        std::vector<int> kept_numbers;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty()) kept.push_back(lines[i]), kept_numbers.push_back(numbers[i]);
        lines = std::move(kept);
        numbers = std::move(kept_numbers);
        while (int(lines.size()) > lines_fitting(size) && size > least_type_size) size = std::max(least_type_size, size - 0.5);
        // The size went down by half points until the lines fitted or the least was reached. Ten
        // lines in 34.1 mm: 8 fit at 9 points, 9 at 8.5 and 10 at 8, so 8 is taken.
        const int room = std::max(0, lines_fitting(size));
        if (int(lines.size()) > room) {
            // Blank lines are gone by now, so only lines with text are counted. They are dropped
            // before the widest is sought, so a line that is not printed does not shrink the
            // others.
            f.left_out = int(lines.size()) - room;
            lines.resize(size_t(room));
        }
    }
    size_t widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, letter_count(l));
    if (widest > 0 && line_width_mm(widest, size) > room_w) {
        // 30 letters in 59.5 mm would fill it at 9.34 points, so 9.3 is used.
        size = std::floor(room_w / (double(widest) * letter_width_em * mm_per_point) * 10) / 10;  // a tenth below what fills it
        size = std::max(size, least_type_size);
    }
    f.size = size;
    // Lines are longer than this only when the least size was still too large. At 6 points a
    // letter takes 1.274 mm, so 59.5 mm holds 46.
    const size_t fits = size_t(std::floor(room_w / line_width_mm(1, size) + 1e-9));
    const double pitch = line_pitch_em * size * mm_per_point;
    double block_w = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        if (letter_count(text) > fits) {
            text = first_letters(text, fits);
            ++f.cut;
            f.cuts.emplace_back(numbers[i], text);
        }
        // Measured after the cut, so that centring goes by what is printed.
        block_w = std::max(block_w, line_width_mm(letter_count(text), size));
        lines[i] = std::move(text);
    }
    const double block_h = double(lines.size()) * pitch;
    const double left = place == label_place::centred ? (room_w - block_w) / 2 : 0;
    const double top = place == label_place::centred ? std::max(0.0, (room_h - block_h) / 2) : 0;
    double baseline = top + ascent_em * size * mm_per_point;
    for (const std::string& l : lines) {
        // A blank line is not placed but still moves the baseline down, which keeps the gap.
        if (!l.empty()) f.lines.push_back({left, baseline, size, l, false});
        baseline += pitch;
    }
    return f;
}

}  // namespace

placed_label fit_label(const std::vector<std::string>& given, double x, double y, double width, double height,
                       label_place place) {
    placed_label p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    std::vector<std::string> lines;
    // Blanks at line ends and blank lines at the label's end would otherwise shrink the type or
    // push a centred block off its middle.
    for (const std::string& l : given) lines.push_back(trimmed_end(l));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    fitting f = fit_in(lines, width - 2 * label_inset, height - 2 * label_inset, place);
    if (height > width) {
        // Width and height change places: the frame is as wide as the box is tall.
        fitting along = fit_in(lines, height - 2 * label_inset, width - 2 * label_inset, place);
        if (along.better_than(f)) {
            f = std::move(along);
            p.turned = true;
        }
    }
    for (placed_line& l : f.lines) {
        if (p.turned) {
            // The frame turned a quarter to the left: its top along the box's left edge, its
            // lines running up from the box's bottom.
            const double along = l.x, across = l.baseline;
            // For a box at 10, 20 of 30 x 60 mm, a line at 0 along and 3.27 across starts at x =
            // 10 + 2 + 3.27 = 15.27 and y = 20 + 60 - 2 - 0 = 78, near the bottom, and runs up.
            l.x = x + label_inset + across;
            l.baseline = y + height - label_inset - along;
            l.turned = true;
        } else {
            l.x += x + label_inset;
            l.baseline += y + label_inset;
        }
        if (f.size < label_type_size - 1e-9) ++p.shrunk;
        if (p.first_line.empty()) p.first_line = l.text;
    }
    p.lines = std::move(f.lines);
    p.cut = f.cut;
    p.left_out = f.left_out;
    p.cuts = std::move(f.cuts);
    return p;
}

// The label and line counts are added to what the report already holds, while pages is set
// outright, so a run of its own needs a fresh report.
void place_labels(const sheet_type& sheet, const std::vector<label_lines>& labels, const sheet_run_options& options,
                  sheet_run_report& report, const std::function<void(sheet_page&&)>& page_done) {
    // The page being filled, and how many were begun.
    sheet_page current;
    int begun = 0;
    // Hands over the page being filled, if there is one, and begins another. The last page has no
    // successor, so it is handed over after the loop.
    auto next_page = [&] {
        if (begun) page_done(std::move(current));
        current = sheet_page{};
        ++begun;
    };
    // At least 1, which keeps the range for the start label valid and lets the slots advance.
    const int per_sheet = std::max(1, sheet.labels_per_sheet());
    // The box of slot i with nothing in it.
    auto empty_box = [&](int i) {
        placed_label p;
        p.number = i + 1;
        p.x = sheet.box_left(i) + options.offset_x;
        p.y = sheet.box_top(i) + options.offset_y;
        p.width = sheet.label_width;
        p.height = sheet.label_height;
        p.empty = true;
        return p;
    };
    if (options.outline_page) {
        sheet_page page;
        page.outline_only = true;
        for (int i = 0; i < per_sheet; ++i) page.labels.push_back(empty_box(i));
        page_done(std::move(page));
        report.pages = 1;
        return;
    }
    // From here on slots count from 0. A start label outside the sheet is moved to its nearest
    // end: 30 on a sheet of 21 becomes slot 20, the last box.
    int slot = std::clamp(options.start_label, 1, per_sheet) - 1;
    const long copies = std::max(1L, options.copies);
    // The boxes already used on the first sheet, before the start label: empty, to be shown so.
    if (!labels.empty() && slot > 0) {
        // Skipped when there are no labels, so an empty run makes no page at all.
        next_page();
        for (int i = 0; i < slot; ++i) {
            placed_label p = empty_box(i);
            p.skipped = true;
            current.labels.push_back(p);
        }
    }
    for (const label_lines& label : labels) {
        for (long c = 0; c < copies; ++c) {
            // A page is begun only when a label needs it, so a run that ends on a full sheet adds
            // no empty one. With 21 boxes and start label 20, three labels take boxes 20 and 21,
            // then box 1 of sheet 2.
            if (!begun || slot == per_sheet) {
                next_page();
                if (slot == per_sheet) slot = 0;
            }
            const double x = sheet.box_left(slot) + options.offset_x, y = sheet.box_top(slot) + options.offset_y;
            placed_label p = label ? fit_label(*label, x, y, sheet.label_width, sheet.label_height, options.place) : placed_label{};
            if (!label) {
                p.x = x;
                p.y = y;
                p.width = sheet.label_width;
                p.height = sheet.label_height;
                p.empty = true;
            }
            p.number = slot + 1;
            // A blank label uses up a box but is not counted; a label without any lines is
            // counted.
            if (!p.empty) {
                ++report.labels;
                // Counted once a label, even when it is both shrunk and cut; the two sums below
                // count lines.
                if (p.shrunk || p.cut) ++report.shrunk_labels;
                report.cut_lines += p.cut;
                report.left_out_lines += p.left_out;
                if (p.cut || p.left_out) {
                    // Which label, whose (its first line), and what of it is not on the paper.
                    std::string note = "label " + std::to_string(p.number) + " on sheet " + std::to_string(begun);
                    if (!p.first_line.empty()) note += " (" + p.first_line + ")";
                    note += ":";
                    std::string sep = " ";
                    for (const auto& [line, kept] : p.cuts) {
                        note += sep + "line " + std::to_string(line) + " cut to \"" + kept + "\"";
                        sep = "; ";
                    }
                    if (p.left_out) note += sep + std::to_string(p.left_out) + (p.left_out == 1 ? " line" : " lines") + " left out";
                    report.notes.push_back(note);
                }
            }
            // The label is moved away here, so the note above has to be written first.
            current.labels.push_back(std::move(p));
            ++slot;
        }
    }
    if (begun) page_done(std::move(current));
    report.pages = begun;
}

std::vector<sheet_page> place_labels(const sheet_type& sheet, const std::vector<label_lines>& labels,
                                     const sheet_run_options& options, sheet_run_report& report) {
    std::vector<sheet_page> pages;
    place_labels(sheet, labels, options, report, [&](sheet_page&& page) { pages.push_back(std::move(page)); });
    return pages;
}

std::string sheet_run_report::summary() const {
    std::string s = envelopes ? std::to_string(pages) + (pages == 1 ? " envelope" : " envelopes")
                              : std::to_string(labels) + (labels == 1 ? " label on " : " labels on ") + std::to_string(pages) +
                                    (pages == 1 ? " sheet" : " sheets");
    // Lines merely set smaller are not counted here, as their text is all on the paper.
    const int not_fitted = cut_lines + left_out_lines;
    if (not_fitted) s += "; " + std::to_string(not_fitted) + (not_fitted == 1 ? " line did not fit" : " lines did not fit");
    return s;
}
