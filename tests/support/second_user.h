// Work done as another user: a forked child that takes other user and group ids (the test
// process must run as root, as CI does) before it runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/kovset_faults.h"

// True when this process may take other users' ids (it runs as root).
bool can_be_another_user();

// Runs `work` in a forked child as user `uid`, primary group `gid` and the supplementary
// `groups` only. The child's output is "cannot become the user" when the switch failed.
child_result run_as_user(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                         const std::function<std::string()>& work);
