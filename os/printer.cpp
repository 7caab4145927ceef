#include "os/printer.h"

#include <algorithm>
#include <chrono>

#include "os/cp437.h"
#include "os/cups_text.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// A setting "lp:QUEUE" names a CUPS queue.
constexpr std::string_view cups_prefix = "lp:";

const char* device_variable(std::string_view device) {
    if (device == "PRN") return "KOV_PRN";
    if (device == "LPT1") return "KOV_LPT1";
    if (device == "LPT2") return "KOV_LPT2";
    return nullptr;
}

}  // namespace

std::optional<std::string> printer_device_name(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    std::string u = upper(name);
    if (u == "PRN" || u == "LPT1" || u == "LPT2") return u;
    return std::nullopt;
}

printer_route route_for_device(std::string_view device, const environment& env) {
    printer_route route;
    const char* variable = device_variable(device);
    if (!variable) return route;
    auto it = env.find(variable);
    if (it != env.end()) {
        const std::string& value = it->second;
        if (value.rfind(cups_prefix, 0) == 0) {
            if (on_search_path("lp", env)) {
                route.how = printer_route::kind::cups;
                route.target = value.substr(cups_prefix.size());
            }
        } else if (!value.empty() && value[0] == '|') {
            if (value.find_first_not_of(" \t", 1) != std::string::npos) {
                route.how = printer_route::kind::command;
                route.target = value.substr(1);
            }
        } else if (!value.empty()) {
            route.how = printer_route::kind::path;
            route.target = value;
        }
        return route;
    }
    if (device != "LPT2" && on_search_path("lp", env)) {
        route.how = printer_route::kind::cups;
    }
    return route;
}

namespace {

// Why a device has no route: no setting and no lp, or a setting that names nothing.
std::string no_route_reason(std::string_view device, const environment& env) {
    const char* variable = device_variable(device);
    if (!variable) return "";
    const std::string name(variable);
    auto it = env.find(name);
    if (it != env.end() && it->second.rfind(cups_prefix, 0) == 0)
        return "lp is not installed (package cups-client) and " + name + " names a CUPS queue";
    if (it != env.end()) return name + " is set to no printer: give it a path, |command or lp:queue";
    if (device == "LPT2") return "no printer is set for LPT2: " + name + " sets one";
    return "lp is not installed (package cups-client) and " + name + " is not set";
}

}  // namespace

os_result<std::unique_ptr<print_output>> print_output::open_file(const std::string& path, bool append) {
    auto file = output_file::open(path, append ? output_file::mode::append : output_file::mode::replace);
    if (!file) return file.failure();
    std::unique_ptr<print_output> out(new print_output);
    out->file_ = std::move(*file);
    return out;
}

std::unique_ptr<print_output> print_output::open_command(const std::string& command, const environment& env) {
    std::unique_ptr<print_output> out(new print_output);
    out->command_ = command;
    out->env_ = env;
    return out;
}

std::unique_ptr<print_output> print_output::open_cups(const environment& env, const std::string& queue) {
    std::unique_ptr<print_output> out = open_command("lp", env);
    out->cups_ = true;
    out->queue_ = queue;
    return out;
}

void print_output::write(std::string_view bytes) {
    if (file_) file_->write(bytes);
    else job_ += bytes;
}

job_result print_output::close(const stop_check& stop, int time_limit) {
    job_result result;
    if (file_) {
        os_result<void> closed = file_->close();
        file_.reset();
        if (!closed.ok()) {
            result.what = job_result::failure::write;
            result.cause = closed.failure();
        }
        return result;
    }
    if (job_.empty()) return result;  // nothing to print: no job is sent
    std::string job = std::move(job_);
    job_.clear();
    if (!cups_) return run_shell_command(command_, env_, job, time_limit, stop);

    return close_cups(job, stop, time_limit);
}

