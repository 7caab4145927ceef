// One open output of a print run, a quick print, a form feed or an export, whatever its route
// (a file or device, a command of the user's own, lp's text job, lp's label sheet): opened,
// written and closed alike.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "os/environment.h"
#include "os/failure.h"
#include "os/run_command.h"

struct address_entry;

class destination {
public:
    destination() = default;
    destination(const destination&) = delete;
    destination& operator=(const destination&) = delete;
    // Letting go without close() releases the output and sends nothing to a command.
    virtual ~destination() = default;

    // The layouts' bytes, exactly as they write them.
    virtual void write(std::string_view bytes) = 0;
    // The next label of a label run (nullptr: a label left blank), for a destination that
    // places labels itself; the others get their labels in the layout's bytes.
    virtual void add_label(const address_entry*) {}
    // Ends the job (runs the command, for a command) and tells how it went. While a command
    // runs, `stop` is asked whether the program is to end; when it is, the command is
    // stopped and the result is failure::interrupted (see run_command).
    // With a time limit (seconds) a command that has not ended by then is stopped.
    virtual job_result close(const stop_check& stop = {}, int time_limit = 0) = 0;
    // The job goes to lp (text or a sheet), after the quick prints gathered for it.
    virtual bool goes_to_lp() const { return false; }
};

// A file or device: "append" adds to it, otherwise it is created or emptied; or why it
// cannot be opened (output_file's failure, naming the path).
os_result<std::unique_ptr<destination>> open_file_destination(const std::string& path, bool append);
// The job of a command run with /bin/sh -c in the given environment. The job is kept and
// handed to the command on its standard input when the output is closed; a job to which
// nothing was written is not sent at all.
std::unique_ptr<destination> open_command_destination(const std::string& command, const environment& env);

// Opens a printer device ("PRN", "LPT1", "LPT2") by its route; or why it cannot: the
// failure to open its file (naming the path), or for a device with no working destination
// working_route's failure: a sentence as the step, with no error number.
os_result<std::unique_ptr<destination>> open_printer(std::string_view device, const environment& env);

// Opens a name typed by the user: a printer device when it names one, otherwise a file
// created or emptied. A typed name is never run as a command.
os_result<std::unique_ptr<destination>> open_named_output(const std::string& name, const environment& env);
