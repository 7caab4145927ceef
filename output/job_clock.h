// The time of a job on the lp route: one budget for all its commands, and the waiting notice
// the user sees run down after the first second.
#pragma once
#include <algorithm>
#include <chrono>

#include "os/run_command.h"
#include "output/destination.h"

class job_clock {
public:
    using clock = std::chrono::steady_clock;
    // `budget` seconds from now; `notice` (may be empty) is told the seconds left while a
    // command runs, and -1 when the job is over; `stop` says when the program is to end.
    job_clock(int budget, wait_notice notice, stop_check stop)
        : budget_(budget), start_(clock::now()), deadline_(start_ + std::chrono::seconds(budget)),
          notice_(std::move(notice)), stop_(std::move(stop)) {}
    job_clock(const job_clock&) = delete;
    job_clock& operator=(const job_clock&) = delete;
    ~job_clock() {
        if (shown_ >= 0 && notice_) notice_(-1);
    }

    int budget() const { return budget_; }
    // The whole seconds left, at least 1 (for the next command's own time limit).
    int seconds_left() const {
        return std::max(1, int(std::chrono::duration_cast<std::chrono::seconds>(deadline_ - clock::now()).count()));
    }
    // The check a command runs with: it shows the time left and asks the program's stop.
    stop_check watch() {
        return [this] {
            const clock::time_point now = clock::now();
            if (notice_ && now - start_ >= std::chrono::seconds(1)) {
                int left = int(std::chrono::duration_cast<std::chrono::seconds>(deadline_ - now).count()) + 1;
                left = std::clamp(left, 0, budget_);
                if (left != shown_) notice_(shown_ = left);
            }
            return stop_ && stop_();
        };
    }
    // A command that ran out of its time is reported with the job's whole time.
    job_result timed(job_result r) const {
        if (r.what == job_result::failure::time_limit) r.status = budget_;
        return r;
    }

private:
    int budget_;
    clock::time_point start_, deadline_;
    wait_notice notice_;
    stop_check stop_;
    int shown_ = -1;
};
