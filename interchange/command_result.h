// What a command-line mode of kov prints and the status it ends with.
#pragma once
#include <functional>
#include <string>
#include <string_view>

struct command_result {
    int status = 0;    // 0 on success
    std::string out;   // for the standard output
    std::string err;   // for the standard error: "kov: ..." lines
    // The closing line of a run that did what it was asked ("kov: 21 labels on 1 sheet\n"),
    // said after `err` only once the standard output took all of its output.
    std::string done;
    // The rest of the standard output, after `out`, for a mode asked to give a long output
    // as it is made rather than whole (an import's report of a million lines): it hands
    // each piece in turn to `write`, and stops once `write` takes no more (returns false).
    std::function<void(const std::function<bool(std::string_view)>& write)> more_out;
};
