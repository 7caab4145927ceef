// The text job of the lp route: the layouts' bytes as UTF-8 text laid out like the text
// printers they were made for (output/cups_text.h), handed to lp with the queue's paper;
// what the route found out on the way comes back as the destination's notices.
#pragma once
#include <string>
#include <utility>

#include "output/cups_text.h"
#include "output/destination.h"

// What the lp route found out while handing over a job.
struct cups_report {
    bool sent = false;          // lp took the job
    std::string queue;          // the queue's name, when CUPS told it
    bool paused = false;        // the queue takes jobs but holds them (cupsdisable)
    paper_size paper;           // the paper the job was laid out for
    std::string paper_source;   // empty when CUPS told the paper; else where it came from
    int characters_per_inch = 10;
    int cut_lines = 0;          // lines longer than the paper holds at the pitch (wrap off)
};

// The report in words, for the user: a paused queue, the lines cut at the paper's edge (with
// the advice given), the paper assumed when CUPS did not tell it. Empty when there is
// nothing to say.
std::string cups_notices(const cups_report& report, const std::string& advice = "");

class lp_text_destination : public destination {
public:
    // A job for lp: the default destination, or the queue named. The details give its title,
    // pitch, wrapping, the waiting notice and the advice on cut lines.
    lp_text_destination(const environment& env, std::string queue = "")
        : destination(true), env_(env), queue_(std::move(queue)) {}

    void write(std::string_view bytes) override { job_ += bytes; }
    job_result close(const stop_check& stop = {}, int time_limit = 0) override;

private:
    std::string job_;
    environment env_;
    std::string queue_;
};
