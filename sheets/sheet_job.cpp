#include "sheets/sheet_job.h"

#include <cstdio>

namespace {

std::string numbers(std::initializer_list<double> values) {
    std::string out;
    char n[32];
    for (double v : values) {
        std::snprintf(n, sizeof n, " %.3f", v);
        out += n;
    }
    return out;
}

}  // namespace

std::string sheet_job(const sheet_type& sheet, const std::vector<sheet_page>& pages) {
    std::string job = "kov-sheet 1\npaper" + numbers({sheet.paper_width, sheet.paper_height}) + "\n";
    for (const sheet_page& page : pages) {
        job += "page\n";
        for (const placed_label& label : page.labels) {
            if (page.outline_only) job += "box" + numbers({label.x, label.y, label.width, label.height}) + "\n";
            for (const placed_line& line : label.lines) {
                std::string text;
                for (char c : line.text) text += (c == '\n' || c == '\r') ? ' ' : c;
                job += "text" + numbers({line.x, line.baseline, line.size}) + " " + text + "\n";
            }
        }
    }
    return job;
}
