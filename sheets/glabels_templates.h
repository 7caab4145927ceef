// gLabels' template files read as sheets: the rectangular templates with one layout; every
// other template is named with the reason it cannot be used.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/sheet_types.h"

// A length as the files write it ("181.4", "2.625in", "63.5mm", "1cm", "12pc"; points when
// no unit is given) in millimetres; a negative value for text that is no length.
double template_length_mm(std::string_view text);

struct template_catalogue {
    std::vector<sheet_type> sheets;  // codes are "BRAND PART", e.g. "Avery L7160"
    struct unsupported {
        std::string code;
        std::string reason;  // "round labels", "two layouts on a sheet", ...
    };
    std::vector<unsupported> not_supported;
    // Paper sizes by their id ("A4", "US-Letter") in millimetres.
    std::map<std::string, std::pair<double, double>> papers;
};

// Reads the paper sizes of paper-sizes.xml into the catalogue.
void read_paper_sizes(std::string_view xml, template_catalogue& into);
// Reads the templates of one file into the catalogue. Templates given as another's
// equivalent ("equiv") are resolved once every file is read: call resolve_equivalents then.
void read_templates(std::string_view xml, template_catalogue& into);
void resolve_equivalents(template_catalogue& catalogue);
