/*
 * Prepares a code page 437 job and the lp command that prints it. The paper takes a path of its
 * own: default_paper finds the marked name in the queue's listing, paper_length turns a name into
 * points, and lp_arguments gets its margins for that length from margins_for. A paper that is not
 * known stays an empty optional until lp_arguments puts Letter's length in its place.
 */
#include "os/cups_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/cp437.h"

namespace {

constexpr double points_per_line = 72.0 / 6;
constexpr double letter_length = 792;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// "Custom.8.5x11in", "Custom.210x297mm", "Custom.612x792" (points).
std::optional<double> custom_length(std::string_view size) {
    // The width before the x is not checked: "8.5x11in" leaves "11in", which gives 11 * 72 = 792
    // points.
    size_t x = size.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    std::string rest(size.substr(x + 1));
    char* end = nullptr;
    double value = std::strtod(rest.c_str(), &end);
    // Written as a negation so that a NaN read by strtod is refused along with zero and negative
    // lengths.
    if (end == rest.c_str() || !(value > 0)) return std::nullopt;
    std::string unit = lower(end);
    if (unit.empty() || unit == "pt") return value;
    if (unit == "in") return value * 72;
    if (unit == "mm") return value * 72 / 25.4;
    if (unit == "cm") return value * 72 / 2.54;
    return std::nullopt;
}

}  // namespace

std::string cups_text(std::string_view job) {
    size_t last_form_feed = job.rfind('\f');
    // "text\f\r\n" is cut to "text\f", while a job with anything but line ends after its last form
    // feed is kept whole.
    if (last_form_feed != std::string_view::npos &&
        std::all_of(job.begin() + long(last_form_feed) + 1, job.end(), is_line_end))
        job = job.substr(0, last_form_feed + 1);
    // True for an empty job as well; a space or a tab is enough to make the job count as
    // printable.
    if (std::all_of(job.begin(), job.end(), [](char c) { return is_line_end(c) || c == '\f'; })) return "";
    std::string out;
    out.reserve(job.size() + job.size() / 4);
    for (char c : job) {
        if (is_line_end(c) || c == '\f' || c == '\t') out += c;
        else out += utf8_encode(cp437_to_unicode(uint8_t(c)));
    }
    return out;
}

std::optional<std::string> default_paper(std::string_view text) {
    std::optional<std::string> media;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t slash = line.find('/'), colon = line.find(':');
        if (slash == std::string_view::npos || colon == std::string_view::npos || slash > colon) continue;
        std::string_view key = line.substr(0, slash);
        if (key != "PageSize" && key != "media") continue;
        std::string_view choices = line.substr(colon + 1);
        // The star marks a choice only after a space: " Letter *A4 Legal" gives "A4", cut at the
        // next space.
        size_t star = choices.find(" *");
        if (star == std::string_view::npos) continue;
        std::string_view chosen = choices.substr(star + 2);
        chosen = chosen.substr(0, chosen.find(' '));
        if (!chosen.empty() && chosen.back() == '\r') chosen.remove_suffix(1);
        if (chosen.empty()) continue;
        // PageSize wins wherever it stands in the listing; the first marked media is held back
        // until the end in case no PageSize follows.
        if (key == "PageSize") return std::string(chosen);
        if (!media) media = std::string(chosen);
    }
    return media;
}

std::optional<double> paper_length(std::string_view paper) {
    std::string name = lower(paper);
    if (name.rfind("custom.", 0) == 0) return custom_length(std::string_view(name).substr(7));
    // The PWG names of the same papers ("na_letter_8.5x11in", "iso_a4_210x297mm").
    if (size_t x = name.find('_'); x != std::string::npos) {
        // The size follows the last underscore: "iso_a4_210x297mm" gives 297 mm, about 842 points.
        // A name without a readable size goes on to the table.
        size_t last = name.rfind('_');
        if (auto length = custom_length(std::string_view(name).substr(last + 1))) return length;
    }
    // The cut has to come after the sizes are read, since "8.5x11in" holds a dot itself.
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);  // "A4.Transverse", "Letter.Fullbleed"
    static const struct {
        const char* name;
        double length;
    } known[] = {
        {"letter", 792},   {"legal", 1008}, {"executive", 756}, {"statement", 612}, {"tabloid", 1224},
        {"ledger", 1224},  {"a3", 1191},    {"a4", 842},        {"a5", 595},        {"a6", 420},
        {"b4", 1032},      {"b5", 729},     {"isob5", 709},     {"folio", 936},     {"fanfoldus", 792},
    };
    for (const auto& k : known)
        if (name == k.name) return k.length;
    return std::nullopt;
}

page_margins margins_for(double length) {
    // One line more than the longest page: 64 * 12 = 768 points.
    const double needed = (LONGEST_PAGE + 1) * points_per_line;
    double spare = std::floor(length - needed);
    if (spare < 2) return {};  // shorter paper cannot hold the pages at all: no margins
    page_margins m;
    m.top = int(std::min(36.0, std::floor(spare / 2)));
    // Letter leaves 792 - 768 = 24 points, so the top is 12 and the bottom 11; A4 at 842 leaves
    // 74, so the top stops at 36 and the bottom is 37.
    m.bottom = int(spare) - m.top - 1;  // a point to spare, so that the last line fits whole
    return m;
}

std::vector<std::string> lp_arguments(const std::string& title, int characters_per_inch,
                                      std::optional<double> length) {
    page_margins m = margins_for(length.value_or(letter_length));
    return {"lp",
            "-t", title,
            "-o", "document-format=text/plain",
            "-o", "lpi=6",
            "-o", "cpi=" + std::to_string(characters_per_inch),
            "-o", "wrap=false",
            "-o", "page-top=" + std::to_string(m.top),
            "-o", "page-bottom=" + std::to_string(m.bottom)};
}
