// A file-size limit (ulimit -f) makes a write fail with EFBIG instead of ending the program.
#pragma once

// Ignores SIGXFSZ for the whole process, so that a save that outgrows the limit fails like
// one on a full disk and the program can tell the user and keep the work. Both programs call
// it first thing; a child started later resets the signal to its default before it runs.
void keep_running_past_file_size_limit();
