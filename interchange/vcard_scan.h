// The cards of a vCard file in one pass: its lines as an editor counts them, content lines unfolded, and where each card begins and ends.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One content line of a card, unfolded: folds, quoted-printable soft line breaks, base64
// lines without indent and 2.1 values continued after a backslash joined into it.
struct content_line {
    int number = 0;    // the line of the file it starts on, counted from 1
    std::string text;  // without its line end
    size_t start = 0, end = 0;  // its physical lines in the text: where the first starts, where the next after them starts
};

struct scanned_card {
    int number = 0;      // the cards counted in the order they begin, from 1
    int first_line = 0;  // the line of its BEGIN:VCARD
    int depth = 0;       // 0 for a card of the file, 1 for a card inside one (vCard 2.1's AGENT), ...
    // Its own content lines between BEGIN and END, blank lines and comment lines left out;
    // the lines of a card inside it belong to that card alone.
    std::vector<content_line> lines;
    // Its lines as they stand in the file, BEGIN:VCARD to END:VCARD, each ended by CR LF,
    // without those of a card inside it; "" for a card without END:VCARD. Made from the
    // file's text when asked, while the card is handed on (so that a card whose text is
    // not kept costs nothing, and one that is costs its length once).
    std::string text() const;
    // Where it stands in the file's text: from its BEGIN:VCARD line to the end of its
    // END:VCARD line, and the spans of the cards inside it; nothing for a card without END.
    struct place {
        std::string_view file;
        size_t from = 0, to = 0;
        std::vector<std::pair<size_t, size_t>> inner;
    } where;
    // Why a card has no END:VCARD of its own, with the lines ("no END:VCARD before line 7
    // (the card starts at line 1)", "cut off by the end of the file at line 9 (...)").
    std::optional<std::string> cut;
};

// Reads the text (the file's bytes without a byte order mark, UTF-16 made UTF-8) and hands
// on each card when it ends: a card inside another before the one around it, the cards
// still open at the end of the file in the order they began. A line BEGIN:VCARD (any case,
// blanks before it allowed) always begins a card, and BEGIN:VCARD and END:VCARD are never
// joined to the line before. Lines outside the cards are passed over, each run of them
// with one note ("line 12: text outside the cards; passed over"). Time and memory follow
// the file's length and the largest card, whatever the shape of its lines.
void scan_vcards(std::string_view text, const std::function<void(scanned_card&&)>& card,
                 const std::function<void(std::string&&)>& note);

// The physical lines of the text from `from` to `to` as they stand, each ended by CR LF.
std::string lines_between(std::string_view text, size_t from, size_t to);

// Where a content line's name and parameters end: the first ":" outside double quotes
// (npos for none).
size_t value_start(std::string_view line);

// A content line: a name (a group before it allowed) of letters, digits and "-", then
// parameters, then ":" and the value.
bool looks_like_property(std::string_view line);
// The name of such a line, in its own case and without its group ("tel" of
// "item1.tel;type=home:..."), given where its name and parameters end (value_start);
// nothing for a line that is no content line.
std::optional<std::string_view> property_name(std::string_view line, size_t colon);
