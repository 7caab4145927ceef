/*
 * Draws the attribute chart, then puts the questions on the rows below it. The chart must come
 * first, since drawing it clears the whole screen, while asking blanks only the question rows.
 * Each question shows its sample in the colour now held, and an accepted reply goes straight into
 * the caller's array.
 */
#include "kovset/colour_questions.h"

#include <cstdio>
#include <string>

#include "kovset/colour_file.h"

namespace kovset {
namespace {

struct colour_question {
    colour_slot colour;
    const char* sample;
    int number_column;
    const char* prompt;
};

// Rows stand in asking order; the slot in each, not its position, picks the element of the colours
// array.
constexpr colour_question questions[] = {
    {list, "This is the colour for the name list", 65, "\n Enter new number for this colour "},
    {highlight, "This is the colour for highlighted name", 50, "\n Enter new number for this colour "},
    {entry, "This is the colour for displaying name and address", 65, "\n Enter new number for this colour "},
    {menu, "This is the colour for the menu at bottom of screen", 65, "\n Enter new number for this colour "},
    {message, "This is the current instruction message display", 65, "\n Enter new number for this display "},
};

constexpr int sample_row = 21;

void blank_question_rows(console& con) { con.scroll_window(21, 0, 23, 79, 0, 6, 7); }

}  // namespace

void draw_attribute_chart(console& con) {
    con.clear_screen(con.screen_rows, con.screen_columns);
    for (int v = 0; v < 256; ++v) {
        char text[8];
        std::snprintf(text, sizeof text, "%3d ", v);
        // Values run down 16 rows, then on to the next four-character column: 37 lands on row 5,
        // column 8. The last row is 15, clear of the questions.
        con.set_cursor(v % 16, 4 * (v / 16));
        con.put_text(con.use_bios_output, v, text);
    }
}

void ask_colours(console& con, std::array<int16_t, 5>& colours) {
    const size_t last = std::size(questions) - 1;
    for (size_t q = 0; q <= last; ++q) {
        // A reference, so a refused reply leaves the old value to be shown again, and an accepted
        // one is stored at once.
        int16_t& colour = colours[questions[q].colour];
        for (;;) {
            con.set_cursor(sample_row, 1);
            con.put_text(con.use_bios_output, colour, questions[q].sample);
            con.set_cursor(sample_row, questions[q].number_column);
            char number[16];
            std::snprintf(number, sizeof number, "Number %3d", colour);
            con.console_write(number);
            con.console_write(questions[q].prompt);
            std::optional<long> reply = con.read_number_in_turn();
            if (reply && *reply >= 0 && *reply <= 255) {
                colour = int16_t(*reply);
                break;
            }
            // Not an attribute: ask for the same colour again on a clean question area,
            // and the numbers typed after it are not taken for the next colours.
            con.drop_typed_rest();
            con.console_char('\a');
            blank_question_rows(con);
        }
        // The last question stays on the screen.
        if (q < last) blank_question_rows(con);
    }
}

}  // namespace kovset
