// The text job of the lp route: the layouts' bytes as UTF-8 text laid out like the text
// printers they were made for (output/cups_text.h), handed to lp with the queue's paper, and
// what the route found out on the way.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "output/cups_text.h"
#include "output/destination.h"

// What the lp route found out while handing over a job, for the user.
struct cups_report {
    bool sent = false;          // lp took the job
    std::string queue;          // the queue's name, when CUPS told it
    bool paused = false;        // the queue takes jobs but holds them (cupsdisable)
    paper_size paper;           // the paper the job was laid out for
    std::string paper_source;   // empty when CUPS told the paper; else where it came from
    int characters_per_inch = 10;
    int cut_lines = 0;          // lines longer than the paper holds at the pitch (wrap off)
};

// Called while kov waits for a CUPS client, once a second from the first second on, with
// the whole seconds left of the job's time; with -1 when the wait is over.
using wait_notice = std::function<void(int seconds_left)>;

class lp_text_destination : public destination {
public:
    // A job for lp: the default destination, or the queue named.
    lp_text_destination(const environment& env, std::string queue = "") : env_(env), queue_(std::move(queue)) {}

    void write(std::string_view bytes) override { job_ += bytes; }
    job_result close(const stop_check& stop = {}, int time_limit = 0) override;
    bool goes_to_lp() const override { return true; }

    // The characters per inch of the job (10 unless set), its title, whether long lines wrap
    // (they are cut at the paper's edge unless set), and what to call while it waits for CUPS.
    void set_pitch(int characters_per_inch) { cpi_ = characters_per_inch; }
    void set_title(std::string title) { title_ = std::move(title); }
    void set_wrap(bool wrap) { wrap_ = wrap; }
    void set_wait_notice(wait_notice notice) { notice_ = std::move(notice); }
    // After close(): what was found out.
    const cups_report& report() const { return report_; }

private:
    std::string job_;
    environment env_;
    std::string queue_;
    int cpi_ = 10;
    bool wrap_ = false;
    std::string title_ = "kov";
    wait_notice notice_;
    cups_report report_;
};

// The lp text job of an open output, or nullptr when it goes elsewhere.
lp_text_destination* lp_text_of(destination* out);
