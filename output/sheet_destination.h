// Label runs placed on a named label sheet: a printer on the lp route with a sheet set
// (KOV_PRN_SHEET, KOV_LPT1_SHEET, KOV_LPT2_SHEET = a sheet's code) gets each label in its
// own box of the sheet as a PDF, instead of the text job of the layouts.
#pragma once
#include <string>
#include <vector>

#include "os/run_command.h"
#include "session/session.h"
#include "sheets/sheet_layout.h"
#include "sheets/sheet_types.h"

struct sheet_run {
    sheet_type sheet;
    std::string device;   // "PRN", "LPT1", "LPT2"
    std::string program;  // kov-sheet
    std::string queue;    // the CUPS queue of an "lp:QUEUE" setting; empty: lp's default
    std::vector<label_lines> labels;
};

// The setting that names a sheet for a printer device: "KOV_LPT1_SHEET".
std::string sheet_setting(const std::string& device);

// For a label run about to print to output_name: when it names a printer whose route is lp
// and whose sheet setting is set, the run becomes a sheet run (s.print.sheet). False, with
// the reason, when the sheet cannot be used (not known, not supported, no kov-sheet).
bool start_sheet_run(session& s, std::string& why);

// The next label of a sheet run (nullptr: a box left empty).
void add_sheet_label(session& s, const address_entry* e);

// Places the labels, draws the PDF and hands it to lp. The run's sheet is gone afterwards;
// what did not fit is left on the separator row (s.separator_notice).
job_result finish_sheet_run(session& s);
