// Small text helpers shared by the vCard and CSV readers and writers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::string lower_ascii(std::string_view text);
std::string upper_ascii(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);
// The text without blanks, tabs and line ends at either end.
std::string trimmed(std::string_view text);
// The non-empty parts (after trimming) joined by the separator.
std::string join_present(const std::vector<std::string>& parts, std::string_view separator);
// A stored value (code page 437) as other programs see it: UTF-8, without the one blank
// that the entry form puts after every value.
std::string typed_form(std::string_view stored);
// True when the typed form does not bring the stored value back: the value does not end
// in its one blank, or the typed form starts or ends with white space, or holds a line end.
bool needs_exact_form(std::string_view stored);
// The bytes made UTF-8: a byte order mark of UTF-8 is dropped, UTF-16 with its mark is
// converted, and bytes that are not UTF-8 are read as Windows-1252 (as Outlook writes).
std::string file_text_as_utf8(std::string_view bytes);
