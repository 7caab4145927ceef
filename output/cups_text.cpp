/*
 * Prepares what lp gets for a job, the UTF-8 text and the argument list, and parses what lpoptions
 * writes about a queue. Paper sizes are all brought to points: paper_of tries written dimensions
 * before the table of known names, and system_paper goes through variables, files and the locale
 * until one gives a size. The paper's length then decides the margins, and its width the
 * characters per line against which cut_lines measures a job. The functions keep no state between
 * calls, but the line pitch and left margin passed to lp must stay those the calculations use.
 */
#include "output/cups_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "os/ascii_text.h"
#include "os/cp437.h"
#include "os/paper_settings.h"

namespace {

constexpr double points_per_line = 72.0 / 6;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool prints_nothing(char c) { return c == ' ' || c == '\t' || c == '\f' || is_line_end(c); }

// "8.5x11in", "210x297mm", "612x792" (points): width and length.
std::optional<std::pair<double, double>> dimensions(std::string_view size) {
    // strtod reads up to a terminating null, which a string_view does not promise, so it works on
    // a copy.
    std::string text(size);
    char* end = nullptr;
    double width = std::strtod(text.c_str(), &end);
    // Written as !(width > 0) so that NaN, which strtod accepts, is refused along with zero and
    // negative sizes.
    if (end == text.c_str() || *end != 'x' || !(width > 0)) return std::nullopt;
    const char* rest = end + 1;
    double length = std::strtod(rest, &end);
    if (end == rest || !(length > 0)) return std::nullopt;
    std::string unit = lower_ascii(end);
    double scale = 0;
    // The unit has to match to the end of the text: "8.5x11in" gives 612 by 792, but "8.5x11inch"
    // is refused.
    if (unit.empty() || unit == "pt") scale = 1;
    else if (unit == "in") scale = 72;
    else if (unit == "mm") scale = 72 / 25.4;
    else if (unit == "cm") scale = 72 / 2.54;
    else return std::nullopt;
    return std::pair{width * scale, length * scale};
}

struct known_paper {
    const char* name;
    double width, length;
};
// CUPS's names (the PPD's sizes in points) and libpaper's, compared without case.
constexpr known_paper known_papers[] = {
    {"Letter", 612, 792},   {"Legal", 612, 1008},   {"Executive", 522, 756}, {"Statement", 396, 612},
    {"HalfLetter", 396, 612}, {"Note", 612, 792},   {"Tabloid", 792, 1224},  {"Ledger", 1224, 792},
    {"11x17", 792, 1224},   {"A3", 842, 1191},      {"A4", 595, 842},        {"A5", 420, 595},
    {"A6", 297, 420},       {"B4", 729, 1032},      {"B5", 516, 729},        {"ISOB5", 499, 709},
    {"Folio", 612, 936},    {"Quarto", 610, 780},   {"FanFoldUS", 1071, 792},
};

// The paper of a size in millimetres, by name when it is a known one.
paper_size paper_by_millimetres(double width, double length) {
    const double w = width * 72 / 25.4, l = length * 72 / 25.4;
    // Whole millimetres seldom hit the table exactly, so each side may be off by less than 6
    // points: 216 x 279 mm is about 612.3 x 790.9 and still Letter. The first match wins, which is
    // why Letter has to stand before Note, a paper of the same size.
    for (const known_paper& k : known_papers)
        if (std::fabs(k.width - w) < 6 && std::fabs(k.length - l) < 6) return {k.name, k.width, k.length};
    std::string name = "Custom." + std::to_string(int(std::lround(width))) + "x" + std::to_string(int(std::lround(length))) + "mm";
    return {name, w, l};
}

// Unset and empty variables look alike to the callers, so both fall through to the next source.
std::string variable(const environment& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

// Territories whose locales print on Letter, for a locale that is not installed here.
bool letter_territory(const std::string& locale) {
    size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return false;
    // Two characters after the underscore are enough: "en_US.UTF-8" gives "US".
    std::string territory = locale.substr(underscore + 1, 2);
    for (const char* t : {"US", "CA", "PR", "MX", "PH", "CL", "CO", "VE", "CR", "GT", "NI", "PA", "SV"})
        if (territory == t) return true;
    return false;
}

// The paper of a locale (its LC_PAPER height and width in millimetres).
paper_size locale_paper(const std::string& name) {
    if (auto size = locale_paper_millimetres(name)) return paper_by_millimetres(size->width, size->length);
    return letter_territory(name) ? paper_size{"Letter", 612, 792} : paper_size{"A4", 595, 842};
}

}  // namespace

std::string cups_text(std::string_view job) {
    // `last` is one past the last byte to keep. It first backs up over everything that leaves no
    // mark, then moves forward again over the blanks and the one line end of that last line. "A
    // \r\n\f\r\n" thus keeps "A \r\n" and loses the form feed with what follows.
    size_t last = job.size();
    while (last > 0 && prints_nothing(job[last - 1])) --last;
    if (last == 0) return "";
    // The last line keeps its end.
    while (last < job.size() && (job[last] == ' ' || job[last] == '\t')) ++last;
    if (last < job.size() && job[last] == '\r') ++last;
    if (last < job.size() && job[last] == '\n') ++last;
    job = job.substr(0, last);
    std::string out;
    // Only an estimate: bytes from 128 up take two or three bytes each in UTF-8, and the string
    // still grows if there are many.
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
        // The text moves on before any check, so that each `continue` below goes to the next line
        // instead of reading the same one forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t slash = line.find('/'), colon = line.find(':');
        // The slash has to come before the colon; one found only among the choices does not make a
        // key.
        if (slash == std::string_view::npos || colon == std::string_view::npos || slash > colon) continue;
        std::string_view key = line.substr(0, slash);
        if (key != "PageSize" && key != "media") continue;
        std::string_view choices = line.substr(colon + 1);
        size_t star = choices.find(" *");
        if (star == std::string_view::npos) continue;
        std::string_view chosen = choices.substr(star + 2);
        chosen = chosen.substr(0, chosen.find(' '));
        // The marked choice may be the last on a line that ends in CR LF.
        if (!chosen.empty() && chosen.back() == '\r') chosen.remove_suffix(1);
        if (chosen.empty()) continue;
        // PageSize wins wherever it stands, so it returns at once, while the first usable "media"
        // line is kept until all lines have been read.
        if (key == "PageSize") return std::string(chosen);
        if (!media) media = std::string(chosen);
    }
    return media;
}

