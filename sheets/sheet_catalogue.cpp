/*
 * Gathers label templates from a list of folders into one catalogue, finds a sheet by its code and
 * describes everything found as text. Loading goes folder by folder, paper sizes ahead of
 * templates, and ends with one step that resolves equivalents over the whole catalogue. Built-in
 * sheets are not copied into the catalogue: lookup and listing ask built_in_sheets() for them, so
 * even an empty catalogue finds them. Lookup goes from the exact code to the part alone and
 * returns either a copy of the sheet or a sentence for the user.
 */
#include "sheets/sheet_catalogue.h"

#include <cstdio>

#include "os/folder_files.h"
#include "sheets/sheet_layout.h"

std::vector<std::string> default_template_folders(const environment& env) {
    std::vector<std::string> folders = {"/usr/share/libglabels-3.0/templates", "/usr/share/glabels-qt/templates",
                                        "/usr/local/share/libglabels-3.0/templates", "/usr/local/share/glabels-qt/templates"};
    // A variable set to nothing counts as not set: an empty XDG_CONFIG_HOME falls back to
    // ~/.config, and an empty HOME adds no folder at the root.
    auto set = [&](const char* name) {
        auto it = env.find(name);
        return it == env.end() || it->second.empty() ? std::string() : it->second;
    };
    const std::string home = set("HOME");
    if (std::string config = set("XDG_CONFIG_HOME"); !config.empty()) folders.push_back(config + "/libglabels/templates");
    else if (!home.empty()) folders.push_back(home + "/.config/libglabels/templates");
    if (!home.empty()) folders.push_back(home + "/.glabels");  // gLabels' place for templates written by hand
    return folders;
}

sheet_catalogue load_sheet_catalogue(const std::vector<std::string>& folders) {
    sheet_catalogue c;
    constexpr size_t limit = 16 << 20;
    for (const std::string& folder : folders) {
        std::vector<passed_over_file> passed_over;
        auto files = read_folder_files(folder, ".xml", limit, &passed_over);
        auto own = read_folder_files(folder, ".template", limit, &passed_over);
        for (const passed_over_file& p : passed_over)
            c.passed_over.push_back(folder + "/" + p.name + ": " + passed_over_reason(p.why));
        bool any = false;
        // Paper sizes get a pass of their own, so the papers are filled before this folder's first
        // template is read, wherever the file stands in the list.
        for (const auto& [name, bytes] : files)
            if (name == "paper-sizes.xml") read_paper_sizes(bytes, c.templates);
        if (c.templates.papers.empty()) {
            // Without paper-sizes.xml the two papers of the built-in sheets still hold.
            c.templates.papers["A4"] = {210, 297};
            c.templates.papers["US-Letter"] = {215.9, 279.4};
        }
        for (const auto& [name, bytes] : files) {
            // The text may stand anywhere in the name. This test also keeps paper-sizes.xml from
            // being read as templates.
            if (name.find("-templates.xml") == std::string::npos) continue;
            read_templates(bytes, c.templates);
            any = true;
        }
        // A template the user made in gLabels is a file of its own, "BRAND_PART.template".
        for (const auto& [name, bytes] : own) {
            read_templates(bytes, c.templates);
            any = true;
        }
        // A folder is listed once one of its files went to read_templates, even if no sheet came
        // of it; one with paper-sizes.xml alone is not.
        if (any) c.folders_read.push_back(folder);
    }
    // Done once, after the last folder, so that a template can be the equivalent of one that a
    // later folder brings.
    resolve_equivalents(c.templates);
    return c;
}

namespace {

// The part of a "BRAND PART" code.
std::string_view part_of(std::string_view code) {
    // Cut at the first blank only: "A B 100" gives "B 100", and a code without a blank is its own
    // part.
    size_t blank = code.find(' ');
    return blank == std::string_view::npos ? code : code.substr(blank + 1);
}

}  // namespace

