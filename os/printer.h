// Printer devices and output files of the print runs.
//
// The printer device names "PRN", "LPT1" and "LPT2" stand for the destinations set in the
// environment variables KOV_PRN, KOV_LPT1 and KOV_LPT2. A value is a path (a file, to which
// every job is appended, or a character device, written as it is), "|" and a command, which
// receives every job on its standard input, or "lp:" and a CUPS queue ("lp:office"; "lp:"
// alone is the default destination). Without a setting, PRN and LPT1 go to the CUPS client
// `lp` (the default destination) when it is on the PATH; LPT2 has no default. Only the lp
// route changes the bytes: lp gets them as UTF-8 text, one sheet a page (os/cups_text.h).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/cups_text.h"
#include "os/environment.h"
#include "os/output_file.h"
#include "os/run_command.h"

// "PRN", "LPT1" or "LPT2" when the name is one of the printer devices (any case, with or
// without a trailing colon); nothing for every other name.
std::optional<std::string> printer_device_name(std::string_view name);

// Where a printer device's jobs go.
struct printer_route {
    enum class kind {
        none,
        path,     // a file or device
        command,  // a command of the user's own
        cups,     // the CUPS client lp: the default, or a queue named by "lp:QUEUE"
    } how = kind::none;
    std::string target;  // the path, the command without its "|", or the queue (empty: the default)
};
printer_route route_for_device(std::string_view device, const environment& env);

// How long lp may take to hand over a job when the program is ending: after a hang-up
// nobody waits for it, so an unreachable server must not hold the end.
inline constexpr int HANGUP_PRINT_SECONDS = 5;
inline constexpr int ENDING_PRINT_SECONDS = 30;
// How long a job on the lp route may take in all (asking CUPS for the queue's state and
// paper, then lp handing it over) while the program runs: a server that takes connections
// and never answers holds the job no longer than this.
inline constexpr int CUPS_JOB_SECONDS = 60;
// The longest of that time spent asking for the queue's state or its paper.
inline constexpr int CUPS_ASK_SECONDS = 15;
// Said instead of what the CUPS clients write when no scheduler answers at all.
inline constexpr const char* print_service_down = "the print service is not running";

// What the lp route found out while handing over a job, for the user.
struct cups_report {
    bool sent = false;          // lp took the job
    std::string queue;          // the queue's name, when CUPS told it
    bool paused = false;        // the queue takes jobs but holds them (cupsdisable)
    paper_size paper;           // the paper the job was laid out for
    std::string paper_source;   // empty when CUPS told the paper; else where it came from
    int characters_per_inch = 10;
    int cut_lines = 0;          // lines longer than the paper holds at the pitch (wrap off)
};

// Called while kov waits for a CUPS client, once a second from the first second on, with
// the whole seconds left of the job's time; with -1 when the wait is over.
using wait_notice = std::function<void(int seconds_left)>;
// One open output: a file or device, or the job of a printer command.
class print_output {
public:
    // A file or device: "append" adds to it, otherwise it is created or emptied; or why it
    // cannot be opened (output_file's failure, naming the path).
    static os_result<std::unique_ptr<print_output>> open_file(const std::string& path, bool append);
    // The job of a command run with /bin/sh -c in the given environment. The job is kept
    // and handed to the command on its standard input when the output is closed; a job to
    // which nothing was written is not sent at all.
    static std::unique_ptr<print_output> open_command(const std::string& command, const environment& env);
    // A job for lp: the default destination, or the queue named, laid out as plain text.
    static std::unique_ptr<print_output> open_cups(const environment& env, const std::string& queue = "");

    print_output(const print_output&) = delete;
    print_output& operator=(const print_output&) = delete;
    // Letting go without close() releases the output and sends nothing to a command.
    ~print_output() = default;

    void write(std::string_view bytes);
    // Ends the job (runs the command, for a command) and tells how it went. While a command
    // runs, `stop` is asked whether the program is to end; when it is, the command is
    // stopped and the result is failure::interrupted (see run_command).
    // With a time limit (seconds) a command that has not ended by then is stopped.
    job_result close(const stop_check& stop = {}, int time_limit = 0);

    // The job goes to lp.
    bool is_cups() const { return cups_; }
    // For lp: the characters per inch of the job (10 unless set), its title, whether long
    // lines wrap (they are cut at the paper's edge unless set), and what to call while it
    // waits for CUPS.
    void set_pitch(int characters_per_inch) { cpi_ = characters_per_inch; }
    void set_title(std::string title) { title_ = std::move(title); }
    void set_wrap(bool wrap) { wrap_ = wrap; }
    void set_wait_notice(wait_notice notice) { notice_ = std::move(notice); }
    // For lp, after close(): what was found out.
    const cups_report& report() const { return report_; }

private:
    print_output() = default;
    std::unique_ptr<output_file> file_;  // a file or device
    std::string job_;                    // a command's job, until it is run
    std::string command_;
    environment env_;
    bool cups_ = false;
    std::string queue_;
    int cpi_ = 10;
    bool wrap_ = false;
    std::string title_ = "kov";
    wait_notice notice_;
    cups_report report_;

    job_result close_cups(const std::string& job, const stop_check& stop, int time_limit);
};

// Opens a printer device ("PRN", "LPT1", "LPT2") by its route; or why it cannot: the
// failure to open its file (naming the path), or for a device with no working destination
// a sentence as the step that says why (no setting and no lp, or a setting that names
// nothing), with no error number.
os_result<std::unique_ptr<print_output>> open_printer(std::string_view device, const environment& env);

// Opens a name typed by the user: a printer device when it names one, otherwise a file
// created or emptied. A typed name is never run as a command.
os_result<std::unique_ptr<print_output>> open_named_output(const std::string& name, const environment& env);
