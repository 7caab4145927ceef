/*
 * Runs work in forked children, so that a size limit or a kill strikes the child and not the test
 * program. The text comes back through a pipe, the exit status or signal from waitpid.
 */
#include "kovset_faults.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

child_result run_in_child(const std::function<std::string()>& work, long file_size_limit) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        // The signal as a fresh process has it: a write past the limit ends the child unless
        // the work itself sees to it, as the programs do.
        std::signal(SIGXFSZ, SIG_DFL);
        if (file_size_limit >= 0) {
            rlimit limit{rlim_t(file_size_limit), rlim_t(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string out = work();
        size_t done = 0;
        while (done < out.size()) {
            // A write may take only part of the text, so the next one goes on from `done`.
            ssize_t n = write(pipe_fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        _exit(0);
    }
    // With this end left open in the parent, the read loop would never see the end of the output.
    close(pipe_fds[1]);
    child_result result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    // Waiting comes after reading: a child with more output than the pipe holds would otherwise
    // block, and both processes would hang.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

void kill_after(const std::function<void()>& loop, int microseconds) {
    pid_t pid = fork();
    if (pid == 0) {
        for (;;) loop();
    }
    usleep(useconds_t(microseconds));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}
