// Envelopes, one a page: the recipient's block where the size's postal convention puts it,
// the sender's block at the top left, and the page turned as printers feed envelopes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet_layout.h"
#include "sheets/sheet_types.h"

// A rectangle on the envelope as it is read (the long side across), mm from its top-left corner.
struct envelope_box {
    double x = 0, y = 0, width = 0, height = 0;
};

struct envelope_type {
    std::string code;    // "DL", "C5", "C6", "C6/5", "10", "Monarch"
    std::string media;   // as CUPS names it: "EnvDL", "Env10", ...
    double width = 0;    // the long side, mm
    double height = 0;   // the short side, mm
    envelope_box recipient;  // where the recipient's lines stand
    envelope_box sender;     // where the sender's lines stand
};

// The sizes known: DL, C5, C6, C6/5 (the recipient in DIN 680's window: 90 x 45 mm, 20 mm from
// the left edge; 15 mm from the bottom edge, 58 mm on C5), US #10 and Monarch (the
// recipient from the envelope's centre to 1/2 in from its right edge and 5/8 in from its
// bottom edge: right of centre in the lower half, inside the postal service's OCR read area).
std::vector<envelope_type> built_in_envelopes();
// A size as the user names it ("dl", "C6/5", "10", "#10", "monarch"), any case.
std::optional<envelope_type> find_envelope(std::string_view size);

// The envelope as it is read, for the preview: its own paper, one box a page.
sheet_type envelope_as_read(const envelope_type& e);
// The paper as the printer feeds the envelope, short edge first: portrait, at the media size.
sheet_type envelope_as_fed(const envelope_type& e);

// One envelope a page for each recipient (copies of each, one after the other), the sender's
// lines (when given) on every one; in the envelope's reading frame, offset as the options say.
// The report counts envelopes (report.pages) and what did not fit.
std::vector<sheet_page> place_envelopes(const envelope_type& e, const std::vector<label_lines>& recipients,
                                        const std::vector<std::string>& sender, const sheet_run_options& options,
                                        sheet_run_report& report);

// The pages turned onto the paper as fed: the reading frame a quarter to the left, its top
// along the paper's left edge (as CUPS sets a landscape page on portrait paper).
std::vector<sheet_page> turned_for_feeding(const envelope_type& e, std::vector<sheet_page> pages);
