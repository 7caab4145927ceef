/*
 * Runs the CUPS command-line clients through run_command under the caller's stop check; a failed
 * lp job leads to a second question, whether a scheduler runs.
 */
#include "os/cups_client.h"

#include "os/printer.h"

job_result ask_lpoptions(const std::string& queue, const std::vector<std::string>& args, const environment& env,
                         int time_limit, const stop_check& stop, std::string& answer) {
    std::vector<std::string> argv{"lpoptions"};
    // Queue "office" with args {"-l"} makes "lpoptions -p office -l".
    if (!queue.empty()) argv.insert(argv.end(), {"-p", queue});
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, env, "", argv[0], time_limit, stop, &answer);
}

bool cups_scheduler_down(const environment& env, int time_limit, const stop_check& stop) {
    std::string said;
    // The command's result is dropped: unless the output holds the words looked for below, the
    // scheduler counts as running.
    run_command({"lpstat", "-r"}, env, "", "lpstat -r", time_limit, stop, &said);
    return said.find("not running") != std::string::npos;
}

job_result hand_to_lp(const std::vector<std::string>& argv, const environment& env, std::string_view job,
                      int time_limit, const stop_check& stop) {
    // Only a failure of kind status has its error_output replaced below; others keep theirs.
    job_result r = run_command(argv, env, job, "lp", time_limit, stop);
    // Without a scheduler lp only says that the destination does not exist.
    if (r.what == job_result::failure::status && cups_scheduler_down(env, 3, stop)) r.error_output = print_service_down;
    return r;
}
