// The sheets' fuzz target run as a regular test over its seeds and the inputs it once found
// (fuzz/corpus_sheets): what was once found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#define LLVMFuzzerTestOneInput fuzz_sheets
#include "fuzz/sheets.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(SheetsFuzzReplay, EverySeedKeepsTheInvariants) {
    const auto dir = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus_sheets";
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        SCOPED_TRACE(f.path().filename().string());
        fuzz_sheets(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    EXPECT_GE(files, 3);
}

}  // namespace
