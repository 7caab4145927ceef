#include "interchange/report_lines.h"

#include <algorithm>

namespace {

// The first block is small (most reports are a few lines); each next one twice the last, up to a megabyte.
constexpr size_t first_room = 4096, largest_room = 1u << 20;

}  // namespace

report_lines::report_lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) push_back(l);
}

void report_lines::push_back(std::string_view line) {
    if (blocks_.empty() || blocks_.back().size() + line.size() > blocks_.back().capacity()) {
        const size_t room = blocks_.empty() ? first_room : std::min(largest_room, 2 * blocks_.back().capacity());
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(room, line.size()));
    }
    std::string& block = blocks_.back();
    lines_.push_back({uint32_t(blocks_.size() - 1), uint32_t(block.size()), uint32_t(line.size())});
    block += line;
}

std::string_view report_lines::operator[](size_t i) const {
    const place& p = lines_[i];
    return std::string_view(blocks_[p.block]).substr(p.from, p.length);
}

void report_lines::drain(const std::function<void(std::string_view)>& each) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        each((*this)[i]);
        if (i + 1 == lines_.size() || lines_[i + 1].block != lines_[i].block) std::string().swap(blocks_[lines_[i].block]);
    }
    lines_.clear();
    blocks_.clear();
}

bool report_lines::operator==(const std::vector<std::string>& lines) const {
    if (lines.size() != size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != lines[i]) return false;
    return true;
}
