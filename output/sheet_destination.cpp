#include "output/sheet_destination.h"

#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "os/cp437.h"
#include "os/printer.h"
#include "output/destination.h"
#include "output/destinations.h"
#include "sheets/entry_labels.h"
#include "sheets/sheet_job.h"

namespace {

// The first line of a text, without its line end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The labels of a run on a sheet: placed in their boxes and drawn by kov-sheet, and the
// PDF handed to lp.
class sheet_destination : public destination {
public:
    sheet_destination(session& s, std::string code, std::string program, std::string queue)
        : s_(s), code_(std::move(code)), program_(std::move(program)), queue_(std::move(queue)) {}

    // The helper knows the sheets: it says the sheet's paper, or why there is none.
    bool check(std::string& why, const std::string& device);

    void write(std::string_view) override {}  // the labels go on the sheet, not the layout's text
    void add_label(const address_entry* e) override;
    // Has the labels placed and drawn and hands the PDF to lp; what did not fit is left on
    // the separator row (s.separator_notice).
    job_result close(const stop_check& stop, int time_limit) override;
    bool goes_to_lp() const override { return true; }

private:
    session& s_;
    std::string code_;     // the sheet as the setting names it
    std::string paper_;    // its paper, as CUPS names it
    std::string program_;  // kov-sheet
    std::string queue_;    // the CUPS queue of an "lp:QUEUE" setting; empty: lp's default
    // Each label's lines in UTF-8, or nothing for a box left empty.
    std::vector<std::optional<std::vector<std::string>>> labels_;

    job_result run_helper(const char* mode, const std::string& job, std::string& out);
};

job_result sheet_destination::run_helper(const char* mode, const std::string& job, std::string& out) {
    const stop_check stop = [this] { return s_.con.hangup_pending(); };
    job_result r = run_command({program_, mode, code_}, s_.con.env(), job, sheet_program_name, 0, stop, &out);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    return r;
}

bool sheet_destination::check(std::string& why, const std::string& device) {
    std::string paper;
    job_result r = run_helper("--check", "", paper);
    if (!r.ok()) {
        std::string reason = r.error_output;
        if (reason.rfind("kov-sheet: ", 0) == 0) reason.erase(0, 11);
        if (reason.empty()) reason = "kov-sheet did not say which paper it is on";
        why = sheet_setting(device) + ": " + utf8_to_cp437(reason, nullptr, '?');
        return false;
    }
    paper_ = first_line(paper);
    return true;
}

void sheet_destination::add_label(const address_entry* e) {
    if (!e) {
        labels_.emplace_back(std::nullopt);
        return;
    }
    labels_.emplace_back(label_text_utf8(*e));
}

job_result sheet_destination::close(const stop_check&, int) {
    const std::vector<std::optional<std::vector<std::string>>> labels = std::move(labels_);
    labels_.clear();
    bool any = false;
    for (const auto& l : labels) any = any || l.has_value();
    if (!any) return {};  // nothing to print: no job, as for a text job without bytes
    s_.con.show_progress();
    std::string answer;
    job_result r = run_helper("--place", labels_job(labels), answer);
    if (!r.ok()) return r;
    // The helper's answer: the lines that did not fit, then the PDF.
    const size_t end = answer.find('\n');
    int not_fitted = 0;
    if (end != std::string::npos) std::from_chars(answer.data(), answer.data() + end, not_fitted);
    const std::string pdf = end == std::string::npos ? std::string() : answer.substr(end + 1);
    s_.con.show_progress();
    const std::vector<std::string> lp = sheet_lp_arguments(job_title(s_, "print run"), paper_, queue_);
    std::string shown;
    for (const std::string& a : lp) shown += (shown.empty() ? "" : " ") + a;
    const stop_check stop = [this] { return s_.con.hangup_pending(); };
    r = run_command(lp, s_.con.env(), pdf, shown, 0, stop);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    if (r.ok() && not_fitted > 0) {
        if (!s_.separator_notice.empty()) s_.separator_notice += "; ";
        s_.separator_notice += std::to_string(not_fitted) + (not_fitted == 1 ? " line" : " lines") + " did not fit on the " +
                               code_ + " labels";
    }
    return r;
}

}  // namespace

std::string sheet_setting(const std::string& device) { return "KOV_" + device + "_SHEET"; }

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
    auto sheet = std::make_shared<sheet_destination>(s, setting->second, program, route.target);
    if (!sheet->check(why, *device)) return false;
    s.print.output_stream = std::move(sheet);
    return true;
}

void add_sheet_label(session& s, const address_entry* e) {
    if (s.print.output_stream) s.print.output_stream->add_label(e);
}
