#include "os/run_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

bool is_program(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Where a program named without a slash is found on env's PATH.
std::optional<std::string> find_program(const std::string& name, const environment& env) {
    if (name.find('/') != std::string::npos) return name;
    auto it = env.find("PATH");
    if (it == env.end()) return std::nullopt;
    std::string_view path = it->second;
    while (true) {
        size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (is_program(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        path.remove_prefix(colon + 1);
    }
}

// The job in a file of its own, read from its start: the command's standard input.
std::FILE* spooled(std::string_view job, int& error) {
    std::FILE* f = std::tmpfile();
    if (!f) {
        error = errno ? errno : EIO;
        return nullptr;
    }
    if (std::fwrite(job.data(), 1, job.size(), f) != job.size() || std::fflush(f) != 0) {
        error = errno ? errno : EIO;
        std::fclose(f);
        return nullptr;
    }
    ::lseek(fileno(f), 0, SEEK_SET);
    return f;
}

// Waits for the child; with a time limit, stops it when the time is up. False then.
bool wait_for(pid_t pid, int& status, int time_limit) {
    if (time_limit <= 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit);
    while (true) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace

bool on_search_path(std::string_view program, const environment& env) {
    return std::string(program).find('/') == std::string::npos && find_program(std::string(program), env);
}

job_result run_command(const std::vector<std::string>& argv, const environment& env, std::string_view job,
                       const std::string& shown, int time_limit) {
    job_result result;
    result.command = shown;
    std::optional<std::string> program = argv.empty() ? std::nullopt : find_program(argv[0], env);
    if (!program) {
        result.what = job_result::failure::not_started;
        result.error_number = ENOENT;
        return result;
    }
    int spool_error = 0;
    std::FILE* input = spooled(job, spool_error);
    if (!input) {
        result.what = job_result::failure::write;
        result.error_number = spool_error;
        return result;
    }

    // Everything the child needs is made ready before the fork.
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& t : env_texts) envp.push_back(t.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (auto& a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    std::FILE* errors = std::tmpfile();
    int job_fd = fileno(input);
    int error_fd = errors ? fileno(errors) : -1;
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);

    pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(job_fd, 0) < 0) _exit(127);
        if (null_fd >= 0) ::dup2(null_fd, 1);
        if (error_fd >= 0) ::dup2(error_fd, 2);
        else if (null_fd >= 0) ::dup2(null_fd, 2);
        close_other_descriptors();
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);  // ignored by the program itself
        ::execve(program->c_str(), arg_pointers.data(), envp.data());
        _exit(127);
    }
    int fork_error = errno;
    if (null_fd >= 0) ::close(null_fd);
    std::fclose(input);
    if (pid < 0) {
        if (errors) std::fclose(errors);
        result.what = job_result::failure::not_started;
        result.error_number = fork_error;
        return result;
    }
    int status = 0;
    if (!wait_for(pid, status, time_limit)) {
        result.what = job_result::failure::time_limit;
        result.status = time_limit;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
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

job_result run_shell_command(const std::string& command, const environment& env, std::string_view job,
                             int time_limit) {
    return run_command({"/bin/sh", "-c", command}, env, job, command, time_limit);
}