std::optional<paper_size> paper_of(std::string_view paper) {
    std::string name = lower_ascii(paper);
    // Custom and PWG names are tried before the cut at the dot, because their dimensions may hold
    // one: "na_letter_8.5x11in" would otherwise shrink to "na_letter_8". These two forms keep the
    // caller's spelling in the result; a table match returns the table's.
    if (name.rfind("custom.", 0) == 0) {
        if (auto d = dimensions(std::string_view(name).substr(7))) return paper_size{std::string(paper), d->first, d->second};
        return std::nullopt;
    }
    // The PWG names of the same papers ("na_letter_8.5x11in", "iso_a4_210x297mm").
    if (size_t last = name.rfind('_'); last != std::string::npos)
        if (auto d = dimensions(std::string_view(name).substr(last + 1))) return paper_size{std::string(paper), d->first, d->second};
    // "A4.Transverse", "Letter.Fullbleed": the same paper
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (const known_paper& k : known_papers)
        if (name == lower_ascii(k.name)) return paper_size{k.name, k.width, k.length};
    return std::nullopt;
}

system_paper_choice system_paper(const environment& env, const std::string& papersize_file) {
    // An empty or unknown name gives nothing here and the search goes on; the locale at the end
    // always yields a paper.
    if (auto p = paper_of(trimmed(variable(env, "PAPERSIZE")))) return {*p, "PAPERSIZE"};
    for (const std::string& file : {variable(env, "PAPERCONF"), papersize_file}) {
        if (file.empty()) continue;
        if (auto line = first_setting_line(file))
            if (auto p = paper_of(*line)) return {*p, file};
    }
    // The first variable that is not empty decides. The source reads "LC_PAPER " and the locale
    // even when LC_ALL or LANG supplied it.
    std::string locale = variable(env, "LC_ALL");
    if (locale.empty()) locale = variable(env, "LC_PAPER");
    if (locale.empty()) locale = variable(env, "LANG");
    if (locale.empty()) locale = "C";
    return {locale_paper(locale), "LC_PAPER " + locale};
}

