// The F1 path of kovset: the chart of all 256 attributes and the five colour questions.
#pragma once
#include <array>
#include <cstdint>

#include "console/screen.h"

namespace kovset {

// Clears the screen and shows every attribute value 0..255 in the attribute it names.
void draw_attribute_chart(console& con);

// Asks for the five colours (header order: menu, highlight, message, list, entry) in the
// order list, highlight, entry, menu, message. The replies are read as "%d" reads them:
// numbers typed on one line answer the next questions in turn. A reply outside 0..255 or
// not a number is refused with the bell (the rest of its line with it) and the same
// colour is asked again.
void ask_colours(console& con, std::array<int16_t, 5>& colours);

}  // namespace kovset
