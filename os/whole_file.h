// Reading a file whole, or knowing why it could not be read.
#pragma once
#include <cstddef>
#include <string>
#include <variant>

// The file's bytes, or the errno of the step that failed (opening or reading); a file
// longer than `limit` bytes gives EFBIG.
std::variant<std::string, int> read_whole_file(const std::string& path, size_t limit);
