#include "interchange/vcard_scan.h"

#include <algorithm>
#include <utility>

namespace {

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_view(std::string_view text) {
    size_t from = 0, to = text.size();
    while (from < to && is_blank_char(text[from])) ++from;
    while (to > from && is_blank_char(text[to - 1])) --to;
    return text.substr(from, to - from);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view upper_b) {
    if (a.size() != upper_b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper_b[i]) return false;
    return true;
}

bool holds_ignoring_case(std::string_view text, std::string_view upper_word) {
    if (upper_word.size() > text.size()) return false;
    for (size_t i = 0; i + upper_word.size() <= text.size(); ++i)
        if (same_ignoring_case(text.substr(i, upper_word.size()), upper_word)) return true;
    return false;
}

bool ends_ignoring_case(std::string_view text, std::string_view upper_word) {
    return text.size() >= upper_word.size() && same_ignoring_case(text.substr(text.size() - upper_word.size()), upper_word);
}

// Nothing but ASCII letters and digits and the characters of `also`.
bool letters_digits_and(std::string_view text, std::string_view also) {
    return std::all_of(text.begin(), text.end(), [also](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               also.find(c) != std::string_view::npos;
    });
}

// One line of the file as an editor counts them: LF, CR LF, CR CR LF (as some phones write)
// and a CR alone each end one line.
struct physical_line {
    std::string_view text;  // without its line end
    size_t next = 0;        // where the next line starts
};

physical_line line_at(std::string_view text, size_t at) {
    // The LF first, then a CR before it (both searched with memchr: lines of any length).
    size_t end = text.find('\n', at);
    const size_t cr = text.substr(0, end == std::string_view::npos ? text.size() : end).find('\r', at);
    if (cr != std::string_view::npos) end = cr;
    if (end == std::string_view::npos) return {text.substr(at), text.size()};
    if (text[end] == '\n') return {text.substr(at, end - at), end + 1};
    size_t j = end;
    while (j < text.size() && text[j] == '\r' && j - end < 3) ++j;
    if (j < text.size() && text[j] == '\n' && j - end <= 2) return {text.substr(at, end - at), j + 1};
    return {text.substr(at, end - at), end + 1};  // a CR alone
}

// A line that begins or ends a card as it stands: BEGIN:VCARD or END:VCARD, any case, with
// blanks around it (here without them). It is never a continuation of the line before.
bool is_trimmed_card_edge(std::string_view t) {
    return same_ignoring_case(t, "BEGIN:VCARD") || same_ignoring_case(t, "END:VCARD");
}

enum class edge { none, begin, end };

// BEGIN or END with the value VCARD, as a content line: a group and parameters allowed.
edge edge_of(std::string_view line) {
    // The value is VCARD: the line ends in it (looked at first, as most lines do not).
    if (const std::string_view t = trim_view(line); t.size() < 6 || !same_ignoring_case(t.substr(t.size() - 5), "VCARD"))
        return edge::none;
    const size_t colon = value_start(line);
    if (colon == std::string_view::npos) return edge::none;
    if (!same_ignoring_case(trim_view(line.substr(colon + 1)), "VCARD")) return edge::none;
    std::string_view name = line.substr(0, colon);
    name = name.substr(0, name.find(';'));
    name = trim_view(name);
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
    name = trim_view(name);
    if (same_ignoring_case(name, "BEGIN")) return edge::begin;
    if (same_ignoring_case(name, "END")) return edge::end;
    return edge::none;
}

// A line of base64 text, here without its blanks around it.
bool is_trimmed_base64_line(std::string_view t) { return !t.empty() && letters_digits_and(t, "+/="); }

// The logical line being gathered: its text so far, and what its name and parameters say,
// found once (the search for its ":" goes on where it stopped as the line grows).
struct gathering {
    int number = 0;
    size_t start = 0;  // where its first physical line starts
    size_t end = 0;    // where the line after its last physical line starts
    std::string text;
    bool edge_line = false;
    bool blank = false;  // blanks alone (nothing is ever joined to such a line)
    size_t scanned = 0;
    bool in_quotes = false;
    size_t colon = std::string::npos;
    bool quoted_printable = false, base64 = false;
    bool sized = false;  // its room made for the lines that continue it

