#include "output/destinations.h"

#include <memory>
#include <string>
#include <utility>

#include "console/word_wrap.h"
#include "os/cp437.h"
#include "os/file_name.h"
#include "os/file_replace.h"
#include "os/files.h"
#include "os/printer.h"
#include "output/destination.h"
#include "output/layouts.h"
#include "output/menu_text.h"
#include "output/sheet_destination.h"
#include "sheets/entry_labels.h"

namespace {

// A text cut to what fits from `column` to the right edge, control characters shown as '?'.
std::string fitted(const console& con, int column, std::string text) {
    size_t room = con.screen_columns > column ? size_t(con.screen_columns - column) : 0;
    if (text.size() > room) text.resize(room);
    for (char& c : text)
        if (uint8_t(c) < 32) c = '?';
    return text;
}

// Tells the user that a job did not reach its printer or file, and waits for a key.
void report_failed_job(session& s, const std::string& name, const job_result& r) {
    console& con = s.con;
    blank_work_area(s);
    con.put_text_at(4, 10, s.message_colour, fitted(con, 10, " Printing to " + name + " failed.  "));
    std::string what, detail;
    switch (r.what) {
    case job_result::failure::write:
        what = "The output could not be written:";
        detail = system_reason(r.cause.error);
        break;
    case job_result::failure::not_started:
        what = "The printer command could not be run:";
        break;
    case job_result::failure::status:
        what = "The printer command ended with status " + std::to_string(r.status) + ":";
        break;
    case job_result::failure::signal:
        what = "The printer command was stopped by signal " + std::to_string(r.status) + ":";
        break;
    case job_result::failure::time_limit:
        what = "The printer command had not ended after " + std::to_string(r.status) + " seconds:";
        break;
    case job_result::failure::none:
    case job_result::failure::interrupted: break;
    }
    int row = 6;
    con.put_text_at(row++, 10, s.list_colour, fitted(con, 10, what));
    if (r.what != job_result::failure::write) {
        con.put_text_at(row++, 10, s.list_colour, fitted(con, 10, "  " + r.command));
        detail = r.error_output;
        if (detail.empty() && r.cause.error != 0) detail = system_reason(r.cause.error);
    }
    if (!detail.empty()) con.put_text_at(row + 1, 10, s.list_colour, fitted(con, 10, detail));
    con.put_text_at(con.screen_rows, 20, s.message_colour, press_enter_prompt);
    con.read_key();
}

// The one-key printer commands leave the list as it is: a failure is shown over it and the
// list comes back afterwards.
void report_over_list(session& s, const std::string& name, const job_result& r) {
    console& con = s.con;
    int row, column;
    con.get_cursor(row, column);
    con.save_screen();
    report_failed_job(s, name, r);
    con.restore_screen();
    con.set_cursor(row, column);
}

// Closes an output, running its printer command. When the terminal goes away (or SIGTERM
// comes) while the command runs, the command is stopped and the program ends as after any
// hang-up: the book is saved as Esc would save it.
job_result close_watching_for_hangup(session& s, destination& out) {
    job_result r = out.close([&s] { return s.con.hangup_pending(); });
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    return r;
}

// PRN cannot be reached at all: the bell, and the reason on the separator row (its one
// row between the frame's corners, with a blank either side; a long path loses its start).
void prn_unreachable(session& s, const std::string& reason) {
    s.con.console_char('\a');
    const size_t room = s.con.screen_columns > 6 ? size_t(s.con.screen_columns - 5) : 1;
    s.separator_notice = reason_rows(reason, room, 1).front();
}

void hand_over_quick_prints(session& s);

// Where the waiting notice goes on the list screen (p and f): the row above the separator,
// left of where "*** End of list ***" stands on the last page; the names end above it.
notice_place list_wait_place(const session& s) { return {s.con.screen_rows - 3, 1, s.list_colour}; }

// Where it goes on the screens of a print run at its end: the last row, which the run's
// screens leave blank (from column 20 when the "Printing" dots have reached it: a row of
// dots is at most 16 characters long).
notice_place run_wait_place(const session& s) {
    const int row = s.con.screen_rows;
    return {row, s.con.cursor_row() == row ? 20 : 10, s.list_colour};
}

// Adds a notice for the separator row, after those already waiting.
void add_notice(session& s, const std::string& text) {
    if (text.empty()) return;
    s.con.console_char('\a');
    if (!s.separator_notice.empty()) s.separator_notice += "; ";
    s.separator_notice += text;
}

// Sends bytes to PRN: on lp they join the gathered job, which a form feed at their end
// hands over; elsewhere they are a job of their own. False when PRN cannot be reached.
bool send_to_prn(session& s, const std::string& bytes) {
    s.con.show_progress();
    if (route_for_device("PRN", s.con.env()).how == printer_route::kind::cups) {
        s.print.gathered_prints += bytes;
        if (!bytes.empty() && bytes.back() == form_feed) hand_over_quick_prints(s);
        return true;
    }
    std::string why;
    std::unique_ptr<destination> prn;
    if (auto refused = output_onto_the_book(s, "PRN")) why = *refused;
    else if (auto opened = open_printer("PRN", s.con.env())) prn = std::move(*opened);
    else why = unopened_reason(opened.failure(), true);
    if (!prn) {
        prn_unreachable(s, why);
        return false;
    }
    prn->write(bytes);
    job_result r = close_watching_for_hangup(s, *prn);
    if (!r.ok()) report_over_list(s, "PRN", r);
    return true;
}

// The job of the gathered quick prints, closed: how lp took it. What lp's route found out
// is added to the separator row's notices.
job_result close_gathered(session& s, int time_limit, std::optional<notice_place> wait_at) {
    if (s.print.gathered_prints.empty()) return {};
    auto opened = open_printer("PRN", s.con.env());
    std::unique_ptr<destination> prn = opened ? std::move(*opened) : nullptr;
    if (!prn || !prn->goes_to_lp()) prn = open_lp_text_destination(s.con.env());  // PRN's setting changed meanwhile
    prn->details().title = job_title(s, "quick prints");
    if (wait_at) prn->details().waiting = waiting_at(s, *wait_at);
    std::string job = std::move(s.print.gathered_prints);
    s.print.gathered_prints.clear();
    prn->write(job);
    job_result r;
    if (time_limit > 0) {
        r = prn->close({}, time_limit);  // the program is ending
    } else {
        r = prn->close([&s] { return s.con.hangup_pending(); });
        if (r.what == job_result::failure::interrupted) {
            s.print.gathered_prints = std::move(job);  // tried again once the book is saved
            throw terminal_hangup();
        }
    }
    if (r.ok()) add_notice(s, prn->notices());
    return r;
}

// Hands the gathered quick prints to lp; a job lp refuses is reported on the screen.
void hand_over_quick_prints(session& s) {
    job_result r = close_gathered(s, 0, list_wait_place(s));
    if (!r.ok()) report_over_list(s, "PRN", r);
}

}  // namespace

