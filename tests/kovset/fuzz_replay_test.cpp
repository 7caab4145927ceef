// The fuzz targets' invariants, run as regular tests over the seed corpus and over every
// input a fuzzer ever found (fuzz/regressions): what was once found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Each fuzz target defines the same entry function, so four of them cannot share one program as
// they stand. Renaming the entry while a source is included, and dropping the macro before the
// next, gives four functions to call.
#define LLVMFuzzerTestOneInput fuzz_kov_loader
#include "fuzz/kov_loader.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_kovset_reader
#include "fuzz/kovset_reader.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_kovset_session
#include "fuzz/kovset_session.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_kov_session
#include "fuzz/kov_session.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

std::vector<std::filesystem::path> fuzz_inputs() {
    // The folder is found from this source file's own path, two levels up from tests/kovset.
    const auto fuzz_dir = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz";
    std::vector<std::filesystem::path> files;
    for (const char* sub : {"corpus", "corpus_kovset_session", "corpus_kov_session", "regressions"}) {
        std::error_code ec;
        // With an error code, a folder that is missing yields an empty range instead of an
        // exception.
        for (const auto& f : std::filesystem::directory_iterator(fuzz_dir / sub, ec))
            if (f.is_regular_file()) files.push_back(f.path());
    }
    return files;
}

std::string contents(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are. An empty file comes back as an empty string, which
    // is an input too.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(FuzzReplay, EveryCorpusAndRegressionInputKeepsTheInvariants) {
    auto files = fuzz_inputs();
    const auto cwd = std::filesystem::current_path();  // kov's run works in a directory of its own
    // Without this floor, an empty list would let the loop below pass with nothing tested.
    ASSERT_GE(files.size(), 10u) << "the seed corpus is missing";
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        std::string bytes = contents(f);
        auto data = reinterpret_cast<const uint8_t*>(bytes.data());
        // An input goes to all four targets, whichever folder it came from.
        EXPECT_EQ(fuzz_kov_loader(data, bytes.size()), 0);
        EXPECT_EQ(fuzz_kovset_reader(data, bytes.size()), 0);
        EXPECT_EQ(fuzz_kovset_session(data, bytes.size()), 0);
        EXPECT_EQ(fuzz_kov_session(data, bytes.size()), 0);
    }
    std::filesystem::current_path(cwd);
}
