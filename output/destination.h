// One open output of a print run, a quick print, a form feed or an export, whatever its route
// (a file or device, a command of the user's own, lp's text job, lp's label sheet): opened,
// written and closed alike. What a job is beyond its bytes travels as data beside them
// (job_details), and what a route found out comes back as words (notices): each route
// takes what it needs, so nothing asks which route an output is.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "os/failure.h"
#include "os/run_command.h"
#include "sheets/sheet_layout.h"

// Called while a job waits for the print service, once a second from the first second on,
// with the whole seconds left of the job's time; with -1 when the wait is over.
using wait_notice = std::function<void(int seconds_left)>;
// What to say after "N lines cut at the paper's edge": given the paper's width (points) and
// the job's characters per inch, the higher pitch that prints them whole, or nothing.
using cut_advice = std::function<std::string(double paper_width, int characters_per_inch)>;

// What a job is besides its bytes. A route that lays the text out, titles its jobs or
// places labels itself reads what it needs when the job is closed; the others pass it over.
struct job_details {
    std::string title = "kov";      // the job's name at the printer
    int characters_per_inch = 10;   // the layout's pitch
    // Every character is to print: long lines wrap instead of being cut at the paper's
    // edge, and a carriage return alone starts a new line instead of printing over the last.
    bool every_character = false;
    // A label run's labels, each its lines in UTF-8 (nothing: a box left empty), in the
    // order the layout's bytes hold them: a route that places labels prints these instead.
    std::vector<label_lines> labels;
    wait_notice waiting;  // while the job waits for the print service
    cut_advice advice;    // when lines were cut at the paper's edge
};

class destination {
public:
    // `through_lp`: the route hands its jobs to lp, where the quick prints gathered for PRN
    // are to come out before them.
    explicit destination(bool through_lp = false) : through_lp_(through_lp) {}
    destination(const destination&) = delete;
    destination& operator=(const destination&) = delete;
    // Letting go without close() releases the output and sends nothing to a command.
    virtual ~destination() = default;

    // The layouts' bytes, exactly as they write them.
    virtual void write(std::string_view bytes) = 0;
    // Ends the job (runs the command, for a command) and tells how it went. While a command
    // runs, `stop` is asked whether the program is to end; when it is, the command is
    // stopped and the result is failure::interrupted (see run_command).
    // With a time limit (seconds) a job whose commands have not ended by then is stopped.
    virtual job_result close(const stop_check& stop = {}, int time_limit = 0) = 0;

    job_details& details() { return details_; }
    bool goes_to_lp() const { return through_lp_; }
    // After close(): what the paper will not show as it should, in code page 437, notices
    // joined by "; " (a paused queue, lines cut at the paper's edge, lines that did not
    // fit on their labels); empty when there is nothing to say.
    const std::string& notices() const { return notices_; }

protected:
    void add_notice(const std::string& text) {
        if (!text.empty()) notices_ += (notices_.empty() ? "" : "; ") + text;
    }

private:
    bool through_lp_;
    job_details details_;
    std::string notices_;
};

// A file or device: "append" adds to it, otherwise it is created or emptied; or why it
// cannot be opened (output_file's failure, naming the path).
os_result<std::unique_ptr<destination>> open_file_destination(const std::string& path, bool append);
// The job of a command run with /bin/sh -c in the given environment. The job is kept and
// handed to the command on its standard input when the output is closed; a job to which
// nothing was written is not sent at all.
std::unique_ptr<destination> open_command_destination(const std::string& command, const environment& env);
// lp's text job to a queue (lp's default when empty), laid out like the text printers the
// layouts were made for (output/lp_text_destination.h).
std::unique_ptr<destination> open_lp_text_destination(const environment& env, const std::string& queue = "");

// Opens a printer device ("PRN", "LPT1", "LPT2") by its route; or why it cannot: the
// failure to open its file (naming the path), or for a device with no working destination
// working_route's failure: a sentence as the step, with no error number.
os_result<std::unique_ptr<destination>> open_printer(std::string_view device, const environment& env);

// Opens a name typed by the user: a printer device when it names one, otherwise a file
// created or emptied. A typed name is never run as a command.
os_result<std::unique_ptr<destination>> open_named_output(const std::string& name, const environment& env);
