#include "output/sheet_destination.h"

#include "os/cp437.h"
#include "os/printer.h"
#include "output/destinations.h"
#include "sheets/entry_labels.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_job.h"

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
    // The built-in sheets are known at once; gLabels' files are read only for other codes.
    sheet_catalogue catalogue;
    sheet_choice choice = find_sheet(catalogue, setting->second);
    if (!choice.sheet) {
        catalogue = load_sheet_catalogue(default_template_folders());
        choice = find_sheet(catalogue, setting->second);
    }
    if (!choice.sheet) {
        why = sheet_setting(*device) + ": " + choice.error;
        return false;
    }
    std::string program = find_sheet_program(env);
    if (program.empty()) {
        why = sheet_setting(*device) + ": label sheets need kov-sheet (apt-get install libcairo2-dev, build again)";
        return false;
    }
    auto run = std::make_shared<sheet_run>();
    run->sheet = *choice.sheet;
    run->device = *device;
    run->program = std::move(program);
    run->queue = route.target;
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
    for (const label_lines& l : run->labels) any = any || l.has_value();
    if (!any) return {};  // nothing to print: no job, as for a text job without bytes
    sheet_run_report report;
    const std::vector<sheet_page> pages = place_labels(run->sheet, run->labels, {}, report);
    const stop_check stop = [&s] { return s.con.hangup_pending(); };
    std::string pdf;
    s.con.show_progress();
    job_result r = run_command({run->program, "-"}, s.con.env(), sheet_job(run->sheet, pages), sheet_program_name, 0,
                               stop, &pdf);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    if (!r.ok()) return r;
    s.con.show_progress();
    const std::vector<std::string> lp = sheet_lp_arguments(job_title(s, "print run"), run->sheet, run->queue);
    std::string shown;
    for (const std::string& a : lp) shown += (shown.empty() ? "" : " ") + a;
    r = run_command(lp, s.con.env(), pdf, shown, 0, stop);
    if (r.what == job_result::failure::interrupted) throw terminal_hangup();
    if (r.ok() && !report.all_fitted()) {
        const int lines = report.cut_lines + report.left_out_lines;
        if (!s.separator_notice.empty()) s.separator_notice += "; ";
        s.separator_notice += std::to_string(lines) + (lines == 1 ? " line" : " lines") + " did not fit on the " +
                             run->sheet.code + " labels";
    }
    return r;
}