    void begin(int number_, size_t start_, const physical_line& line, bool edge_line_, bool blank_) {
        number = number_;
        start = start_;
        end = line.next;
        text.assign(line.text);
        edge_line = edge_line_;
        blank = blank_;
        scanned = 0;
        in_quotes = false;
        colon = std::string::npos;
        quoted_printable = base64 = sized = false;
    }
    void find_colon() {
        if (colon != std::string::npos) return;
        scanned = std::min(scanned, text.size());
        for (; scanned < text.size(); ++scanned) {
            const char c = text[scanned];
            if (c == '"') in_quotes = !in_quotes;
            else if (c == ':' && !in_quotes) {
                colon = scanned;
                const std::string_view head = std::string_view(text).substr(0, colon);
                quoted_printable = holds_ignoring_case(head, "QUOTED-PRINTABLE");
                base64 = holds_ignoring_case(head, "BASE64") || holds_ignoring_case(head, "ENCODING=B;") ||
                         ends_ignoring_case(head, "ENCODING=B");
                return;
            }
        }
    }
    bool ends_in_soft_break() {
        if (text.empty() || text.back() != '=') return false;
        find_colon();
        return quoted_printable;
    }
    // A property whose value is base64 (a photo, a sound, a key).
    bool holds_base64() {
        find_colon();
        return base64;
    }
    // A value that ends in one backslash (not an escaped one): a 2.1 card continues it on the next line.
    bool ends_in_backslash() {
        size_t n = 0;
        while (n < text.size() && text[text.size() - 1 - n] == '\\') ++n;
        if (n % 2 == 0) return false;
        find_colon();
        return colon != std::string::npos;
    }
};

// The length the physical lines from `at` on add to the logical line when they continue
// it: folds, and for a value that says so, quoted-printable soft line breaks and base64
// lines. Counted before the first of them is joined, so that the line's room is made once
// whatever their number (a line of millions of folds is not copied as it doubles).
size_t continued_length(std::string_view text, size_t at, gathering& g) {
    if (g.blank) return 0;
    size_t length = 0;
    g.find_colon();
    bool soft_break = g.ends_in_soft_break();
    while (at < text.size()) {
        const physical_line l = line_at(text, at);
        const std::string_view trimmed = trim_view(l.text);
        if (is_trimmed_card_edge(trimmed)) break;
        const bool folded = !l.text.empty() && (l.text[0] == ' ' || l.text[0] == '\t');
        if (folded || (soft_break && !trimmed.empty())) length += l.text.size() - 1;  // the indent, or the "=" it ends
        else if (is_trimmed_base64_line(trimmed) && g.holds_base64()) length += trimmed.size();
        else break;
        soft_break = g.quoted_printable && !l.text.empty() && l.text.back() == '=';
        at = l.next;
    }
    return length;
}

struct open_card {
    scanned_card card;
    size_t start = 0;  // where its BEGIN:VCARD line starts
    std::vector<std::pair<size_t, size_t>> inner;  // the spans of the cards inside it
    int begin_after_own = 0;  // a card inside it that began after its last own line
};

class scanner {
public:
    scanner(std::string_view text, const std::function<void(scanned_card&&)>& card,
            const std::function<void(std::string&&)>& note)
        : text_(text), card_(card), note_(note) {}

