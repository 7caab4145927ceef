// The side file's fuzz target run as a regular test over its seeds and the inputs it once
// found (fuzz/corpus_side_file): what was once found stays fixed.
#include <gtest/gtest.h>

#include "support/fuzz_replay.h"

#define LLVMFuzzerTestOneInput fuzz_side_file
#include "fuzz/side_file.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(SideFileFuzzReplay, EverySeedKeepsTheInvariants) {
    const int files = replay_fuzz_folder("corpus_side_file", fuzz_side_file);
    EXPECT_GT(files, 0);
}

}  // namespace
