// Label runs placed on a named label sheet: a printer on the lp route with a sheet set
// (KOV_PRN_SHEET, KOV_LPT1_SHEET, KOV_LPT2_SHEET = a sheet's code) gets each label in its
// own box of the sheet as a PDF, instead of the text job of the layouts. The sheets, their
// placing and the PDF are the helper program's (kov-sheet): kov only gathers the labels.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "os/run_command.h"
#include "session/session.h"

struct sheet_run {
    std::string code;     // the sheet as the setting names it
    std::string paper;    // its paper, as CUPS names it
    std::string device;   // "PRN", "LPT1", "LPT2"
    std::string program;  // kov-sheet
    std::string queue;    // the CUPS queue of an "lp:QUEUE" setting; empty: lp's default
    // Each label's lines in UTF-8, or nothing for a box left empty.
    std::vector<std::optional<std::vector<std::string>>> labels;
};

// The setting that names a sheet for a printer device: "KOV_LPT1_SHEET".
std::string sheet_setting(const std::string& device);

// For a label run about to print to output_name: when it names a printer whose route is lp
// and whose sheet setting is set, the run becomes a sheet run (s.print.sheet). False, with
// the reason, when the sheet cannot be used (not known, not supported, no kov-sheet).
bool start_sheet_run(session& s, std::string& why);

// The next label of a sheet run (nullptr: a box left empty).
void add_sheet_label(session& s, const address_entry* e);

// Has the labels placed and drawn and hands the PDF to lp. The run's sheet is gone
// afterwards; what did not fit is left on the separator row (s.separator_notice).
job_result finish_sheet_run(session& s);
