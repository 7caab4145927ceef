// The name list screen's own variables: paging, the highlight and the pending full redraw.
#pragma once
#include <cstdint>
#include <string>

struct list_state {
    int16_t names_per_column = 20;
    int16_t names_per_page = 40;
    int16_t page_number = 0;
    int16_t highlighted_entry = 0;
    int16_t highlight_row = 1;
    int16_t highlight_column = 1;
    bool end_of_list_shown = false;
    bool full_redraw_pending = true;  // the first drawing clears the screen and draws the frame
    int16_t current_entry = 0;        // the slot handed to Tab, Enter, P and Del
    std::string find_text;            // the last text looked for with "/" (code page 437)
    // A reason a command leaves for the separator row, shown there until the next key.
    std::string separator_notice;
    bool separator_notice_shown = false;
};
