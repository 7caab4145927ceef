// The print runs' variables: the open output, the printer state and the run settings.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "session/column_layout.h"

// Where a run's bytes go, whatever the route (output/destination.h).
class destination;

struct output_state {
    std::string output_name;      // at most 63 characters
    bool to_printer = false;
    int16_t printer_number = 1;
    uint16_t quick_print_lines = 0;
    // The one output of a print run, open from open_output until the run ends (shared
    // only so that the state object need not know the routes).
    std::shared_ptr<destination> output_stream;
    // Quick prints and form feeds to PRN on its default route (lp), gathered into one job
    // until a form feed ends the page, a print run goes to lp, or the program ends.
    std::string gathered_prints;

    // Run settings, set afresh by each run.
    int routine = 0;              // 1..6 for F1..F6
    bool label_run = false;       // labels that a printer with a label sheet places on it
    int sheet_mode = 0;
    long leading_spaces = 0;
    int rows_per_page = 7;
    column_layout two_column_layout = column_layout::list;
    int column_width = 40;
    int tab_separated = 0;
    long copies = 1;
    long blank_labels = 0;
    std::string filter_text;      // at most 31 characters
    int filter_length = 0;
};