sheet_choice find_sheet(const sheet_catalogue& catalogue, std::string_view code) {
    for (const sheet_type& s : built_in_sheets())
        if (same_code(s.code, code)) return {s, {}};
    for (const sheet_type& s : catalogue.templates.sheets)
        if (same_code(s.code, code)) return {s, {}};
    for (const auto& u : catalogue.templates.not_supported)
        if (same_code(u.code, code)) return {std::nullopt, u.code + " is not supported: " + u.reason};
    // Only a part alone gets this far. The matches are gathered before any is chosen, because a
    // second one makes the code ambiguous; the pointers lead into the catalogue, and the sheet
    // chosen is copied out.
    std::vector<const sheet_type*> by_part;
    for (const sheet_type& s : catalogue.templates.sheets)
        if (same_code(part_of(s.code), code)) by_part.push_back(&s);
    if (by_part.size() == 1) return {*by_part.front(), {}};
    if (by_part.size() > 1) {
        std::string names;
        for (const sheet_type* s : by_part) names += (names.empty() ? "" : ", ") + s->code;
        return {std::nullopt, "several sheets are called " + std::string(code) + ": " + names};
    }
    // Comes after the usable sheets, so a part that one usable and one unsupported template share
    // finds the usable one.
    for (const auto& u : catalogue.templates.not_supported)
        if (same_code(part_of(u.code), code)) return {std::nullopt, u.code + " is not supported: " + u.reason};
    return {std::nullopt, "no sheet is called " + std::string(code) + " (kov --sheets lists them)"};
}

sheet_choice find_sheet_in(const std::vector<std::string>& folders, std::string_view code) {
    // With an empty catalogue only the built-in sheets can match. Its error is dropped, since the
    // second search, after the folders are read, gives the reason that counts.
    sheet_choice choice = find_sheet(sheet_catalogue{}, code);
    return choice.sheet ? choice : find_sheet(load_sheet_catalogue(folders), code);
}

namespace {

std::string row_of(const sheet_type& s) {
    char line[256];
    std::snprintf(line, sizeof line, "%-22s %-6s %2d x %-2d %6.2f x %6.2f mm  top %5.2f left %5.2f pitch %6.2f x %6.2f  %s\n",
                  s.code.c_str(), s.paper.rfind("Custom", 0) == 0 ? "other" : s.paper.c_str(), s.columns, s.rows,
                  s.label_width, s.label_height, s.top, s.left, s.column_pitch, s.row_pitch, s.description.c_str());
    std::string row = line;
    // Checked with the inset that fit_label keeps free, so the warnings apply to the labels as
    // they are laid out.
    for (const std::string& w : sheet_warnings(s, label_inset)) row += "    warning: " + w + "\n";
    return row;
}

}  // namespace

std::string sheet_listing(const sheet_catalogue& catalogue) {
    std::string out = "Built-in sheets (code, paper, across x down, label size, margins and pitches in mm):\n";
    for (const sheet_type& s : built_in_sheets()) out += row_of(s);
    // A template file that could not be read is named, so that its sheets are not missed unseen.
    std::string passed_over;
    // Made up before the check for folders, because both returns below append it: files passed
    // over may be the very reason that no folder was read.
    if (!catalogue.passed_over.empty()) {
        passed_over = "\nTemplate files passed over:\n";
        for (const std::string& p : catalogue.passed_over) passed_over += p + "\n";
    }
    if (catalogue.folders_read.empty()) {
        out += "\nNo gLabels template files found (apt-get install glabels-data for more sheets).\n";
        return out + passed_over;
    }
    out += "\nFrom gLabels' templates in";
    for (const std::string& f : catalogue.folders_read) out += " " + f;
    out += ":\n";
    for (const sheet_type& s : catalogue.templates.sheets) out += row_of(s);
    if (!catalogue.templates.not_supported.empty()) {
        out += "\nNot supported (kov prints on rectangular labels in one layout):\n";
        for (const auto& u : catalogue.templates.not_supported) out += u.code + ": " + u.reason + "\n";
    }
    return out + passed_over;
}
