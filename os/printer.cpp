#include "os/printer.h"

#include "os/cp437.h"
#include "os/cups_text.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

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
        if (!value.empty() && value[0] == '|') {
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
        route.target = "lp";
    }
    return route;
}

std::string no_route_reason(std::string_view device, const environment& env) {
    const char* variable = device_variable(device);
    if (!variable) return "";
    const std::string name(variable);
    if (env.count(name)) return name + " is set to no printer: give it a path or |command";
    if (device == "LPT2") return "no printer is set for LPT2: " + name + " sets one";
    return "lp is not installed (package cups-client) and " + name + " is not set";
}

std::unique_ptr<print_output> print_output::open_file(const std::string& path, bool append, std::string* why) {
    file_failure failure;
    auto file = output_file::open(path, append ? output_file::mode::append : output_file::mode::replace, &failure);
    if (!file) {
        if (why) *why = utf8_to_cp437(path, nullptr, '?') + ": " + system_reason(failure.error);
        return nullptr;
    }
    std::unique_ptr<print_output> out(new print_output);
    out->file_ = std::move(file);
    return out;
}

std::unique_ptr<print_output> print_output::open_command(const std::string& command, const environment& env) {
    std::unique_ptr<print_output> out(new print_output);
    out->command_ = command;
    out->env_ = env;
    return out;
}

std::unique_ptr<print_output> print_output::open_cups(const environment& env) {
    std::unique_ptr<print_output> out = open_command("lp", env);
    out->cups_ = true;
    return out;
}

void print_output::write(std::string_view bytes) {
    if (file_) file_->write(bytes);
    else job_ += bytes;
}

job_result print_output::close(const stop_check& stop, int time_limit) {
    job_result result;
    if (file_) {
        std::optional<file_failure> failure = file_->close();
        file_.reset();
        if (failure) {
            result.what = job_result::failure::write;
            result.error_number = failure->error;
        }
        return result;
    }
    if (job_.empty()) return result;  // nothing to print: no job is sent
    std::string job = std::move(job_);
    job_.clear();
    if (!cups_) return run_shell_command(command_, env_, job, time_limit, stop);

    std::string text = cups_text(job);
    if (text.empty()) return result;
    // The queue's paper, as CUPS has it set: the margins depend on its length.
    std::string options;
    std::optional<double> length;
    const int ask_limit = time_limit > 0 ? time_limit : 30;
    if (run_command({"lpoptions", "-l"}, env_, "", "lpoptions -l", ask_limit, stop, &options).ok())
        if (auto paper = default_paper(options)) length = paper_length(*paper);
    return run_command(lp_arguments(title_, cpi_, length), env_, text, "lp", time_limit, stop);
}

std::unique_ptr<print_output> open_printer(std::string_view device, const environment& env, std::string* why) {
    printer_route route = route_for_device(device, env);
    switch (route.how) {
    case printer_route::kind::path: return print_output::open_file(route.target, true, why);
    case printer_route::kind::command: return print_output::open_command(route.target, env);
    case printer_route::kind::cups: return print_output::open_cups(env);
    case printer_route::kind::none: break;
    }
    if (why) *why = no_route_reason(device, env);
    return nullptr;
}

std::unique_ptr<print_output> open_named_output(const std::string& name, const environment& env, std::string* why) {
    if (auto device = printer_device_name(name)) return open_printer(*device, env, why);
    return print_output::open_file(name, false, why);
}
