// Label runs placed on a named label sheet: a printer on the lp route with a sheet set
// (KOV_PRN_SHEET, KOV_LPT1_SHEET, KOV_LPT2_SHEET = a sheet's code) gets each label in its
// own box of the sheet as a PDF, instead of the text job of the layouts. The sheets, their
// placing and the PDF are the helper program's (kov-sheet): kov only gathers the labels.
#pragma once
#include <string>

#include "session/session.h"

// The setting that names a sheet for a printer device: "KOV_LPT1_SHEET".
std::string sheet_setting(const std::string& device);
// The setting beside it for where the lines stand in each box: "KOV_LPT1_SHEET_ALIGN"
// (top-left, the default, or centre).
std::string sheet_place_setting(const std::string& device);

// For a label run whose output just opened on output_name: when it names a printer whose
// route is lp and whose sheet setting is set, the run's output becomes that sheet (its
// text job is let go unsent). False, with the reason, when the sheet cannot be used (not
// known, not supported, no kov-sheet).
bool start_sheet_run(session& s, std::string& why);
