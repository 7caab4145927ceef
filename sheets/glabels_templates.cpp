/*
 * Reads gLabels XML with a small tag scanner and sorts each template into usable sheets or refused
 * ones with a reason. The tag reader yields start and end tags, read_templates collects the ones
 * it needs in a draft, and finish checks the draft and files the result. Paper sizes must be in
 * the catalogue before templates are read, because finish looks them up at once. Equivalents wait
 * in not_supported with an "equiv:" reason until resolve_equivalents replaces them, so that call
 * comes last. Lengths are held in millimetres, with a negative value for one that is missing.
 */
#include "sheets/glabels_templates.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace {

// One element's start tag: its name and attributes (an end tag has a name beginning "/").
struct tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool self_closing = false;
    // A missing attribute reads the same as an empty one, so callers get "", which
    // template_length_mm turns into -1 and whole into 0.
    std::string attribute(const char* key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
};

// Replaces the five named XML entities and keeps any other as written: "A&amp;B" gives "A&B",
// while "&#233;" stays "&#233;".
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t end = text.find(';', i);
        // An ampersand with no semicolon after it starts no entity, so the rest is copied
        // unchanged.
        if (end == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else out += text.substr(i, end - i + 1);
        // The loop's own step then moves past the semicolon.
        i = end;
    }
    return out;
}

// The tags of a document in order, comments, declarations and text passed over.
class tag_reader {
public:
    explicit tag_reader(std::string_view xml) : xml_(xml) {}
    std::optional<tag> next() {
        for (;;) {
            size_t open = xml_.find('<', at_);
            if (open == std::string_view::npos) return std::nullopt;
            // Comments are skipped whole, up to "-->", so that a template inside one is not read
            // as a tag. An unclosed comment uses up the rest of the text.
            if (xml_.compare(open, 4, "<!--") == 0) {
                size_t end = xml_.find("-->", open + 4);
                at_ = end == std::string_view::npos ? xml_.size() : end + 3;
                continue;
            }
            if (open + 1 < xml_.size() && (xml_[open + 1] == '?' || xml_[open + 1] == '!')) {
                size_t end = xml_.find('>', open);
                at_ = end == std::string_view::npos ? xml_.size() : end + 1;
                continue;
            }
            return parse(open + 1);
        }
    }

private:
    // Reads one tag from the character after "<" and leaves at_ behind its ">", where next() goes
    // on searching. Text that stops inside a tag still yields what was read so far.
    std::optional<tag> parse(size_t i) {
        tag t;
        auto space = [&] {
            while (i < xml_.size() && std::isspace(uint8_t(xml_[i]))) ++i;
        };
        size_t name_start = i;
        while (i < xml_.size() && !std::isspace(uint8_t(xml_[i])) && xml_[i] != '>' && xml_[i] != '/') ++i;
        // Stepping over the leading slash keeps it in the name, so "</Template>" is returned as
        // "/Template".
        if (i < xml_.size() && xml_[i] == '/' && i == name_start) ++i;  // an end tag
        while (i < xml_.size() && !std::isspace(uint8_t(xml_[i])) && xml_[i] != '>') ++i;
        t.name = std::string(xml_.substr(name_start, i - name_start));
        // With no blank before the slash, as in "<Layout/>", the scan above takes it into the
        // name: "Layout/" becomes "Layout", marked self-closing.
        if (!t.name.empty() && t.name.back() == '/') {
            t.name.pop_back();
            t.self_closing = true;
        }
        for (;;) {
            space();
            if (i >= xml_.size()) {
                at_ = xml_.size();
                return t;
            }
            if (xml_[i] == '>') {
                at_ = i + 1;
                return t;
            }
            if (xml_[i] == '/') {
                t.self_closing = true;
                ++i;
                continue;
            }
            size_t key_start = i;
            while (i < xml_.size() && xml_[i] != '=' && xml_[i] != '>' && !std::isspace(uint8_t(xml_[i]))) ++i;
            std::string key(xml_.substr(key_start, i - key_start));
            space();
            // A name without a value is dropped, and the loop goes on from where the name ended.
            if (i >= xml_.size() || xml_[i] != '=') {
                if (key.empty()) ++i;
                continue;
            }
            ++i;
            space();
            if (i >= xml_.size()) continue;
            char quote = xml_[i];
            if (quote != '"' && quote != '\'') continue;
            // The value runs to the matching quote, so a ">" or the other kind of quote inside it
            // does not end the tag. If the quote is never closed, the value takes the remaining
            // text and the check at the top of the loop ends the tag.
            size_t end = xml_.find(quote, i + 1);
            if (end == std::string_view::npos) end = xml_.size();
            t.attributes[key] = unescape(xml_.substr(i + 1, end - i - 1));
            i = end + 1;
        }
    }