job_result print_output::close_cups(const std::string& job, const stop_check& stop, int time_limit) {
    using clock = std::chrono::steady_clock;
    report_ = {};
    report_.characters_per_inch = cpi_;
    const std::string text = cups_text(job);
    if (text.empty()) return {};  // nothing to print: no job is sent

    // One time for the whole job; the user sees it run down after the first second.
    const int budget = time_limit > 0 ? time_limit : CUPS_JOB_SECONDS;
    const clock::time_point start = clock::now(), deadline = start + std::chrono::seconds(budget);
    int shown = -1;
    const stop_check watch = [&] {
        const clock::time_point now = clock::now();
        if (notice_ && now - start >= std::chrono::seconds(1)) {
            int left = int(std::chrono::duration_cast<std::chrono::seconds>(deadline - now).count()) + 1;
            left = std::clamp(left, 0, budget);
            if (left != shown) notice_(shown = left);
        }
        return stop && stop();
    };
    auto seconds_left = [&] {
        return std::max(1, int(std::chrono::duration_cast<std::chrono::seconds>(deadline - clock::now()).count()));
    };
    auto finish = [&](job_result r) {
        if (shown >= 0 && notice_) notice_(-1);
        return r;
    };
    const int ask_limit = std::max(1, std::min(CUPS_ASK_SECONDS, budget / 3));
    std::vector<std::string> queue_option;
    if (!queue_.empty()) queue_option = {"-p", queue_};
    auto ask = [&](std::vector<std::string> argv, std::string* out) {
        argv.insert(argv.begin() + 1, queue_option.begin(), queue_option.end());
        return run_command(argv, env_, "", argv[0], std::min(ask_limit, seconds_left()), watch, out);
    };
    // No scheduler at all: the clients would only say that the destination is missing.
    auto service_down = [&] {
        std::string said;
        run_command({"lpstat", "-r"}, env_, "", "lpstat -r", std::min(3, seconds_left()), watch, &said);
        return said.find("not running") != std::string::npos;
    };

    // The queue: its name, whether it is paused.
    std::string attributes;
    job_result asked = ask({"lpoptions"}, &attributes);
    if (asked.what == job_result::failure::interrupted) return finish(asked);
    const bool answered = asked.what != job_result::failure::time_limit;
    std::optional<queue_state> state;
    if (asked.ok()) state = queue_state_of(attributes);
    if (!state && answered && service_down()) {
        job_result down;
        down.what = job_result::failure::not_started;
        down.command = "lp";
        down.error_output = print_service_down;
        return finish(down);
    }
    if (state) {
        report_.queue = state->name;
        report_.paused = state->paused;
    }

    // The queue's paper, as CUPS has it set; the system's when CUPS does not tell.
    std::optional<paper_size> paper;
    if (answered) {
        std::string options;
        job_result r = ask({"lpoptions", "-l"}, &options);
        if (r.what == job_result::failure::interrupted) return finish(r);
        if (r.ok())
            if (auto name = default_paper(options)) paper = paper_of(*name);
    }
    if (!paper) {
        system_paper_choice choice = system_paper(env_);
        paper = choice.paper;
        report_.paper_source = choice.source;
    }
    report_.paper = *paper;
    if (!wrap_) report_.cut_lines = cut_lines(job, paper->width, cpi_);

    job_result r = run_command(lp_arguments({title_, queue_, cpi_, wrap_, *paper}), env_, text, "lp", seconds_left(), watch);
    if (r.what == job_result::failure::time_limit) r.status = budget;
    if (r.what == job_result::failure::status && service_down()) r.error_output = print_service_down;
    report_.sent = r.ok();
    return finish(r);
}

os_result<std::unique_ptr<print_output>> open_printer(std::string_view device, const environment& env) {
    printer_route route = route_for_device(device, env);
    switch (route.how) {
    case printer_route::kind::path: return print_output::open_file(route.target, true);
    case printer_route::kind::command: return print_output::open_command(route.target, env);
    case printer_route::kind::cups: return print_output::open_cups(env, route.target);
    case printer_route::kind::none: break;
    }
    return os_failure{no_route_reason(device, env), 0, std::string(device)};
}

os_result<std::unique_ptr<print_output>> open_named_output(const std::string& name, const environment& env) {
    if (auto device = printer_device_name(name)) return open_printer(*device, env);
    return print_output::open_file(name, false);
}
