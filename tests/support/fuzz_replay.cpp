/*
 * Feeds each file of a fuzz folder to the target and counts them, so a caller can notice an empty
 * folder.
 */
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/kov_test.h"

int replay_fuzz_folder(const std::string& folder, fuzz_target target) {
    // Built from this source file's own path: two levels up from tests/support, then into fuzz.
    const auto dir = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / folder;
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = read_file(f.path().string());
        SCOPED_TRACE(f.path().filename().string());
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    return files;
}
