#include <gtest/gtest.h>

#include "console/word_wrap.h"

namespace {

TEST(WordWrap, LinesBreakBetweenWordsAndKeepTheirIndent) {
    const std::string reason(" File /home/someone/addresses/book.dat not modified - creating a temporary file: "
                             "Permission denied.\n The old file is unchanged.\n");
    const std::string wrapped = wrap_words("\n" + reason, 0, 80);
    EXPECT_EQ(wrapped,
              "\n File /home/someone/addresses/book.dat not modified - creating a temporary\n"
              " file: Permission denied.\n The old file is unchanged.\n");
}

TEST(WordWrap, Cases) {
    struct {
        const char* text;
        int start, width;
        const char* want;
    } cases[] = {
        {"short text", 0, 80, "short text"},                    // fits: unchanged
        {"aaa bbb ccc", 0, 8, "aaa bbb\nccc"},                  // at most width - 1 characters a line
        {"aaa bbb", 3, 8, "aaa\nbbb"},                          // counted from the start column
        {"  aa bb cc", 0, 8, "  aa bb\n  cc"},                   // the continued line keeps the indent
        {"abcdefghij", 0, 5, "abcd\nefgh\nij"},                  // a word longer than a line
        {"ab\ncd ef", 0, 6, "ab\ncd ef"},                        // breaks already there stay
        {"", 0, 80, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.start, c.width), c.want) << c.text;
}

}  // namespace
