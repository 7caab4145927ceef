// A file-size limit: by default it ends the process at the first write past it; once the
// programs have set themselves up, the write fails with EFBIG and the save reports it.
#include "os/file_size_limit.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "os/file_replace.h"
#include "support/kov_test.h"
#include "support/kovset_faults.h"

TEST(FileSizeLimit, AWritePastTheLimitFailsInsteadOfEndingTheProgram) {
    temp_dir dir;
    const std::string name = dir.file("book.dat");
    const std::string bytes(10000, 'x');
    for (bool set_up : {false, true}) {
        SCOPED_TRACE(set_up ? "set up as the programs are" : "default signal action");
        child_result child = run_in_child(
            [&] {
                if (set_up) keep_running_past_file_size_limit();
                os_result<void> failure = replace_file(name, bytes);
                return failure.ok() ? std::string("saved") : failure.failure().reason();
            },
            4096);
        if (set_up) {
            EXPECT_EQ(child.exit_status, 0);
            EXPECT_EQ(child.output, "writing: File too large");
        } else {
            EXPECT_EQ(child.signal, SIGXFSZ) << "the helper does not hide the signal";
        }
    }
}
