/*
 * Copies the text in one pass, deciding at each blank whether the next word still fits; if not, a
 * line break and the line's own indentation take the blank's place.
 */
#include "console/word_wrap.h"

#include <algorithm>

std::string wrap_words(std::string_view text, int start_column, int width) {
    // At least 1, so that a zero or negative width still leaves room for a character on each line.
    const size_t most = size_t(std::max(2, width) - 1);
    std::string out;
    size_t column = size_t(std::max(0, start_column));
    size_t indent = 0;           // blanks at the start of the current line
    bool line_start = true;      // nothing but blanks written on this line yet
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            out += c;
            column = 0;
            indent = 0;
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ') {
            if (line_start) ++indent;
            // A blank between words: the next word decides whether a new line starts.
            size_t end = text.find_first_of(" \r\n", i + 1);
            if (end == std::string_view::npos) end = text.size();
            size_t word = end - (i + 1);
            // At width 10 a line holds 9: after "hello", "you" ends at 9 and stays, while "world"
            // would reach 11 and moves down. A word that even a fresh line cannot hold is not
            // moved.
            if (!line_start && word > 0 && column + 1 + word > most && indent + word <= most) {
                out += '\n';
                out.append(indent, ' ');
                column = indent;
                ++i;
                continue;
            }
            if (column >= most) {
                out += '\n';
                column = 0;
            }
            out += ' ';
            ++column;
            ++i;
            continue;
        }
        line_start = false;
        // A word that could not be moved whole is cut here and goes on under the same indentation.
        if (column >= most) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        }
        out += c;
        ++column;
        ++i;
    }
    return out;
}
