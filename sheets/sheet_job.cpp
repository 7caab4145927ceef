/*
 * Writes the two line-based texts exchanged with the PDF helper, placed pages and unplaced labels,
 * reads the second one back, and builds the lp command. In both texts a line end closes a record,
 * so line ends inside a label's text are turned into blanks. A page job needs sheet_job_head first
 * and then add_job_page for each page in order; sheet_job does both at once.
 */
#include "sheets/sheet_job.h"

#include <cstdio>

#include "os/helper_program.h"

namespace {

// Each number brings its own leading blank, so a keyword can be joined to the result directly:
// {210, 297} gives " 210.000 297.000".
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

std::string sheet_job_head(const sheet_type& sheet) {
    return "kov-sheet 1\npaper" + numbers({sheet.paper_width, sheet.paper_height}) + "\n";
}

void add_job_page(std::string& job, const sheet_page& page) {
    job += "page\n";
    for (const placed_label& label : page.labels) {
        if (page.outline_only) job += "box" + numbers({label.x, label.y, label.width, label.height}) + "\n";
        for (const placed_line& line : label.lines) {
            // The text comes last in its record, after a fixed count of numbers, so blanks within
            // it need no quoting.
            std::string text;
            for (char c : line.text) text += (c == '\n' || c == '\r') ? ' ' : c;
            job += (line.turned ? "turned" : "text") + numbers({line.x, line.baseline, line.size}) + " " + text + "\n";
        }
    }
}

std::string sheet_job(const sheet_type& sheet, const std::vector<sheet_page>& pages) {
    std::string job = sheet_job_head(sheet);
    for (const sheet_page& page : pages) add_job_page(job, page);
    return job;
}

std::string find_sheet_program(const environment& env) {
    return find_helper_program(env, "KOV_SHEET_PROGRAM", sheet_program_name);
}

std::vector<std::string> sheet_lp_arguments(const std::string& title, const std::string& paper, const std::string& queue) {
    // No file is named in the list, so lp takes the document from its standard input unless the
    // caller adds one; -s keeps it from reporting the job's id.
    std::vector<std::string> argv = {"lp", "-s"};
    if (!queue.empty()) argv.insert(argv.end(), {"-d", queue});
    argv.insert(argv.end(), {"-t", title});
    // A size of its own goes as media alone: CUPS finds the queue's page of that size by it
    // (a roll's "29x90mm"), where a PageSize it does not list would be passed over.
    if (paper.rfind("Custom.", 0) != 0) argv.insert(argv.end(), {"-o", "PageSize=" + paper});
    argv.insert(argv.end(), {"-o", "media=" + paper, "-o", "print-scaling=none", "-o", "fit-to-page=false", "-o",
                             "document-format=application/pdf"});
    return argv;
}

std::string labels_job(const std::vector<label_lines>& labels) {
    std::string job = "kov-labels 1\n";
    for (const label_lines& label : labels) {
        // A blank label and a label without lines stay distinct: the first gives "blank", the
        // second a "label" with nothing after it.
        if (!label) {
            job += "blank\n";
            continue;
        }
        job += "label\n";
        for (const std::string& line : *label) {
            job += "line ";
            for (char c : line) job += c == '\n' ? ' ' : c;  // a line end would end the line
            job += '\n';
        }
    }
    return job;
}

// Strict: one unknown record, an empty one included, refuses the whole job.
std::optional<std::vector<label_lines>> read_labels_job(std::string_view job) {
    std::vector<label_lines> labels;
    bool first = true;
    while (!job.empty()) {
        const size_t end = job.find('\n');
        std::string_view line = job.substr(0, end);
        // The last record may lack its line end; the rest of the text is then taken and the loop
        // ends.
        job.remove_prefix(end == std::string_view::npos ? job.size() : end + 1);
        if (first) {
            if (line != "kov-labels 1") return std::nullopt;
            first = false;
        } else if (line == "blank") {
            labels.emplace_back(std::nullopt);
        } else if (line == "label") {
            labels.emplace_back(std::vector<std::string>{});
        } else if (line.rfind("line ", 0) == 0 && !labels.empty() && labels.back()) {
            // Reached only under an open "label"; a line after "blank" or before any label is
            // refused. "line " with nothing behind it gives an empty line, so blank lines survive
            // the round trip.
            labels.back()->emplace_back(line.substr(5));
        } else {
            return std::nullopt;
        }
    }
    // Empty input is no job, while the heading alone is a valid job of no labels.
    if (first) return std::nullopt;
    return labels;
}
