// The import's fuzz targets run as a regular test over their seeds and the inputs they once
// found (fuzz/corpus_interchange): what was once found stays fixed.
#include <gtest/gtest.h>

#include "support/fuzz_replay.h"

#define LLVMFuzzerTestOneInput fuzz_interchange
#include "fuzz/interchange.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_interchange_round_trip
#include "fuzz/interchange_round_trip.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(InterchangeFuzzReplay, EverySeedKeepsTheInvariants) {
    for (fuzz_target target : {fuzz_interchange, fuzz_interchange_round_trip})
        EXPECT_GT(replay_fuzz_folder("corpus_interchange", target), 0);
}

}  // namespace