wait_notice waiting_at(session& s, notice_place at) {
    return [&s, at](int seconds_left) {
        console& con = s.con;
        std::string text = seconds_left < 0 ? "" : "Waiting for CUPS: " + std::to_string(seconds_left) + " s left";
        text.resize(28, ' ');  // a shorter text wipes the longer one before it
        int row, column;
        con.get_cursor(row, column);
        con.put_text_at(at.row, at.column, at.colour, fitted(con, at.column, text));
        con.set_cursor(row, column);
        con.show_progress();
    };
}

std::vector<std::string> reason_rows(const std::string& text, size_t width, size_t most_rows) {
    auto rows_of = [&](const std::string& t) {
        std::vector<std::string> rows;
        const std::string wrapped = wrap_words(t, 0, int(width) + 1);
        size_t start = 0;
        for (;;) {
            size_t end = wrapped.find('\n', start);
            rows.push_back(wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) return rows;
            start = end + 1;
        }
    };
    std::vector<std::string> rows = rows_of(text);
    for (size_t cut = 1; rows.size() > most_rows && cut + 3 < text.size(); ++cut) rows = rows_of("..." + text.substr(cut + 3));
    if (rows.size() > most_rows) rows.resize(most_rows);
    return rows;
}

std::string unopened_reason(const os_failure& failure, bool printer_device) {
    if (failure.error == 0) return failure.step;
    if (printer_device) return utf8_to_cp437(failure.what, nullptr, '?') + ": " + system_reason(failure.error);
    return system_reason(failure.error);
}

