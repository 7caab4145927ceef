/*
 * Turns a printer device or a typed name into an open destination that callers write to and close
 * without knowing its route. A file passes bytes on as they arrive, while a command's job gathers
 * in memory and runs only at close. Printer devices are routed by working_route to a file, a
 * command or lp's text job; typed names are first tried as printer devices.
 */
#include "output/destination.h"

#include <utility>

#include "os/output_file.h"
#include "os/printer.h"
#include "output/lp_text_destination.h"

namespace {

// A file or device, written as the bytes come.
class file_destination : public destination {
public:
    explicit file_destination(std::unique_ptr<output_file> file) : file_(std::move(file)) {}

    void write(std::string_view bytes) override {
        if (file_) file_->write(bytes);
    }
    // Takes neither the stop check nor the time limit into account. After the first close file_ is
    // null, so later writes are dropped and another close returns a default result.
    job_result close(const stop_check&, int) override {
        job_result result;
        if (!file_) return result;
        os_result<void> closed = file_->close();
        file_.reset();
        if (!closed.ok()) {
            result.what = job_result::failure::write;
            result.cause = closed.failure();
        }
        return result;
    }

private:
    std::unique_ptr<output_file> file_;
};

// A command of the user's own, handed the whole job when it is closed.
class command_destination : public destination {
public:
    command_destination(std::string command, const environment& env) : command_(std::move(command)), env_(env) {}

    void write(std::string_view bytes) override { job_ += bytes; }
    job_result close(const stop_check& stop, int time_limit) override {
        if (job_.empty()) return {};  // nothing to print: no job is sent
        // Emptying job_ before the command runs means a second close finds nothing to send and
        // cannot print the job twice.
        std::string job = std::move(job_);
        job_.clear();
        return run_shell_command(command_, env_, job, time_limit, stop);
    }

private:
    std::string job_;
    std::string command_;
    environment env_;
};

}  // namespace

os_result<std::unique_ptr<destination>> open_file_destination(const std::string& path, bool append) {
    auto file = output_file::open(path, append ? output_file::mode::append : output_file::mode::replace);
    if (!file) return file.failure();
    return std::unique_ptr<destination>(std::make_unique<file_destination>(std::move(*file)));
}

std::unique_ptr<destination> open_command_destination(const std::string& command, const environment& env) {
    return std::make_unique<command_destination>(command, env);
}

os_result<std::unique_ptr<destination>> open_printer(std::string_view device, const environment& env) {
    os_result<printer_route> route = working_route(device, env);
    if (!route) return route.failure();
    switch (route->how) {
    // Appends because a device may be opened once per job: two quick prints to a PRN set to a file
    // must both remain in it.
    case printer_route::kind::path: return open_file_destination(route->target, true);
    case printer_route::kind::command: return open_command_destination(route->target, env);
    case printer_route::kind::cups: break;
    case printer_route::kind::none: break;  // working_route gives no such route
    }
    return open_lp_text_destination(env, route->target);
}

std::unique_ptr<destination> open_lp_text_destination(const environment& env, const std::string& queue) {
    return std::make_unique<lp_text_destination>(env, queue);
}

os_result<std::unique_ptr<destination>> open_named_output(const std::string& name, const environment& env) {
    // A device name such as LPT1 therefore never creates a file of that name, and its file is
    // appended to, not emptied.
    if (auto device = printer_device_name(name)) return open_printer(*device, env);
    return open_file_destination(name, false);
}
