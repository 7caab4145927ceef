// Where the system keeps its paper setting: a libpaper file (/etc/papersize, PAPERCONF) and
// the paper of a locale (LC_PAPER).
#pragma once
#include <optional>
#include <string>

// The first line of a file that is not empty or a comment, trimmed of blanks; nothing when
// the file cannot be read or holds no such line.
std::optional<std::string> first_setting_line(const std::string& path);

// A locale's paper (its LC_PAPER width and height in millimetres); nothing when the locale
// is not installed here or tells no usable size.
struct paper_millimetres {
    unsigned width = 0;
    unsigned length = 0;
};
std::optional<paper_millimetres> locale_paper_millimetres(const std::string& locale);
