#include "os/run_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/file_descriptor.h"
#include "os/files.h"
#include "os/visible_text.h"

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
        std::string_view dir = path.substr(0, colon);
        if (dir.empty()) dir = ".";
        std::string candidate;
        candidate.append(dir).append(1, '/').append(name);
        if (is_program(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        path.remove_prefix(colon + 1);
    }
}

// The job in a file of its own, read from its start: the command's standard input.
unique_stream spooled(std::string_view job, int& error) {
    unique_stream f(std::tmpfile());
    if (!f || std::fwrite(job.data(), 1, job.size(), f.get()) != job.size() || std::fflush(f.get()) != 0) {
        error = errno ? errno : EIO;
        return nullptr;
    }
    ::lseek(fileno(f.get()), 0, SEEK_SET);
    return f;
}

// How long a command asked to end with SIGTERM has before SIGKILL.
constexpr auto stop_grace = std::chrono::seconds(2);
constexpr auto poll_interval = std::chrono::milliseconds(20);

void reap(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// True once the child has ended; it is left unreaped, so that its process group id stays
// taken while the rest of the group is dealt with.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The command's process group asked to end (SIGTERM), killed after the grace, and reaped.
void stop_group(pid_t pid, int& status) {
    ::kill(-pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + stop_grace;
    while (!has_ended(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(poll_interval);
    ::kill(-pid, SIGKILL);  // whatever of the group is left, the command itself included
    reap(pid, status);
}

enum class wait_end { ended, time_up, stopped };

// Waits for the child until it ends, its time is up (its group is killed) or `stop` asks
// the program to end (its group is stopped).
wait_end wait_for(pid_t pid, int& status, int time_limit, const stop_check& stop) {
    if (time_limit <= 0 && !stop) {
        reap(pid, status);
        return wait_end::ended;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit);
    while (true) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return wait_end::ended;
        if (stop && stop()) {
            stop_group(pid, status);
            return wait_end::stopped;
        }
        if (time_limit > 0 && std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            reap(pid, status);
            return wait_end::time_up;
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

}  // namespace

bool on_search_path(std::string_view program, const environment& env) {
    return std::string(program).find('/') == std::string::npos && find_program(std::string(program), env);
}

job_result run_command(const std::vector<std::string>& argv, const environment& env, std::string_view job,
                       const std::string& shown, int time_limit, const stop_check& stop, std::string* output) {
    job_result result;
    result.command = shown;
    if (stop && stop()) {  // the program is ending: no command is started any more
        result.what = job_result::failure::interrupted;
        return result;
    }
    std::optional<std::string> program = argv.empty() ? std::nullopt : find_program(argv[0], env);
    if (!program) {
        result.what = job_result::failure::not_started;
        result.cause = os_failure{"finding the program", ENOENT, argv.empty() ? std::string() : argv[0]};
        return result;
    }
    int spool_error = 0;
    unique_stream input = spooled(job, spool_error);
    if (!input) {
        result.what = job_result::failure::write;
        result.cause = os_failure{"spooling the job", spool_error, shown};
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
    unique_stream errors(std::tmpfile());
    unique_stream standard_output(output ? std::tmpfile() : nullptr);
    const int job_fd = fileno(input.get());
    const int output_fd = standard_output ? fileno(standard_output.get()) : -1;
    const int error_fd = errors ? fileno(errors.get()) : -1;
    unique_fd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const int null_fd = null_device.get();

    pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own: it can be stopped whole, and the terminal's signals are not its.
        ::setpgid(0, 0);
        if (::dup2(job_fd, 0) < 0) _exit(127);
        if (output_fd >= 0) ::dup2(output_fd, 1);
        else if (null_fd >= 0) ::dup2(null_fd, 1);
        if (error_fd >= 0) ::dup2(error_fd, 2);
        else if (null_fd >= 0) ::dup2(null_fd, 2);
        close_other_descriptors();
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);  // ignored by the program itself
        ::execve(program->c_str(), arg_pointers.data(), envp.data());
        _exit(127);
    }
    int fork_error = errno;
    if (pid > 0) ::setpgid(pid, pid);  // also here, so that the group is there before it is waited for
    null_device.reset();
    input.reset();
    if (pid < 0) {
        result.what = job_result::failure::not_started;
        result.cause = os_failure{"starting the command", fork_error, shown};
        return result;
    }
    int status = 0;
    wait_end end = wait_for(pid, status, time_limit, stop);
    if (end == wait_end::stopped) {
        result.what = job_result::failure::interrupted;
    } else if (end == wait_end::time_up) {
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
    if (!result.ok()) result.error_output = first_line(errors.get());
    if (standard_output) {
        std::rewind(standard_output.get());
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, standard_output.get())) > 0;) output->append(buffer, n);
    }
    return result;
}

job_result run_shell_command(const std::string& command, const environment& env, std::string_view job,
                             int time_limit, const stop_check& stop) {
    return run_command({"/bin/sh", "-c", command}, env, job, command, time_limit, stop);
}


os_result<part_end> run_as_part(const std::string& path, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return os_failure{"starting the program", errno, path};
    unique_fd from_part(ends[0]), part_errors(ends[1]);
    // The signals are taken from a descriptor while the part runs, so that none is lost
    // between two looks; the part itself gets the mask it would have had.
    sigset_t taken, before;
    sigemptyset(&taken);
    for (int signal : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&taken, signal);
    if (::sigprocmask(SIG_BLOCK, &taken, &before) != 0) return os_failure{"starting the program", errno, path};
    unique_fd signals(::signalfd(-1, &taken, SFD_CLOEXEC));
    struct sigaction pipe_before {}, ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &pipe_before);  // our standard error may be gone; the part goes on
    auto restore = [&] {
        ::sigaction(SIGPIPE, &pipe_before, nullptr);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
    };
    const std::string cannot_run = "kov: " + visible_text(path) + " cannot be run: ";
    std::fflush(nullptr);
    const pid_t pid = signals ? ::fork() : -1;
    if (pid == 0) {
        ::sigaction(SIGPIPE, &pipe_before, nullptr);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        if (::dup2(part_errors.get(), 2) < 0) _exit(127);
        ::execv(path.c_str(), args.data());
        const std::string said = cannot_run + system_reason(errno) + "\n";
        (void)!::write(2, said.data(), said.size());
        _exit(127);
    }
    const int fork_error = errno;
    part_errors.reset();
    if (pid < 0) {
        restore();
        return os_failure{"starting the program", signals ? fork_error : EAGAIN, path};
    }
    part_end end;
    bool ended = false, errors_open = true;
    // What the part wrote, passed on: one read when `once`, else all there is now.
    auto pass_on = [&](bool once) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(from_part.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0 || errno != EAGAIN) errors_open = false;
                return;
            }
            end.said_something = true;
            (void)write_all(2, std::string_view(buffer, size_t(n)));
            if (once) return;
        }
    };
    while (!ended || errors_open) {
        pollfd looks[2] = {{signals.get(), POLLIN, 0}, {from_part.get(), POLLIN, 0}};
        if (::poll(looks, errors_open ? 2 : 1, -1) < 0 && errno != EINTR) break;
        if (errors_open && (looks[1].revents & (POLLIN | POLLHUP | POLLERR))) pass_on(true);
        if (looks[0].revents & POLLIN) {
            signalfd_siginfo info {};
            if (::read(signals.get(), &info, sizeof info) != ssize_t(sizeof info)) continue;
            if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGHUP) ::kill(pid, int(info.ssi_signo));
            int status = 0;
            if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
                if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
            }
        }
        // Once the part has ended, what it wrote is passed on; a program it left running
        // with the same standard error is not waited for.
        if (ended && errors_open) {
            const int flags = ::fcntl(from_part.get(), F_GETFL);
            if (flags >= 0) (void)::fcntl(from_part.get(), F_SETFL, flags | O_NONBLOCK);
            pass_on(false);
            errors_open = false;
        }
    }
    restore();
    return end;
}
