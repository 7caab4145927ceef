// The lines of an import's report, kept in blocks of text: a report of a million lines is never copied as it grows, and its full blocks wait in a scratch file rather than in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "os/scratch_file.h"

class report_lines {
public:
    report_lines() = default;
    report_lines(std::initializer_list<std::string_view> lines);

    void push_back(std::string_view line);
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // The line, valid until the next call (a line of a block in the scratch file is read back).
    std::string_view operator[](size_t i) const;
    // The length of all the lines together.
    size_t bytes() const { return bytes_; }
    // Hands on each line in order, letting the room of those handed on go as it goes.
    void drain(const std::function<void(std::string_view)>& each);

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;
        iterator(const report_lines* lines, size_t at) : lines_(lines), at_(at) {}
        std::string operator*() const { return std::string((*lines_)[at_]); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        const report_lines* lines_;
        size_t at_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    bool operator==(const std::vector<std::string>& lines) const;

private:
    struct block {
        std::string text;  // filled up to its room, never moved; "" once in the scratch file
        size_t length = 0, at = 0;
        bool spilled = false;  // its text is at `at` in the scratch file
        size_t first_line = 0;
    };
    // The block a line is in (looked for from the last one found, for lines in order).
    uint32_t block_of(size_t line) const;
    // The block's text, read back into the cache when it was spilled.
    std::string_view text_of(uint32_t block) const;

    std::vector<block> blocks_;
    std::deque<uint32_t> lines_;  // where each line starts in its block: four bytes a line
    size_t bytes_ = 0;
    mutable uint32_t found_ = 0;
    scratch_file scratch_;
    mutable std::string cache_;
    mutable uint32_t cached_ = UINT32_MAX;
};