    void run() {
        int number = 0;
        bool soft_break = false;  // the logical line ends in a quoted-printable soft line break
        bool blank_skipped = false;
        bool pending = false;
        for (size_t at = 0; at < text_.size();) {
            const physical_line l = line_at(text_, at);
            const size_t here = at;
            at = l.next;
            ++number;
            // What the line is, told from one trim: blank, a card's edge (base64 text below).
            const std::string_view trimmed = trim_view(l.text);
            const bool blank_here = trimmed.empty();
            const bool edge_here = is_trimmed_card_edge(trimmed);
            if (!blank_here) last_text_line_ = number;
            if (pending && !line_.edge_line) {
                const size_t end_before = line_.end;
                line_.end = l.next;  // unless the line turns out to be no continuation
                if (soft_break) {
                    if (blank_here) {
                        blank_skipped = true;  // an editor's CR CR LF seen as two line ends
                        continue;
                    }
                    if (!edge_here && !(blank_skipped && looks_like_property(l.text))) {
                        make_room(here);
                        line_.text.pop_back();
                        line_.text += l.text;
                        soft_break = line_.ends_in_soft_break();
                        blank_skipped = false;
                        continue;
                    }
                    soft_break = blank_skipped = false;
                }
                if (!edge_here && !l.text.empty() && (l.text[0] == ' ' || l.text[0] == '\t') && !line_.blank) {
                    make_room(here);
                    line_.text += l.text.substr(1);
                    soft_break = line_.ends_in_soft_break();
                    continue;
                }
                if (!edge_here && is_trimmed_base64_line(trimmed) && line_.holds_base64()) {
                    make_room(here);
                    line_.text += trimmed;
                    continue;
                }
                if (!edge_here && !blank_here && line_.ends_in_backslash() && !looks_like_property(l.text)) {
                    line_.text.pop_back();
                    line_.text += "\\n";
                    line_.text += l.text;
                    continue;
                }
                line_.end = end_before;
            }
            if (!l.text.empty() && l.text[0] == '#') continue;  // a comment line
            if (pending) take();
            line_.begin(number, here, l, edge_here, blank_here);
            pending = true;
            soft_break = line_.ends_in_soft_break();
            blank_skipped = false;
        }
        if (pending) take();
        // The cards still open: each cut off where its own lines stopped.
        for (open_card& o : open_) {
            const std::string starts = " (the card starts at line " + std::to_string(o.card.first_line) + ")";
            o.card.cut = o.begin_after_own
                             ? "no END:VCARD before line " + std::to_string(o.begin_after_own) + starts
                             : "cut off by the end of the file at line " + std::to_string(last_text_line_) + starts;
            card_(std::move(o.card));
        }
        open_.clear();
    }

private:
    // Before the first line joined to the logical line: room for all that continue it.
    void make_room(size_t at) {
        if (line_.sized) return;
        line_.sized = true;
        if (const size_t more = continued_length(text_, at, line_)) line_.text.reserve(line_.text.size() + more);
    }

    // The logical line gathered.
    void take() {
        const size_t next = line_.end;
        if (line_.blank) return;
        const edge e = edge_of(line_.text);
        if (open_.empty()) {
            if (e == edge::begin) {
                begin_card(0);
                outside_ = false;
                return;
            }
            if (!outside_)
                note_("line " + std::to_string(line_.number) + ": " +
                      (e == edge::end ? "END:VCARD without BEGIN:VCARD" : "text outside the cards") + "; passed over");
            outside_ = e != edge::end;
            return;
        }
        if (e == edge::begin) {
            if (!open_.back().begin_after_own) open_.back().begin_after_own = line_.number;
            begin_card(int(open_.size()));
            return;
        }
        if (e == edge::end) {
            open_card o = std::move(open_.back());
            open_.pop_back();
            o.card.where = {text_, o.start, next, std::move(o.inner)};
            if (!open_.empty()) open_.back().inner.emplace_back(o.start, next);
            card_(std::move(o.card));
            return;
        }
        open_card& o = open_.back();
        o.card.lines.push_back({line_.number, std::move(line_.text), line_.start, line_.end});
        line_.text.clear();
        o.begin_after_own = 0;
    }

