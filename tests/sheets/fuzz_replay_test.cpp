// The sheets' fuzz target run as a regular test over its seeds and the inputs it once found
// (fuzz/corpus_sheets): what was once found stays fixed.
#include <gtest/gtest.h>

#include "support/fuzz_replay.h"

#define LLVMFuzzerTestOneInput fuzz_sheets
#include "fuzz/sheets.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(SheetsFuzzReplay, EverySeedKeepsTheInvariants) {
    const int files = replay_fuzz_folder("corpus_sheets", fuzz_sheets);
    EXPECT_GE(files, 3);
}

}  // namespace
