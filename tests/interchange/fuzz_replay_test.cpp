// The import's fuzz target run as a regular test over its seeds and the inputs it once
// found (fuzz/corpus_interchange): what was once found stays fixed.
#include <gtest/gtest.h>

#include "support/fuzz_replay.h"

#define LLVMFuzzerTestOneInput fuzz_interchange
#include "fuzz/interchange.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(InterchangeFuzzReplay, EverySeedKeepsTheInvariants) {
    const int files = replay_fuzz_folder("corpus_interchange", fuzz_interchange);
    EXPECT_GT(files, 0);
}

}  // namespace