    void begin_card(int depth) {
        open_card o;
        o.card.number = ++cards_;
        o.card.first_line = line_.number;
        o.card.depth = depth;
        o.card.lines.reserve(8);  // room for a phone's usual card at once
        o.start = line_.start;
        open_.push_back(std::move(o));
    }

    std::string_view text_;
    const std::function<void(scanned_card&&)>& card_;
    const std::function<void(std::string&&)>& note_;
    gathering line_;
    std::vector<open_card> open_;
    int cards_ = 0;
    int last_text_line_ = 0;
    bool outside_ = false;  // the line before was text outside the cards
};

}  // namespace

namespace {

// The length of the physical lines from `from` to `to`, each ended by CR LF.
size_t lines_length(std::string_view text, size_t from, size_t to) {
    size_t length = 0;
    for (size_t at = from; at < to;) {
        const physical_line l = line_at(text, at);
        length += l.text.size() + 2;
        at = l.next;
    }
    return length;
}

void append_lines(std::string& out, std::string_view text, size_t from, size_t to) {
    for (size_t at = from; at < to;) {
        const physical_line l = line_at(text, at);
        out += l.text;
        out += "\r\n";
        at = l.next;
    }
}

}  // namespace

// Both are made in room of their size, counted first: a card of any length is copied once.
std::string lines_between(std::string_view text, size_t from, size_t to) {
    std::string out;
    out.reserve(lines_length(text, from, to));
    append_lines(out, text, from, to);
    return out;
}

namespace {

// Every line of the text ended by CR LF, and no other CR or LF in it: its lines as they stand.
bool crlf_lines(std::string_view s) {
    if (s.size() < 2 || s.substr(s.size() - 2) != "\r\n") return false;
    for (size_t at = 0; (at = s.find('\r', at)) != std::string_view::npos; ++at)
        if (at + 1 >= s.size() || s[at + 1] != '\n') return false;
    for (size_t at = 0; (at = s.find('\n', at)) != std::string_view::npos; ++at)
        if (at == 0 || s[at - 1] != '\r') return false;
    return true;
}

}  // namespace

std::string scanned_card::text() const {
    if (where.inner.empty()) {
        const std::string_view whole = where.file.substr(where.from, where.to - where.from);
        if (crlf_lines(whole)) return std::string(whole);
    }
    size_t length = 0, at = where.from;
    for (const auto& [skip_from, skip_to] : where.inner) {
        length += lines_length(where.file, at, skip_from);
        at = skip_to;
    }
    length += lines_length(where.file, at, where.to);
    std::string out;
    out.reserve(length);
    at = where.from;
    for (const auto& [skip_from, skip_to] : where.inner) {
        append_lines(out, where.file, at, skip_from);
        at = skip_to;
    }
    append_lines(out, where.file, at, where.to);
    return out;
}

size_t value_start(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

std::optional<std::string_view> property_name(std::string_view line, size_t colon) {
    if (colon == std::string_view::npos) return std::nullopt;
    // The name up to the first ";" (or the ":"), blanks around it allowed, in one walk.
    size_t at = 0;
    while (at < colon && is_blank_char(line[at])) ++at;
    const size_t from = at;
    size_t after_dot = from, end = from;
    for (; at < colon && line[at] != ';'; ++at) {
        const char c = line[at];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            end = at + 1;
        } else if (c == '.') {
            end = after_dot = at + 1;
        } else if (is_blank_char(c)) {
            // Blanks end the name: nothing but blanks may follow them.
            size_t rest = at;
            while (rest < colon && line[rest] != ';' && is_blank_char(line[rest])) ++rest;
            if (rest < colon && line[rest] != ';') return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (end == from) return std::nullopt;
    return line.substr(after_dot, end - after_dot);
}

bool looks_like_property(std::string_view line) { return property_name(line, value_start(line)).has_value(); }

void scan_vcards(std::string_view text, const std::function<void(scanned_card&&)>& card,
                 const std::function<void(std::string&&)>& note) {
    scanner(text, card, note).run();
}
