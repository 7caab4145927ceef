/*
 * Sets SIGXFSZ to SIG_IGN with an empty mask and no flags.
 */
#include "os/file_size_limit.h"

#include <csignal>

void keep_running_past_file_size_limit() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
