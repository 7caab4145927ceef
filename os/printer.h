// Printer devices and their routes.
//
// The printer device names "PRN", "LPT1" and "LPT2" stand for the destinations set in the
// environment variables KOV_PRN, KOV_LPT1 and KOV_LPT2. A value is a path (a file, to which
// every job is appended, or a character device, written as it is), "|" and a command, which
// receives every job on its standard input, or "lp:" and a CUPS queue ("lp:office"; "lp:"
// alone is the default destination). Without a setting, PRN and LPT1 go to the CUPS client
// `lp` (the default destination) when it is on the PATH; LPT2 has no default. Only the lp
// route changes the bytes: lp gets them as UTF-8 text, one sheet a page (output/cups_text.h);
// the outputs of each route are output/destination.h's.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "os/environment.h"
#include "os/failure.h"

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

// The device's route when it has one; else why not: a sentence as the step that says why
// (no setting and no lp, or a setting that names nothing), with no error number, on the
// device.
os_result<printer_route> working_route(std::string_view device, const environment& env);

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