std::string job_title(const session& s, const std::string& what) {
    return "kov " + what + " - " + s.data_file_name.path;
}

void blank_work_area(session& s) {
    s.con.scroll_window(1, 0, s.con.screen_rows, s.con.screen_columns - 1, 0, 6, s.list_colour);
}

namespace {

constexpr menu_text destination_menu[] = {
    {6, 10, true, " F1 "},
    {6, 16, false, " - printer 1 (LPT1:)"},
    {8, 10, true, " F2 "},
    {8, 16, false, " - printer 2 (LPT2:)"},
    {10, 10, true, " F3 "},
    {10, 16, false, " - user-named file or printer  "},
};

}  // namespace

void show_destination_menu(session& s) {
    s.con.put_text_at(4, 10, s.highlight_colour, "Where do you want to send the output?  ");
    draw(s, destination_menu);
}

std::optional<int> choose_destination(session& s, int name_row) {
    console& con = s.con;
    int key = con.read_key();
    switch (key) {
    case scan::f1:
        s.print.output_name = "LPT1";
        s.print.to_printer = true;
        s.print.printer_number = 1;
        return key;
    case scan::f2:
        s.print.output_name = "LPT2";
        s.print.to_printer = true;
        s.print.printer_number = 2;
        return key;
    case scan::f3:
        s.print.to_printer = false;
        con.put_text_at(name_row, 10, s.menu_colour, "Enter name of file or printer ");
        con.console_char(' ');
        // Longer names than an output name holds can be typed; open_output refuses them.
        s.print.output_name = con.read_line(2 * MAX_FILE_NAME);
        return key;
    default: return std::nullopt;
    }
}

namespace {

// The file an output name writes to: the typed file, or the file a printer device is set to.
std::string output_path(const std::string& name, const environment& env) {
    if (auto device = printer_device_name(name)) {
        printer_route route = route_for_device(*device, env);
        return route.how == printer_route::kind::path ? route.target : std::string();
    }
    return name;
}

}  // namespace

std::optional<std::string> output_onto_the_book(const session& s, const std::string& output_name) {
    if (!s.load_stream) return std::nullopt;
    const std::string path = output_path(output_name, s.con.env());
    if (path.empty()) return std::nullopt;
    return output_onto_book_files(path, s.data_file_name.path, book_backup_options(s.con.env()).backup_directory,
                                  fileno(s.load_stream));
}

bool open_output(session& s, int first_error_row, int second_error_row, bool blank_after_prompt) {
    console& con = s.con;
    con.show_progress();  // opening may wait (a pipe, a device, a network disk)
    s.print.output_stream.reset();
    std::string why = "the name is longer than " + std::to_string(MAX_FILE_NAME) + " characters";
    if (s.print.output_name.size() <= MAX_FILE_NAME) {
        const std::string path = file_name::typed(s.print.output_name).path;
        if (auto refused = output_onto_the_book(s, path)) why = *refused;
        else if (auto opened = open_named_output(path, con.env())) s.print.output_stream = std::move(*opened);
        else why = unopened_reason(opened.failure(), printer_device_name(path).has_value());
    }
    if (s.print.output_stream) {
        s.print.output_stream->details().title = job_title(s, "print run");
        std::string sheet_why;
        if (!s.print.label_run || start_sheet_run(s, sheet_why)) return true;
        s.print.output_stream.reset();
        why = sheet_why;
    }
    con.put_text_at(first_error_row, 15, s.message_colour, " File or subdirectory with that name already ");
    con.put_text_at(second_error_row, 15, s.message_colour, " exists and cannot be overwritten.           ");
    // The reason below, in up to two rows; a second row over the menu blanks what is left there.
    const size_t room = con.screen_columns > 17 ? size_t(con.screen_columns - 17) : 1;
    int row = second_error_row + 1;
    for (const std::string& line : reason_rows(why, room)) {
        if (row > second_error_row + 1) con.scroll_window(row, 0, row, con.screen_columns - 1, 0, 6, s.list_colour);
        con.put_text_at(row++, 15, s.message_colour, fitted(con, 15, " " + line + " "));
    }
    con.put_text_at(con.screen_rows, 20, s.message_colour, press_enter_prompt);
    if (blank_after_prompt) con.console_char(' ');
    con.read_key();
    abandon_run(s);
    return false;
}

