#include "output/lp_text_destination.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "os/cp437.h"
#include "os/cups_client.h"
#include "os/printer.h"
#include "output/job_clock.h"

namespace {

// A carriage return alone starts a line of its own.
std::string lines_of_their_own(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

}  // namespace

std::string cups_notices(const cups_report& r, const std::string& advice) {
    std::string out;
    auto add = [&](const std::string& text) { out += (out.empty() ? "" : "; ") + text; };
    if (r.paused) add(r.queue.empty() ? "the queue is paused and holds the job" : "queue " + r.queue + " is paused and holds the job");
    if (r.cut_lines > 0) {
        std::string cut = std::to_string(r.cut_lines) + (r.cut_lines == 1 ? " line" : " lines") + " cut at the paper's edge";
        add(advice.empty() ? cut : cut + ": " + advice);
    }
    if (!r.paper_source.empty()) add("CUPS did not tell the paper: " + r.paper.name + " assumed (" + r.paper_source + ")");
    return utf8_to_cp437(out, nullptr, '?');
}

job_result lp_text_destination::close(const stop_check& stop, int time_limit) {
    if (job_.empty()) return {};  // nothing to print: no job is sent
    const job_details& d = details();
    const std::string job = d.every_character ? lines_of_their_own(job_) : std::move(job_);
    job_.clear();

    cups_report report;
    report.characters_per_inch = d.characters_per_inch;
    const std::string text = cups_text(job);
    if (text.empty()) return {};  // nothing to print: no job is sent

    // One time for the whole job; the user sees it run down after the first second.
    job_clock time(time_limit > 0 ? time_limit : CUPS_JOB_SECONDS, d.waiting, stop);
    const int budget = time.budget();
    const stop_check watch = time.watch();
    auto seconds_left = [&] { return time.seconds_left(); };
    const int ask_limit = std::max(1, std::min(CUPS_ASK_SECONDS, budget / 3));
    auto ask = [&](const std::vector<std::string>& args, std::string& answer) {
        return ask_lpoptions(queue_, args, env_, std::min(ask_limit, seconds_left()), watch, answer);
    };
    // No scheduler at all: the clients would only say that the destination is missing.
    auto service_down = [&] { return cups_scheduler_down(env_, std::min(3, seconds_left()), watch); };

    // The queue: its name, whether it is paused.
    std::string attributes;
    job_result asked = ask({}, attributes);
    if (asked.what == job_result::failure::interrupted) return asked;
    const bool answered = asked.what != job_result::failure::time_limit;
    std::optional<queue_state> state;
    if (asked.ok()) state = queue_state_of(attributes);
    if (!state && answered && service_down()) {
        job_result down;
        down.what = job_result::failure::not_started;
        down.command = "lp";
        down.error_output = print_service_down;
        return down;
    }
    if (state) {
        report.queue = state->name;
        report.paused = state->paused;
    }

    // The queue's paper, as CUPS has it set; the system's when CUPS does not tell.
    std::optional<paper_size> paper;
    if (answered) {
        std::string options;
        job_result r = ask({"-l"}, options);
        if (r.what == job_result::failure::interrupted) return r;
        if (r.ok())
            if (auto name = default_paper(options)) paper = paper_of(*name);
    }
    if (!paper) {
        system_paper_choice choice = system_paper(env_);
        paper = choice.paper;
        report.paper_source = choice.source;
    }
    report.paper = *paper;
    if (!d.every_character) report.cut_lines = cut_lines(job, paper->width, d.characters_per_inch);

    job_result r = hand_to_lp(lp_arguments({d.title, queue_, d.characters_per_inch, d.every_character, *paper}), env_, text,
                              seconds_left(), watch);
    r = time.timed(r);
    report.sent = r.ok();
    if (r.ok()) {
        const std::string advice = d.advice && report.cut_lines > 0 ? d.advice(paper->width, d.characters_per_inch) : "";
        add_notice(cups_notices(report, advice));
    }
    return r;
}
