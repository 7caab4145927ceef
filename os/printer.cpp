#include "os/printer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The first line of what the command wrote to its error output, at most 200 characters.
std::string first_line(std::FILE* f) {
    std::string line;
    if (!f) return line;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF && c != '\n' && line.size() < 200;)
        if (c != '\r') line += char(c);
    return line;
}

void close_other_descriptors() {
#ifdef __linux__
    if (::close_range(3, ~0U, 0) == 0) return;
#endif
    long most = sysconf(_SC_OPEN_MAX);
    if (most < 0 || most > 4096) most = 4096;
    for (int fd = 3; fd < most; ++fd) ::close(fd);
}

}  // namespace

std::optional<std::string> printer_device_name(std::string_view name) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    std::string u = upper(name);
    if (u == "PRN" || u == "LPT1" || u == "LPT2") return u;
    return std::nullopt;
}

bool on_search_path(std::string_view program, const environment& env) {
    auto it = env.find("PATH");
    if (it == env.end()) return false;
    std::string_view path = it->second;
    while (true) {
        size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + std::string(program);
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos) return false;
        path.remove_prefix(colon + 1);
    }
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
        route.how = printer_route::kind::command;
        route.target = "lp";
    }
    return route;
}

std::unique_ptr<print_output> print_output::open_file(const std::string& path, bool append) {
    // A file that nobody may write to is read-only: it is left as it is, also for a user
    // (root) whom the system would let open it anyway.
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return nullptr;
    }
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!f) {
        if (path.empty()) errno = ENOENT;
        return nullptr;
    }
    std::unique_ptr<print_output> out(new print_output);
    out->file_ = f;
    return out;
}

std::unique_ptr<print_output> print_output::open_command(const std::string& command, const environment& env) {
    std::FILE* spool = std::tmpfile();
    if (!spool) return nullptr;
    std::unique_ptr<print_output> out(new print_output);
    out->file_ = spool;
    out->is_command_ = true;
    out->command_ = command;
    out->env_ = env;
    return out;
}

print_output::~print_output() {
    if (file_) std::fclose(file_);
}

void print_output::write(std::string_view bytes) {
    if (!file_ || bytes.empty()) return;
    written_ = true;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() && write_error_ == 0)
        write_error_ = errno ? errno : EIO;
}

job_result print_output::close() {
    job_result result;
    if (!file_) return result;
    std::FILE* f = file_;
    file_ = nullptr;
    if (write_error_ == 0) {
        errno = 0;
        if (std::fflush(f) != 0) write_error_ = errno ? errno : EIO;
    }
    if (!is_command_) {
        errno = 0;
        if (std::fclose(f) != 0 && write_error_ == 0) write_error_ = errno ? errno : EIO;
        if (write_error_) {
            result.what = job_result::failure::write;
            result.error_number = write_error_;
        }
        return result;
    }

    result.command = command_;
    if (write_error_) {  // the spool could not take the job
        std::fclose(f);
        result.what = job_result::failure::write;
        result.error_number = write_error_;
        return result;
    }
    if (!written_) {  // nothing to print: no job is sent
        std::fclose(f);
        return result;
    }

    // Everything the child needs is made ready before the fork.
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : env_) env_texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& t : env_texts) envp.push_back(t.data());
    envp.push_back(nullptr);
    std::string sh = "sh", dash_c = "-c", cmd = command_;
    char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
    std::FILE* errors = std::tmpfile();
    int job_fd = fileno(f);
    int error_fd = errors ? fileno(errors) : -1;
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::lseek(job_fd, 0, SEEK_SET);

    pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(job_fd, 0) < 0) _exit(127);
        if (null_fd >= 0) ::dup2(null_fd, 1);
        if (error_fd >= 0) ::dup2(error_fd, 2);
        else if (null_fd >= 0) ::dup2(null_fd, 2);
        close_other_descriptors();
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);  // ignored by the program itself
        ::execve("/bin/sh", argv, envp.data());
        _exit(127);
    }
    int fork_error = errno;
    if (null_fd >= 0) ::close(null_fd);
    std::fclose(f);
    if (pid < 0) {
        if (errors) std::fclose(errors);
        result.what = job_result::failure::not_started;
        result.error_number = fork_error;
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        int code = WEXITSTATUS(status);
        result.what = code == 126 || code == 127 ? job_result::failure::not_started : job_result::failure::status;
        result.status = code;
    } else if (WIFSIGNALED(status)) {
        result.what = job_result::failure::signal;
        result.status = WTERMSIG(status);
    }
    if (!result.ok()) result.error_output = first_line(errors);
    if (errors) std::fclose(errors);
    return result;
}

std::unique_ptr<print_output> open_printer(std::string_view device, const environment& env) {
    printer_route route = route_for_device(device, env);
    switch (route.how) {
    case printer_route::kind::path: return print_output::open_file(route.target, true);
    case printer_route::kind::command: return print_output::open_command(route.target, env);
    case printer_route::kind::none: break;
    }
    errno = ENODEV;
    return nullptr;
}

std::unique_ptr<print_output> open_named_output(const std::string& name, const environment& env) {
    if (auto device = printer_device_name(name)) return open_printer(*device, env);
    return print_output::open_file(name, false);
}
