// The pages of a sheet run as the PDF helper program (kov-sheet) reads them: one line per
// page, box and line of text, millimetres and points, text in UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "sheets/sheet_layout.h"
#include "sheets/sheet_types.h"

// "kov-sheet 1", "paper W H", then for each page "page", its boxes ("box X Y W H", the test
// page only) and its lines ("text X BASELINE SIZE TEXT"; "turned X BASELINE SIZE TEXT" for a
// line that runs up the paper from X, BASELINE).
std::string sheet_job(const sheet_type& sheet, const std::vector<sheet_page>& pages);
// The same in parts, for pages made one at a time: the job's first lines, then each page.
std::string sheet_job_head(const sheet_type& sheet);
void add_job_page(std::string& job, const sheet_page& page);

// The labels of a sheet run as kov hands them to the helper ("kov-sheet --place CODE"):
// "kov-labels 1", then for each label "label" and its lines ("line TEXT"), or "blank" for
// a box left empty. The helper answers with the number of lines that did not fit on a line
// of its own, then the PDF.
std::string labels_job(const std::vector<label_lines>& labels);
// The labels of such a job; nothing when it is not one.
std::optional<std::vector<label_lines>> read_labels_job(std::string_view job);

// The name of the helper program, installed beside kov.
inline constexpr const char* sheet_program_name = "kov-sheet";

// Where the helper is: KOV_SHEET_PROGRAM when set, else beside the running program's own
// executable; empty when it is not there (kov was built without cairo).
std::string find_sheet_program(const environment& env);

// The lp command for the PDF of a sheet run: the title, the queue (lp's default when
// empty), the sheet's paper (as CUPS names it: "A4"; a size of its own, "Custom.WxHmm", as
// media alone, which CUPS matches to the queue's page of that size) and no scaling.
std::vector<std::string> sheet_lp_arguments(const std::string& title, const std::string& paper, const std::string& queue);
