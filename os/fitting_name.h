// The names kov makes from a file's name (NAME~, NAME.cards, temporary names), kept within the system's limit for one name.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The most bytes one name in a directory may have (NAME_MAX of Linux's file systems).
inline constexpr size_t longest_file_name = 255;

// `path` followed by `ending` (such as "~" or ".cards"), when its last name, with `room`
// bytes more that a caller adds after it, fits longest_file_name. Otherwise that name is
// cut (never inside a UTF-8 letter) and followed by "#", 16 hexadecimal digits of a hash of
// the whole name, and `ending`: the same path always gives the same name, two names give
// two, and a name that fits is never changed (the files earlier versions made are found).
std::string fitting_name(std::string_view path, std::string_view ending, size_t room = 0);
