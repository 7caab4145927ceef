/*
 * Switches ids only inside the forked child, so the test process stays root.
 */
#include "support/second_user.h"

#include <grp.h>
#include <unistd.h>

bool can_be_another_user() { return ::geteuid() == 0; }

child_result run_as_user(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                         const std::function<std::string()>& work) {
    return run_in_child([&]() -> std::string {
        // Groups and gid change before the uid: once root is given up, the child may no longer set
        // them.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            return "cannot become the user";
        return work();
    });
}
