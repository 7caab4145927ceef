// Helpers for the fault tests: work done in a child process, a process killed mid-save,
// a file-size limit standing in for a full disk.
#pragma once
#include <functional>
#include <string>

struct child_result {
    int exit_status = -1;  // -1 when the child did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    std::string output;    // the text `work` returned
};

// Runs `work` in a forked child and hands back the text it returns. With `file_size_limit`
// at 0 or above, every file the child writes is limited to that many bytes (writes past it
// fail with EFBIG, as on a full disk, once the work has called
// keep_running_past_file_size_limit() as both programs do; SIGXFSZ has its default action).
child_result run_in_child(const std::function<std::string()>& work, long file_size_limit = -1);

// Starts `loop` (which should save over and over) in a forked child, lets it run for
// `microseconds`, kills it with SIGKILL and waits for it.
void kill_after(const std::function<void()>& loop, int microseconds);