page_margins margins_for(double length) {
    // Room for 64 lines of 12 points, 768 in all. Letter (792) leaves 24: top 12, bottom 11. A4
    // (842) leaves 74: top 36, bottom 37.
    const double needed = (LONGEST_PAGE + 1) * points_per_line;
    double spare = std::floor(length - needed);
    if (spare < 2) return {};  // shorter paper cannot hold the pages at all: no margins
    page_margins m;
    m.top = int(std::min(36.0, std::floor(spare / 2)));
    // Not negative, since `spare` is at least 2 here and top takes no more than half of it.
    m.bottom = int(spare) - m.top - 1;  // a point to spare, so that the last line fits whole
    return m;
}

int characters_per_line(double paper_width, int characters_per_inch) {
    double room = (paper_width - LEFT_MARGIN) * characters_per_inch / 72;
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a character. Letter at 10 per inch has room for 82.5, so 82.
    return room > 0 ? int(std::floor(room + 1e-6)) : 0;
}

int cut_lines(std::string_view job, double paper_width, int characters_per_inch) {
    const int room = characters_per_line(paper_width, characters_per_inch);
    // `column` is where the next character goes, `widest` the furthest column printed on this
    // line. They differ because CR sends `column` back to 0 for overprinting, and because blanks
    // and tabs advance it without counting as print.
    int cut = 0, column = 0, widest = 0;
    auto line_ends = [&] {
        if (widest > room) ++cut;
        column = widest = 0;
    };
    for (char c : job) {
        if (c == '\n' || c == '\f') {
            line_ends();
            continue;
        }
        if (c == '\r') column = 0;
        else if (c == '\t') column = (column / 8 + 1) * 8;
        else if (c == ' ') ++column;  // a blank at the end prints nothing
        else widest = std::max(widest, ++column);
    }
    // Counts a last line that has no line end; after a final line end `widest` is 0 and nothing is
    // added.
    line_ends();
    return cut;
}

std::vector<std::string> lp_arguments(const lp_job_settings& job) {
    // The margins hold only at six lines per inch, so the lpi option below and points_per_line
    // have to change together.
    page_margins m = margins_for(job.paper.length);
    std::vector<std::string> args{"lp"};
    if (!job.queue.empty()) args.insert(args.end(), {"-d", job.queue});
    args.insert(args.end(), {"-t", job.title,
                             "-o", "document-format=text/plain",
                             "-o", "lpi=6",
                             "-o", "cpi=" + std::to_string(job.characters_per_inch),
                             "-o", job.wrap ? "wrap=true" : "wrap=false",
                             "-o", "page-top=" + std::to_string(m.top),
                             "-o", "page-bottom=" + std::to_string(m.bottom),
                             "-o", "page-left=" + std::to_string(LEFT_MARGIN),
                             "-o", "page-right=0"});
    return args;
}

std::optional<queue_state> queue_state_of(std::string_view text) {
    auto value = [&](std::string_view key) -> std::optional<std::string_view> {
        // Finds the key only at the start of a word, so a longer name that merely ends in it is
        // skipped. The value runs to the next blank or line end.
        for (size_t at = 0; (at = text.find(key, at)) != std::string_view::npos; at += key.size()) {
            if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
            std::string_view rest = text.substr(at + key.size());
            return rest.substr(0, rest.find_first_of(" \r\n"));
        }
        return std::nullopt;
    };
    auto uri = value("printer-uri-supported=");
    auto state = value("printer-state=");
    if (!uri && !state) return std::nullopt;
    queue_state q;
    // The name is what follows the last slash: "/printers/Office" gives "Office". Without a slash
    // rfind gives npos, which plus one is 0, and the whole value is taken.
    if (uri) q.name = std::string(uri->substr(uri->rfind('/') + 1));
    auto reasons = value("printer-state-reasons=");
    // Either sign is enough. The reasons are searched for the word, since it may be only a part of
    // the value.
    q.paused = (state && *state == "5") || (reasons && reasons->find("paused") != std::string_view::npos);
    return q;
}
