/*
 * Joins a path and an ending, and when the last name would be too long, replaces its tail with a
 * hash of that whole name. The folder part is neither counted nor cut.
 */
#include "os/fitting_name.h"

#include <cstdint>
#include <cstdio>

#include "os/fnv1a.h"

std::string fitting_name(std::string_view path, std::string_view ending, size_t room) {
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(start);
    if (name.size() + ending.size() + room <= longest_file_name) return std::string(path) + std::string(ending);
    char mark[20];
    std::snprintf(mark, sizeof mark, "#%016llx", static_cast<unsigned long long>(fnv1a(name)));
    // 17 is "#" and its 16 digits: with "~" and no room, 18 are taken and up to 237 bytes of the
    // name stay.
    const size_t marked = 17 + ending.size() + room;
    size_t keep = marked < longest_file_name ? longest_file_name - marked : 0;
    // A letter's continuation bytes (10xxxxxx) are not cut from its first one.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return std::string(path.substr(0, start)) + std::string(name.substr(0, keep)) + mark + std::string(ending);
}