bool printer_ready_prompt(session& s, int prompt_row, int esc_row) {
    console& con = s.con;
    std::string prompt = "Ensure printer " + std::to_string(s.print.printer_number) + " is on and press ENTER. ";
    con.put_text_stay_at(prompt_row, 10, s.highlight_colour, prompt);
    con.put_text_at(esc_row, 10, s.menu_colour, "If no printer connected, press Esc  ");
    return con.read_key() != scan::esc;
}

void write_output(session& s, std::string_view bytes) {
    s.con.show_progress();
    if (s.print.output_stream) s.print.output_stream->write(bytes);
}

void add_run_label(session& s, const address_entry* e) {
    if (!s.print.output_stream) return;
    std::vector<label_lines>& labels = s.print.output_stream->details().labels;
    if (e) labels.emplace_back(label_text_utf8(*e));
    else labels.emplace_back(std::nullopt);
}

bool close_output(session& s, const cut_advice& advice, std::optional<notice_place> wait_at) {
    if (!s.print.output_stream) return true;
    s.con.show_progress();  // closing waits for a printer command to finish
    std::shared_ptr<destination> out = std::move(s.print.output_stream);
    const notice_place at = wait_at ? *wait_at : run_wait_place(s);
    if (out->goes_to_lp()) {  // the quick prints come out first
        job_result gathered = close_gathered(s, 0, at);
        if (!gathered.ok()) report_failed_job(s, "PRN", gathered);
    }
    out->details().waiting = waiting_at(s, at);
    out->details().advice = advice;
    job_result r = close_watching_for_hangup(s, *out);
    if (r.ok()) {
        add_notice(s, out->notices());
        return true;
    }
    report_failed_job(s, s.print.output_name, r);
    return false;
}

next_step abandon_run(session& s) {
    close_output(s);
    s.full_redraw_pending = true;
    return next_step::new_drawing;
}

next_step quick_print(session& s) {
    if (s.current_entry < 0 || s.current_entry >= s.entry_count) return next_step::same_page;
    std::string bytes;
    uint16_t lines = uint16_t(s.print.quick_print_lines + write_quick_print(bytes, s.entry_table[size_t(s.current_entry)]));
    if (lines >= 55) {
        bytes += form_feed;
        lines = 0;
    }
    // No printer at all: nothing is printed, the count stays.
    if (send_to_prn(s, bytes)) s.print.quick_print_lines = lines;
    return next_step::same_page;
}

next_step send_form_feed(session& s) {
    send_to_prn(s, std::string(1, form_feed));
    return next_step::same_page;
}


std::optional<std::string> hand_over_quick_prints_at_end(session& s, bool hung_up, std::optional<notice_place> wait_at) {
    s.separator_notice.clear();
    job_result r = close_gathered(s, hung_up ? HANGUP_PRINT_SECONDS : ENDING_PRINT_SECONDS, wait_at);
    if (r.ok()) return std::nullopt;
    std::string reason = r.error_output;
    if (reason.empty() && r.cause.error) reason = system_reason(r.cause.error);
    if (reason.empty()) reason = r.what == job_result::failure::time_limit ? "lp did not answer in time" : "lp failed";
    return utf8_to_cp437(reason, nullptr, '?');
}
