// The preview of a sheet run on the text screen, before a sheet is spent.
#pragma once
#include <vector>

#include "console/screen.h"
#include "sheets/sheet_layout.h"
#include "sheets/sheet_types.h"

// Draws the sheet pages scaled to the screen, one at a time: the paper's outline, each
// label's box with the first letters of its first line ("~" after a line set smaller, "!"
// after one cut or left out), boxes left empty (and those before the start label) as dots,
// and the start label highlighted.
// PgDn and PgUp turn the pages; true when Enter asks to print, false for Esc.
bool preview_sheets(console& con, const sheet_type& sheet, const std::vector<sheet_page>& pages,
                    const sheet_run_report& report);

// Draws page `index` (from 0) as preview_sheets does, without waiting for a key.
void draw_sheet_preview(console& con, const sheet_type& sheet, const std::vector<sheet_page>& pages, size_t index,
                        const sheet_run_report& report);
