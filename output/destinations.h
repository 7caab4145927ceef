// Output destinations and printers: the destination menu, opening an output, quick print, form feed.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/destination.h"
#include "session/session.h"
#include "store/book_files.h"

// Quick print and form feed to PRN. On PRN's default route (lp) they gather into one job,
// handed over when a form feed ends the page. A PRN that cannot be reached at all sounds
// the bell and leaves its reason for the list's separator row.
next_step quick_print(session& s);
next_step send_form_feed(session& s);
// A place on the screen for a notice.
struct notice_place {
    int row;
    int column;
    int colour;
};
// Hands the gathered quick prints to lp when the program ends (after the book is saved),
// with a time limit on lp after a hang-up, the waiting notice at `wait_at` (none: nobody watches). The reason, for the
// exit screen, when lp did not take the job; what the route found out is left in
// separator_notice.
std::optional<std::string> hand_over_quick_prints_at_end(session& s, bool hung_up,
                                                         std::optional<notice_place> wait_at = std::nullopt);

// Shows "Waiting for CUPS: N s left" at the place while a job waits for CUPS, and wipes it
// when the wait is over (the cursor stays where it was).
wait_notice waiting_at(session& s, notice_place at);
// The destination menu, drawn on the blanked rows below the list header.
void show_destination_menu(session& s);
// Reads the key after the menu and sets output_name, to_printer and printer_number.
// F3 asks for the name on name_row. The scan code chosen (F1, F2, F3), or nothing when any
// other key abandons the run (the caller then calls abandon_run).
std::optional<int> choose_destination(session& s, int name_row);
// Opens output_name as the run's output. When it cannot be opened, shows the message on the
// two error rows and the reason on the row below, waits for a key and abandons the run
// (returns false). The marked-names run
// writes one blank after the key prompt (blank_after_prompt).
bool open_output(session& s, int first_error_row, int second_error_row, bool blank_after_prompt = false);

// Why no output may go to an output name (as the file system spells it), or nothing when it
// may: the file it writes to, by any name or link, or the file a printer device so named is
// set to, is the data file this run holds open (the book on disk would be replaced by what
// is written), the book's backup copy, NAME~ beside it or in the state directory (the one
// copy from before the session, which the next save may need), or another file kov keeps
// for the book (store/book_files.h), in the words said below the could-not-open message.
std::optional<std::string> output_onto_the_book(const session& s, const std::string& output_name);
// Why an output could not be opened, as the line below its could-not-open message says it:
// the system's reason, after the path when the output is a printer device set to a file
// (the screen shows only the device's name), or the failure's step when no error number
// goes with it (a device with no working destination).
std::string unopened_reason(const os_failure& failure, bool printer_device);
// The same when the name is the program's own and a link another user made stands there.
inline constexpr const char* output_is_a_foreign_link = "It is a symbolic link another user made.";
// "Ensure printer n is on": false when Esc abandons the run (the caller then calls abandon_run).
bool printer_ready_prompt(session& s, int prompt_row, int esc_row);

// Writes bytes to the open output.
void write_output(session& s, std::string_view bytes);
// The next label of a label run, beside its bytes (nullptr: a box left empty), for a route
// that places labels itself (job_details::labels).
void add_run_label(session& s, const address_entry* e);
// Closes the run's output; quick prints gathered for lp go before a run's job to lp. A job
// that did not reach its printer or file is reported on the screen (rows 1 to screen_rows
// are used) and a key is awaited; false then. A job that went out on the lp route leaves
// its notices for the separator row (the bell rings when the list shows them); `advice`
// is asked what to say when lines were cut. While kov waits for CUPS, the notice stands
// at `wait_at`, else on the last row of the screen.
bool close_output(session& s, const cut_advice& advice = {}, std::optional<notice_place> wait_at = {});
// The run is abandoned: the output is closed, the list is to be drawn afresh in full.
next_step abandon_run(session& s);

// A reason for the rows below a message, each row at most `width` characters, broken
// between words: at most `most_rows` rows. A text too long for them loses its start (the
// start of the path it names), shown as "...", so that the reason itself stays whole.
std::vector<std::string> reason_rows(const std::string& text, size_t width, size_t most_rows = 2);

// The title of a job to lp: the program, what is printed ("print run"), and from which book.
std::string job_title(const session& s, const std::string& what);

// Rows 1 to screen_rows, all columns, blanked in list_colour.
void blank_work_area(session& s);
