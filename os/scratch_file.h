// A file of scratch bytes that no other program sees and that is gone when closed: room on the disk for what a run need not hold in memory.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "os/file_descriptor.h"

class scratch_file {
public:
    // Appends the bytes and gives where they start in the file; false when they could not
    // all be written (no temporary file could be made, the disk is full), the file then
    // unchanged in what it held before.
    bool append(std::string_view bytes, size_t& at);
    // The `length` bytes at `at` into `into` (its room kept); false when they cannot be read.
    bool read(size_t at, size_t length, std::string& into) const;

private:
    unique_stream file_;  // made at the first append
    size_t size_ = 0;
    bool unusable_ = false;
};
