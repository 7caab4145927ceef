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

// The arguments ask for --labels or --sheets. Inline, so that a start of the full-screen
// program decides it without reaching this code.
inline bool asks_for_labels(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--labels" || args[0] == "--envelopes" || args[0] == "--sheets");
}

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
