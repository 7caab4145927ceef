// The steps of kov's start and end, one by one: for the name list and for the tests and
// benchmarks that take a start step by step.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "os/program_exit.h"
#include "session/session.h"

// The steps of a start, in the order run_kov takes them; tests and benchmarks take the
// first ones and go on from there. A step that refuses to go on ends the run (throws
// program_exit) after its message.

// Reads the display geometry and adapter once, switches blinking off where the adapter
// allows it, takes QELSNO and QELPRG, refuses a screen that is too large, sets the change
// counters to zero and computes the screen-save settings.
void prepare_display(session& s);
// Takes the data file's name (the first argument, else asked for), opens and locks the
// file, loads it and puts its colours into effect. A name too long, a file that cannot be
// opened or is in use, and a file that is no book are refused with their reason.
void load_book(session& s, const std::vector<std::string>& args);
// The name list screen, or the empty-book screen when the book has no entries; never
// returns (it ends in save_and_exit or with the deleted file).
[[noreturn]] void run_book(session& s);

// Puts the five colours into effect: the data file's in video mode 3 or when QELPRG asks
// for them, otherwise the fallback set for monochrome displays.
void put_colours_in_effect(session& s);

// Ends the program keeping the user's work: deletes, leaves alone or rewrites the data
// file, shows the summary, and ends with status 0 (throws program_exit). When the file
// cannot be rewritten the user is told why and can try again or save under another name.
[[noreturn]] void save_and_exit(session& s);

// What happens to the book when the terminal is gone: the same three outcomes as
// save_and_exit, without asking anything. When the data file cannot be rewritten the
// book goes to an emergency copy beside it ("<name>.saved"), else in the home or the
// temporary directory, always as a new file with the book's permission bits (see
// write_new_file: a name already taken, by a link or anything else, gets a "-<pid>-<N>"
// after it).
struct hangup_save {
    enum class outcome {
        unchanged,  // nothing needed saving (or the book was never read)
        deleted,    // the book was left empty: its file is deleted
        saved,      // the book is in `file`: the data file or an emergency copy
        lost,       // no copy could be written anywhere
    } what = outcome::unchanged;
    std::string file;
    bool kept() const { return what != outcome::lost; }
};
hangup_save save_after_hangup(session& s);

// The names of the emergency copies, in the order they are tried.
std::vector<std::string> emergency_file_names(const session& s);
