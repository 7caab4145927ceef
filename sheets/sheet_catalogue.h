// Every sheet kov knows: the built-in ones and those of gLabels' template files, by code.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "sheets/glabels_templates.h"
#include "sheets/sheet_types.h"

// Where Debian's glabels-data and glabels-qt put the template files, then the user's own
// templates where gLabels keeps them: those its template designer makes
// ($XDG_CONFIG_HOME/libglabels/templates, else ~/.config/libglabels/templates) and those
// written by hand (~/.glabels). A folder holds "*-templates.xml" files and, for the user's,
// one "BRAND_PART.template" file a template.
std::vector<std::string> default_template_folders(const environment& env = {});

struct sheet_catalogue {
    template_catalogue templates;
    std::vector<std::string> folders_read;  // the folders that held template files
    std::vector<std::string> passed_over;   // template files not read: "PATH: why"
};

// The built-in sheets and the template files of the folders.
sheet_catalogue load_sheet_catalogue(const std::vector<std::string>& folders);

// A sheet by its code, as the user types it: a built-in code ("L7160", "5160"), a template
// by brand and part ("Herma 4226"), or a part alone when one brand has it. Otherwise the
// reason: not known, not supported (and why), or made by several brands.
struct sheet_choice {
    std::optional<sheet_type> sheet;
    std::string error;
};
sheet_choice find_sheet(const sheet_catalogue& catalogue, std::string_view code);
// The same, the template files of the folders read only for a code that is not built in.
sheet_choice find_sheet_in(const std::vector<std::string>& folders, std::string_view code);

// What `kov --sheets` lists: each sheet with its paper, labels and sizes, the templates
// that cannot be used with their reasons, and where the templates were found.
std::string sheet_listing(const sheet_catalogue& catalogue);