    // Only a view: the text must outlive the reader.
    std::string_view xml_;
    size_t at_ = 0;
};

// A template as the file describes it, before its paper and kind are checked.
struct template_draft {
    std::string brand, part, size, equiv, description;
    double width = -1, height = -1;  // the paper, for size "Other"
    std::string kind;                // the Label-... element first met
    int label_elements = 0;
    int layouts = 0;
    double label_width = -1, label_height = -1;
    int nx = 0, ny = 0;
    double x0 = -1, y0 = -1, dx = -1, dy = -1;
};

// Reads the digits at the start of the text. Text that does not start with a number, or one too
// large for an int, gives 0, which finish refuses as a count of columns or rows.
int whole(const std::string& text) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() ? n : 0;
}

// Files a completed draft as exactly one catalogue item: a sheet, a refusal with its reason, or a
// pending equivalent. The checks run in order and the first that fails gives the reason.
void finish(const template_draft& d, template_catalogue& into) {
    const std::string code = d.brand.empty() ? d.part : d.brand + " " + d.part;
    if (!d.equiv.empty()) {
        // Resolved later; kept with the equivalent's part in the reason field.
        into.not_supported.push_back({code, "equiv:" + d.equiv});
        return;
    }
    auto refuse = [&](std::string reason) { into.not_supported.push_back({code, std::move(reason)}); };
    if (d.kind != "Label-rectangle") {
        if (d.kind.empty()) refuse("no label shape");
        else refuse(d.kind.substr(6) + " labels");
        return;
    }
    if (d.label_elements > 1 || d.layouts > 1) return refuse("more than one layout on a sheet");
    if (d.layouts == 0) return refuse("no layout");
    double pw = -1, ph = -1;
    // A size listed by its id wins; the template's own width and height count only for "Other".
    // Any other size leaves both at -1 and is refused below.
    if (auto p = into.papers.find(d.size); p != into.papers.end()) {
        pw = p->second.first;
        ph = p->second.second;
    } else if (d.size == "Other") {
        pw = d.width;
        ph = d.height;
    } else if (d.size == "roll" || d.size == "Roll") {
        return refuse("labels on a roll");
    }
    if (pw <= 0 || ph <= 0) return refuse("paper \"" + d.size + "\" not known");
    // A pitch is required only where there is more than one column or row, since a single one has
    // no neighbour to be measured from.
    if (d.label_width <= 0 || d.label_height <= 0 || d.nx < 1 || d.ny < 1 || d.x0 < 0 || d.y0 < 0 ||
        (d.nx > 1 && d.dx <= 0) || (d.ny > 1 && d.dy <= 0))
        return refuse("sizes missing");
    sheet_type s;
    s.code = code;
    s.paper = paper_name(pw, ph);
    s.paper_width = pw;
    s.paper_height = ph;
    s.columns = d.nx;
    s.rows = d.ny;
    s.label_width = d.label_width;
    s.label_height = d.label_height;
    s.left = d.x0;
    s.top = d.y0;
    // With one column the label's own width stands in for the pitch, so the field holds a usable
    // length even when dx was missing.
    s.column_pitch = d.nx > 1 ? d.dx : d.label_width;
    s.row_pitch = d.ny > 1 ? d.dy : d.label_height;
    s.description = d.description;
    // The far edge of the last column and row must lie on the paper, with half a millimetre
    // allowed for rounding. Three columns of 63.5 mm with left 7 and pitch 66 end at 7 + 132 +
    // 63.5 = 202.5, which fits a width of 210.
    if (s.left + (s.columns - 1) * s.column_pitch + s.label_width > pw + 0.5 ||
        s.top + (s.rows - 1) * s.row_pitch + s.label_height > ph + 0.5)
        return refuse("labels beyond the paper");
    into.sheets.push_back(std::move(s));
}

}  // namespace

