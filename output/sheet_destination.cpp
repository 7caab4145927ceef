#include "output/sheet_destination.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <vector>

#include "os/cp437.h"
#include "os/cups_client.h"
#include "os/printer.h"
#include "output/destination.h"
#include "output/job_clock.h"
#include "sheets/sheet_job.h"

namespace {

// The first line of a text, without its line end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The labels of a run on a sheet (the job's labels, not the layout's text): placed in their
// boxes and drawn by kov-sheet, and the PDF handed to lp, both within the job's time.
class sheet_destination : public destination {
public:
    sheet_destination(const environment& env, std::string code, std::string place, std::string program, std::string queue,
                      std::function<void()> progress)
        : destination(true), env_(env), code_(std::move(code)), place_(std::move(place)), program_(std::move(program)),
          queue_(std::move(queue)), progress_(std::move(progress)) {}

    // The helper knows the sheets: it says the sheet's paper, or why there is none.
    bool check(std::string& why, const std::string& device, const stop_check& stop);

    void write(std::string_view) override {}  // the labels go on the sheet, not the layout's text
    // Has the labels placed and drawn and hands the PDF to lp; what did not fit is a notice.
    job_result close(const stop_check& stop, int time_limit) override;

private:
    environment env_;
    std::string code_;     // the sheet as the setting names it
    std::string place_;    // where the lines stand in each box, as its setting names it ("": top-left)
    std::string paper_;    // its paper, as CUPS names it
    std::vector<std::string> warnings_;  // what its paper will not show as it says
    std::string program_;  // kov-sheet
    std::string queue_;    // the CUPS queue of an "lp:QUEUE" setting; empty: lp's default
    std::function<void()> progress_;

    job_result run_helper(const char* mode, const std::string& job, std::string& out, int time_limit, const stop_check& stop) {
        std::vector<std::string> argv = {program_, mode, code_};
        if (std::string_view(mode) == "--place" && !place_.empty()) argv.push_back(place_);
        return run_command(argv, env_, job, sheet_program_name, time_limit, stop, &out);
    }
};

bool sheet_destination::check(std::string& why, const std::string& device, const stop_check& stop) {
    std::string paper;
    job_result r = run_helper("--check", "", paper, CUPS_ASK_SECONDS, stop);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    if (!r.ok()) {
        std::string reason = r.error_output;
        if (reason.rfind("kov-sheet: ", 0) == 0) reason.erase(0, 11);
        if (reason.empty()) reason = "kov-sheet did not say which paper it is on";
        why = sheet_setting(device) + ": " + utf8_to_cp437(reason, nullptr, '?');
        return false;
    }
    paper_ = first_line(paper);
    // Then what the paper will not show as the sheet says, a line each.
    for (size_t at = paper.find('\n'); at != std::string::npos && at + 1 < paper.size();) {
        const size_t end = paper.find('\n', at + 1);
        warnings_.push_back(utf8_to_cp437(paper.substr(at + 1, end == std::string::npos ? end : end - at - 1), nullptr, '?'));
        at = end;
    }
    return true;
}

job_result sheet_destination::close(const stop_check& stop, int time_limit) {
    const std::vector<label_lines> labels = std::move(details().labels);
    details().labels.clear();
    if (std::none_of(labels.begin(), labels.end(), [](const label_lines& l) { return l.has_value(); }))
        return {};  // nothing to print: no job, as for a text job without bytes
    job_clock time(time_limit > 0 ? time_limit : CUPS_JOB_SECONDS, details().waiting, stop);
    if (progress_) progress_();
    std::string answer;
    job_result r = run_helper("--place", labels_job(labels), answer, time.seconds_left(), time.watch());
    if (!r.ok()) return time.timed(r);
    // The helper's answer: the lines that did not fit, then the PDF.
    const size_t end = answer.find('\n');
    int not_fitted = 0;
    if (end != std::string::npos) std::from_chars(answer.data(), answer.data() + end, not_fitted);
    const std::string pdf = end == std::string::npos ? std::string() : answer.substr(end + 1);
    if (progress_) progress_();
    r = hand_to_lp(sheet_lp_arguments(details().title, paper_, queue_), env_, pdf, time.seconds_left(), time.watch());
    if (r.ok())
        for (const std::string& w : warnings_) add_notice(w);
    if (r.ok() && not_fitted > 0)
        add_notice(std::to_string(not_fitted) + (not_fitted == 1 ? " line" : " lines") + " did not fit on the " + code_ +
                   " labels");
    return time.timed(r);
}

}  // namespace

std::string sheet_setting(const std::string& device) { return "KOV_" + device + "_SHEET"; }

std::string sheet_place_setting(const std::string& device) { return sheet_setting(device) + "_ALIGN"; }

bool start_sheet_run(session& s, std::string& why) {
    const auto device = printer_device_name(s.print.output_name);
    if (!device) return true;
    const environment& env = s.con.env();
    auto setting = env.find(sheet_setting(*device));
    if (setting == env.end() || setting->second.empty()) return true;
    const printer_route route = route_for_device(*device, env);
    if (route.how != printer_route::kind::cups) return true;  // the lp route only
    const std::string program = find_sheet_program(env);
    if (program.empty()) {
        why = sheet_setting(*device) + ": label sheets need kov-sheet (apt-get install libcairo2-dev, build again)";
        return false;
    }
    std::string place;
    if (auto p = env.find(sheet_place_setting(*device)); p != env.end() && !p->second.empty()) {
        if (!label_place_named(p->second)) {
            why = sheet_place_setting(*device) + ": the labels' place is top-left or centre, not " +
                  utf8_to_cp437(p->second, nullptr, '?');
            return false;
        }
        place = p->second;
    }
    auto sheet = std::make_shared<sheet_destination>(env, setting->second, place, program, route.target,
                                                     [&con = s.con] { con.show_progress(); });
    if (!sheet->check(why, *device, [&s] { return s.con.hangup_pending(); })) return false;
    sheet->details().title = s.print.output_stream ? s.print.output_stream->details().title : "kov";
    s.print.output_stream = std::move(sheet);
    return true;
}
