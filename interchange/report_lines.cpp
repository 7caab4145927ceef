/*
 * Appends lines to blocks of text whose room grows, and moves a full block of the largest size to
 * a scratch file when the next one is opened. A line is found through its block and its start
 * there, and it ends where the next line starts. Reads share a remembered block number and one
 * cached block text, so even const calls change state.
 */
#include "interchange/report_lines.h"

#include <algorithm>

namespace {

// The first block is small (most reports are a few lines); each next one twice the last, up
// to a megabyte. A full block of a megabyte goes to the scratch file: a report of any length
// holds a block or two in memory.
constexpr size_t first_room = 4096, largest_room = 1u << 20;

}  // namespace

report_lines::report_lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) push_back(l);
}

void report_lines::push_back(std::string_view line) {
    if (blocks_.empty() || blocks_.back().text.size() + line.size() > blocks_.back().text.capacity()) {
        const size_t room = blocks_.empty() ? first_room : std::min(largest_room, 2 * blocks_.back().text.capacity());
        if (!blocks_.empty() && blocks_.back().text.capacity() >= largest_room) {
            block& full = blocks_.back();
            // When the append fails, the block keeps its text in memory and is read from there.
            if (scratch_.append(full.text, full.at)) {
                full.spilled = true;
                std::string().swap(full.text);
            }
        }
        // The number of the line about to be added, so it is taken before lines_ grows.
        blocks_.emplace_back().first_line = lines_.size();
        // A line longer than the room gets a block of its own size.
        blocks_.back().text.reserve(std::max(room, line.size()));
    }
    block& b = blocks_.back();
    lines_.push_back(uint32_t(b.text.size()));
    b.text += line;
    b.length = b.text.size();
    bytes_ += line.size();
}

std::string_view report_lines::text_of(uint32_t i) const {
    const block& b = blocks_[i];
    if (!b.spilled) return b.text;
    if (cached_ != i) {
        // The cache belongs to no block while it is being overwritten.
        cached_ = UINT32_MAX;
        // The filler has the block's length, so the line offsets stay within it.
        if (!scratch_.read(b.at, b.length, cache_)) cache_.assign(b.length, '?');  // the scratch file went bad
        cached_ = i;
    }
    return cache_;
}

uint32_t report_lines::block_of(size_t line) const {
    // Lines asked for in order go on from the last block found; an earlier line starts again at
    // the first block.
    if (found_ >= blocks_.size() || blocks_[found_].first_line > line) found_ = 0;
    while (found_ + 1 < blocks_.size() && blocks_[found_ + 1].first_line <= line) ++found_;
    return found_;
}

std::string_view report_lines::operator[](size_t i) const {
    const uint32_t b = block_of(i);
    const bool last_of_block = b + 1 == blocks_.size() ? i + 1 == lines_.size() : i + 1 == blocks_[b + 1].first_line;
    // With "ab" and "cde" in one block the starts are 0 and 2 and the length is 5, so the second
    // line runs from 2 to 5.
    const size_t from = lines_[i], to = last_of_block ? blocks_[b].length : lines_[i + 1];
    return text_of(b).substr(from, to - from);
}

void report_lines::drain(const std::function<void(std::string_view)>& each) {
    for (uint32_t b = 0; b < blocks_.size(); ++b) {
        const size_t end = b + 1 == blocks_.size() ? lines_.size() : blocks_[b + 1].first_line;
        for (size_t i = blocks_[b].first_line; i < end; ++i) each((*this)[i]);
        // Freed only after its last line, since the views handed on point into it.
        std::string().swap(blocks_[b].text);
    }
    lines_.clear();
    blocks_.clear();
    bytes_ = 0;
    std::string().swap(cache_);
    cached_ = UINT32_MAX;
    found_ = 0;
}

bool report_lines::operator==(const std::vector<std::string>& lines) const {
    if (lines.size() != size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != lines[i]) return false;
    return true;
}
