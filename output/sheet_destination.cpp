#include "output/sheet_destination.h"

#include <charconv>

#include "os/cp437.h"
#include "os/printer.h"
#include "output/destinations.h"
#include "sheets/entry_labels.h"
#include "sheets/sheet_job.h"

namespace {

// The first line of a text, without its line end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

job_result run_helper(session& s, const sheet_run& run, const char* mode, const std::string& job, std::string& out) {
    const stop_check stop = [&s] { return s.con.hangup_pending(); };
    job_result r = run_command({run.program, mode, run.code}, s.con.env(), job, sheet_program_name, 0, stop, &out);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    return r;
}

}  // namespace

std::string sheet_setting(const std::string& device) { return "KOV_" + device + "_SHEET"; }

bool start_sheet_run(session& s, std::string& why) {
    s.print.sheet.reset();
    const auto device = printer_device_name(s.print.output_name);
    if (!device) return true;
    const environment& env = s.con.env();
    auto setting = env.find(sheet_setting(*device));
    if (setting == env.end() || setting->second.empty()) return true;
    const printer_route route = route_for_device(*device, env);
    if (route.how != printer_route::kind::cups) return true;  // the lp route only
    auto run = std::make_shared<sheet_run>();
    run->code = setting->second;
    run->device = *device;
    run->queue = route.target;
    run->program = find_sheet_program(env);
    if (run->program.empty()) {
        why = sheet_setting(*device) + ": label sheets need kov-sheet (apt-get install libcairo2-dev, build again)";
        return false;
    }
    // The helper knows the sheets: it says the sheet's paper, or why there is none.
    std::string paper;
    job_result r = run_helper(s, *run, "--check", "", paper);
    if (!r.ok()) {
        std::string reason = r.error_output;
        if (reason.rfind("kov-sheet: ", 0) == 0) reason.erase(0, 11);
        if (reason.empty()) reason = "kov-sheet did not say which paper it is on";
        why = sheet_setting(*device) + ": " + utf8_to_cp437(reason, nullptr, '?');
        return false;
    }
    run->paper = first_line(paper);
    s.print.sheet = std::move(run);
    return true;
}

void add_sheet_label(session& s, const address_entry* e) {
    if (!s.print.sheet) return;
    if (!e) {
        s.print.sheet->labels.emplace_back(std::nullopt);
        return;
    }
    std::vector<std::string> lines = label_text(*e);
    for (std::string& l : lines) l = cp437_to_utf8(l);
    s.print.sheet->labels.emplace_back(std::move(lines));
}

job_result finish_sheet_run(session& s) {
    std::shared_ptr<sheet_run> run = std::move(s.print.sheet);
    s.print.sheet.reset();
    if (!run) return {};
    bool any = false;
    for (const auto& l : run->labels) any = any || l.has_value();
    if (!any) return {};  // nothing to print: no job, as for a text job without bytes
    s.con.show_progress();
    std::string answer;
    job_result r = run_helper(s, *run, "--place", labels_job(run->labels), answer);
    if (!r.ok()) return r;
    // The helper's answer: the lines that did not fit, then the PDF.
    const size_t end = answer.find('\n');
    int not_fitted = 0;
    if (end != std::string::npos) std::from_chars(answer.data(), answer.data() + end, not_fitted);
    const std::string pdf = end == std::string::npos ? std::string() : answer.substr(end + 1);
    s.con.show_progress();
    const std::vector<std::string> lp = sheet_lp_arguments(job_title(s, "print run"), run->paper, run->queue);
    std::string shown;
    for (const std::string& a : lp) shown += (shown.empty() ? "" : " ") + a;
    const stop_check stop = [&s] { return s.con.hangup_pending(); };
    r = run_command(lp, s.con.env(), pdf, shown, 0, stop);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    if (r.ok() && not_fitted > 0) {
        if (!s.separator_notice.empty()) s.separator_notice += "; ";
        s.separator_notice += std::to_string(not_fitted) + (not_fitted == 1 ? " line" : " lines") + " did not fit on the " +
                              run->code + " labels";
    }
    return r;
}
