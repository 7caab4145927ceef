// kov --sheets and kov --labels: label sheets printed straight from a book, a vCard or CSV
// file, or a vdir, without the full screen.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "interchange/command_result.h"
#include "os/environment.h"
#include "sheets/sheet_layout.h"

// The arguments ask for --labels or --sheets. Inline, so that a start of the full-screen
// program decides it without reaching this code.
inline bool asks_for_labels(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--labels" || args[0] == "--sheets");
}

// The options of a --labels run, as read from its arguments.
struct labels_options {
    std::string sheet;
    std::string file;
    sheet_run_options run;
    int start_row = 0, start_column = 0;  // --start ROW,COLUMN; 0 when given as a number
    std::string output;                   // -o FILE.pdf: the PDF written there, not printed
    std::string queue;                    // -d QUEUE: the CUPS queue, else lp's default
    bool preview = false;
};
// The options, or the reason they are wrong (for "kov: ..." and the usage).
std::optional<labels_options> read_labels_options(const std::vector<std::string>& args, std::string& error);

// The lines of each label of a file: a book (its entries in file order), a vCard or CSV
// file, or a vdir (a folder of .vcf files), the last three read by the import's reader.
// Letters the type holds keep their own spelling, others are spelt as the import stores
// them. Nothing, and the reason, when the file cannot be read.
std::optional<std::vector<label_lines>> labels_of_file(const std::string& path, std::string& error);

// Where the settings of the command come from and go to: the terminal for the preview
// (opened only when asked for) and the helper program that draws the PDF.
struct labels_context {
    environment env;
    std::function<std::unique_ptr<terminal>(std::string& error)> open_terminal;
    std::string sheet_program;                 // the path of kov-sheet; empty: not installed
    std::vector<std::string> template_folders;  // gLabels' template files
};

// Runs --sheets or --labels SHEET [options] FILE; nothing when the arguments ask for
// neither. Status 0, 1 when the run failed, 2 for wrong arguments.
std::optional<command_result> labels_command(const std::vector<std::string>& args, const labels_context& context);
