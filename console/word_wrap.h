// Plain console messages broken between words, so that no word is split at the screen's edge.
#pragma once
#include <string>
#include <string_view>

// The text with a line break put before each word that would run past column `width` - 1
// when written from `start_column`: a line is at most `width` - 1 characters, so that its
// own line break never leaves an empty row. A continued line starts with the blanks its
// line started with. Line breaks already in the text stay; a word longer than a whole
// line is broken where the line ends.
std::string wrap_words(std::string_view text, int start_column, int width);
