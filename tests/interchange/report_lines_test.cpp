#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/report_lines.h"

namespace {

TEST(ReportLines, LinesOfManyBlocksComeBackInAnyOrderAndWhenDrained) {
    // Enough for blocks of a megabyte to wait in the scratch file; empty lines, and a line
    // longer than a block, among them.
    std::vector<std::string> want;
    report_lines lines;
    for (int i = 0; i < 120000; ++i) {
        std::string line = i % 1000 == 7 ? "" : "card " + std::to_string(i) + " (G F" + std::to_string(i) + "): left out";
        if (i == 50000) line.assign(3u << 20, 'x');
        lines.push_back(line);
        want.push_back(line);
    }
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i : {size_t(119999), size_t(0), size_t(50000), size_t(7), size_t(50001), size_t(49999), size_t(60000)})
        EXPECT_EQ(lines[i], want[i]) << i;
    EXPECT_TRUE(lines == want);
    size_t bytes = 0;
    for (const std::string& w : want) bytes += w.size();
    EXPECT_EQ(lines.bytes(), bytes);
    std::vector<std::string> drained;
    lines.drain([&](std::string_view l) { drained.emplace_back(l); });
    EXPECT_TRUE(drained == want);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
