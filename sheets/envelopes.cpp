/*
 * Holds the built-in envelope sizes and lays out one page per envelope, all in millimetres from
 * the top left corner of the envelope as it is read. A size looked up by code gives a recipient
 * box and a sender box, and the placing fits the text into them, shifted by the run's offsets,
 * while it fills the report. For a printer fed by the short edge, the finished pages are then
 * turned in a separate step, which belongs with the sheet whose width and height are swapped.
 */
#include "sheets/envelopes.h"

#include "sheets/sheet_types.h"

namespace {

constexpr double inch = 25.4;

// DIN 680's window: 90 x 45 mm, 20 mm from the left edge, `bottom` mm from the bottom edge.
envelope_type din(const char* code, const char* media, double width, double height, double bottom) {
    // The y is counted down from the top edge: for DL, 110 - 15 - 45 = 50. The sender's box ends
    // at 8 + 30 = 38, above the window.
    return {code, media, width, height, {20, height - bottom - 45, 90, 45}, {10, 8, 80, 30}};
}

// The US sizes: from the centre to 1/2 in from the right edge and 5/8 in from the bottom.
envelope_type us(const char* code, const char* media, double width, double height) {
    // For size 10 (241.3 x 104.775 mm) the recipient's box starts at 120.65, 52.39 and is 107.95 x
    // 36.51 mm.
    return {code, media, width, height, {width / 2, height / 2, width / 2 - inch / 2, height / 2 - inch * 5 / 8},
            {10, 8, width / 2 - 20, std::min(30.0, height / 2 - 13)}};
}

}  // namespace

std::vector<envelope_type> built_in_envelopes() {
    return {din("DL", "EnvDL", 220, 110, 15),      din("C5", "EnvC5", 229, 162, 58),
            din("C6", "EnvC6", 162, 114, 15),      din("C6/5", "EnvC65", 229, 114, 15),
            us("10", "Env10", 9.5 * inch, 4.125 * inch), us("Monarch", "EnvMonarch", 7.5 * inch, 3.875 * inch)};
}

std::optional<envelope_type> find_envelope(std::string_view size) {
    // One leading # is dropped, so "#10" finds "10".
    if (!size.empty() && size.front() == '#') size.remove_prefix(1);
    for (const envelope_type& e : built_in_envelopes())
        if (same_code(e.code, size)) return e;
    return std::nullopt;
}

sheet_type envelope_as_read(const envelope_type& e) {
    return {e.code, e.media, e.width, e.height, 1, 1, e.width, e.height, 0, 0, e.width, e.height, "envelope"};
}

sheet_type envelope_as_fed(const envelope_type& e) {
    return {e.code, e.media, e.height, e.width, 1, 1, e.height, e.width, 0, 0, e.height, e.width, "envelope"};
}

std::vector<sheet_page> place_envelopes(const envelope_type& e, const std::vector<label_lines>& recipients,
                                        const std::vector<std::string>& sender, const sheet_run_options& options,
                                        sheet_run_report& report) {
    std::vector<sheet_page> pages;
    report.envelopes = true;
    auto box = [&](const envelope_box& b) {
        placed_label p;
        p.x = b.x + options.offset_x;
        p.y = b.y + options.offset_y;
        p.width = b.width;
        p.height = b.height;
        p.empty = true;
        return p;
    };
    if (options.outline_page) {
        sheet_page page;
        page.outline_only = true;
        page.labels = {box(e.recipient), box(e.sender)};
        pages.push_back(std::move(page));
        report.pages = 1;
        return pages;
    }
    // A copy count below 1 still prints each envelope once.
    const long copies = std::max(1L, options.copies);
    for (const label_lines& r : recipients) {
        // A recipient without lines takes no page and no number.
        if (!r) continue;
        for (long c = 0; c < copies; ++c) {
            sheet_page page;
            placed_label to = fit_label(*r, e.recipient.x + options.offset_x, e.recipient.y + options.offset_y,
                                        e.recipient.width, e.recipient.height, options.place);
            to.number = 1;
            ++report.labels;
            ++report.pages;
            if (to.shrunk || to.cut) ++report.shrunk_labels;
            report.cut_lines += to.cut;
            report.left_out_lines += to.left_out;
            // Shrinking alone gives no note. The number comes from report.pages, so the page must
            // be counted before this is called, and the text must be noted before it is moved into
            // the page.
            auto note = [&](const placed_label& p, const char* whose) {
                if (!p.cut && !p.left_out) return;
                std::string text = "envelope " + std::to_string(report.pages) + " (" + p.first_line + "): " + whose;
                std::string sep = " ";
                for (const auto& [line, kept] : p.cuts) {
                    text += sep + "line " + std::to_string(line) + " cut to \"" + kept + "\"";
                    sep = "; ";
                }
                if (p.left_out) text += sep + std::to_string(p.left_out) + (p.left_out == 1 ? " line" : " lines") + " left out";
                report.notes.push_back(text);
            };
            note(to, "the recipient's");
            page.labels.push_back(std::move(to));
            if (!sender.empty()) {
                // The sender is fitted without the run's place option, and its cut lines count in
                // the totals but not in shrunk_labels.
                placed_label from = fit_label(sender, e.sender.x + options.offset_x, e.sender.y + options.offset_y,
                                              e.sender.width, e.sender.height);
                from.number = 2;
                report.cut_lines += from.cut;
                report.left_out_lines += from.left_out;
                note(from, "the sender's");
                page.labels.push_back(std::move(from));
            }
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

// Expects pages still in the reading frame of this same envelope; a second turn would not undo the
// first.
std::vector<sheet_page> turned_for_feeding(const envelope_type& e, std::vector<sheet_page> pages) {
    // A point (u, v) of the reading frame is (v, width - u) on the paper as fed.
    for (sheet_page& page : pages) {
        for (placed_label& p : page.labels) {
            // The box's right edge becomes its top, hence the width taken off, read before the
            // swap. DL's recipient box at 20, 50 of 90 x 45 goes to x 50, y 220 - 20 - 90 = 110,
            // as 45 x 90.
            const double x = p.y, y = e.width - p.x - p.width;
            std::swap(p.width, p.height);
            p.x = x;
            p.y = y;
            for (placed_line& l : p.lines) {
                // Both are worked out before either is stored, as each needs the other's old
                // value. On DL, a line starting at x 20 on baseline 60 starts at 60, 200 and runs
                // up the paper.
                const double lx = l.baseline, ly = e.width - l.x;
                l.x = lx;
                l.baseline = ly;
                l.turned = true;
            }
        }
    }
    return pages;
}