// Works through points except for mm and cm, which are returned directly. "2.625in" is 189 points,
// and 189 * 25.4 / 72 gives 66.675 mm. Blanks around the text and before the unit are ignored; an
// unknown unit gives -1.
double template_length_mm(std::string_view text) {
    while (!text.empty() && std::isspace(uint8_t(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(uint8_t(text.back()))) text.remove_suffix(1);
    std::string number(text);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return -1;
    std::string_view unit(end);
    while (!unit.empty() && std::isspace(uint8_t(unit.front()))) unit.remove_prefix(1);
    double points;
    if (unit.empty() || unit == "pt") points = value;
    else if (unit == "in") points = value * 72;
    else if (unit == "mm") return value;
    else if (unit == "cm") return value * 10;
    else if (unit == "pc") points = value * 12;
    else return -1;
    return points * 25.4 / 72;
}

void read_paper_sizes(std::string_view xml, template_catalogue& into) {
    tag_reader reader(xml);
    while (auto t = reader.next()) {
        if (t->name != "Paper-size") continue;
        double w = template_length_mm(t->attribute("width")), h = template_length_mm(t->attribute("height"));
        // A size without two positive lengths is passed over, and a later one with the same id
        // replaces the earlier.
        if (w > 0 && h > 0) into.papers[t->attribute("id")] = {w, h};
    }
}

// Keeps at most one draft open. Label and layout tags count only while it is, and the draft is
// filed at its end tag, at the next template or at the end of the text.
void read_templates(std::string_view xml, template_catalogue& into) {
    tag_reader reader(xml);
    std::optional<template_draft> draft;
    while (auto t = reader.next()) {
        if (t->name == "Template") {
            if (draft) finish(*draft, into);
            draft.emplace();
            draft->brand = t->attribute("brand");
            draft->part = t->attribute("part");
            if (draft->part.empty()) draft->part = t->attribute("name");
            draft->size = t->attribute("size");
            draft->equiv = t->attribute("equiv");
            draft->description = t->attribute("_description");
            if (draft->description.empty()) draft->description = t->attribute("description");
            draft->width = template_length_mm(t->attribute("width"));
            draft->height = template_length_mm(t->attribute("height"));
            // A self-closing template has no end tag to wait for, so it is filed now; left open,
            // it would take in tags that follow it.
            if (t->self_closing) {
                finish(*draft, into);
                draft.reset();
            }
        } else if (t->name == "/Template") {
            if (draft) finish(*draft, into);
            draft.reset();
        } else if (draft && t->name.rfind("Label-", 0) == 0) {
            // Every label element is counted but only the first is measured; finish refuses a
            // rectangular template with more than one. End tags begin with "/" and so do not add
            // to the count.
            ++draft->label_elements;
            if (draft->kind.empty()) {
                draft->kind = t->name;
                draft->label_width = template_length_mm(t->attribute("width"));
                draft->label_height = template_length_mm(t->attribute("height"));
            }
        } else if (draft && t->name == "Layout") {
            // The same holds for layouts: the first gives the numbers, later ones only raise the
            // count.
            if (++draft->layouts == 1) {
                draft->nx = whole(t->attribute("nx"));
                draft->ny = whole(t->attribute("ny"));
                draft->x0 = template_length_mm(t->attribute("x0"));
                draft->y0 = template_length_mm(t->attribute("y0"));
                draft->dx = template_length_mm(t->attribute("dx"));
                draft->dy = template_length_mm(t->attribute("dy"));
            }
        }
    }
    if (draft) finish(*draft, into);
}

// Turns each pending equivalent into a copy of the sheet it names, under its own code, or into a
// refusal that names the part. Other refusals are kept as they are.
void resolve_equivalents(template_catalogue& catalogue) {
    std::vector<template_catalogue::unsupported> kept;
    std::vector<sheet_type> added;
    for (const auto& u : catalogue.not_supported) {
        if (u.reason.rfind("equiv:", 0) != 0) {
            kept.push_back(u);
            continue;
        }
        const std::string part = u.reason.substr(6);
        const size_t blank = u.code.rfind(' ');
        // An equivalent names only a part, so the brand is taken from its own code: "Avery 8160"
        // with "equiv:5160" looks for "Avery 5160".
        const std::string brand = blank == std::string::npos ? std::string() : u.code.substr(0, blank);
        const std::string wanted = brand.empty() ? part : brand + " " + part;
        const sheet_type* found = nullptr;
        for (const sheet_type& s : catalogue.sheets)
            if (s.code == wanted) found = &s;
        if (found) {
            sheet_type s = *found;
            s.code = u.code;
            added.push_back(std::move(s));
            continue;
        }
        std::string reason = "like " + part + ", which is not supported";
        // When the named template was itself refused, its reason is passed on, as in "like 5160:
        // round labels". Entries still marked "equiv:" are left out, because that mark is not a
        // reason to show.
        for (const auto& other : catalogue.not_supported)
            if (other.code == wanted && other.reason.rfind("equiv:", 0) != 0) reason = "like " + part + ": " + other.reason;
        kept.push_back({u.code, reason});
    }
    catalogue.not_supported = std::move(kept);
    // Appended after the loop, so the search above runs only over sheets that have a layout of
    // their own.
    for (auto& s : added) catalogue.sheets.push_back(std::move(s));
}
