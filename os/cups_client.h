// The CUPS clients kov runs on the lp route: lpoptions for a queue's state and paper,
// lpstat for whether a scheduler runs at all, and lp for a job.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"
#include "os/run_command.h"

// What `lpoptions` writes about a queue (empty: the default destination), given `args`
// after the queue ("-l": its options): the command's result, its output in `answer`.
job_result ask_lpoptions(const std::string& queue, const std::vector<std::string>& args, const environment& env,
                         int time_limit, const stop_check& stop, std::string& answer);

// True when no CUPS scheduler runs at all (`lpstat -r` says so).
bool cups_scheduler_down(const environment& env, int time_limit, const stop_check& stop);

// Hands a job to lp: `argv` is the lp command ("lp" and its options), the job its input.
// When lp fails and no scheduler runs, its reason is print_service_down (os/printer.h).
job_result hand_to_lp(const std::vector<std::string>& argv, const environment& env, std::string_view job,
                      int time_limit, const stop_check& stop);
