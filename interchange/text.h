// Small text helpers shared by the vCard and CSV readers and writers.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "os/ascii_text.h"

bool equal_ignoring_case(std::string_view a, std::string_view b);
// The non-empty parts (after trimming) joined by the separator.
std::string join_present(const std::vector<std::string>& parts, std::string_view separator);
std::string join_present(std::initializer_list<std::string_view> parts, std::string_view separator);
// A stored value (code page 437) as other programs see it: UTF-8, without the one blank
// that the entry form puts after every value.
std::string typed_form(std::string_view stored);
// True when the typed form does not bring the stored value back: the value does not end
// in its one blank, or the typed form starts or ends with white space, or holds a line end.
bool needs_exact_form(std::string_view stored);
// True when the bytes are UTF-16 text, with or without a byte order mark (its zero bytes
// show it without one).
bool is_utf16(std::string_view bytes);
// The bytes of a file without the byte order mark of UTF-8, UTF-16 made UTF-8; other
// bytes as they are (a vCard names the character set of each value).
std::string file_text(std::string_view bytes);
// The same text without a copy where none is needed: the bytes after a byte order mark, or
// `converted` holding UTF-16 made UTF-8.
std::string_view file_text_view(std::string_view bytes, std::string& converted);
// The bytes made UTF-8 as file_text does, and bytes that are not UTF-8 then read as
// Windows-1252 (as Outlook writes).
std::string file_text_as_utf8(std::string_view bytes);
// The same without a copy where none is needed (see file_text_view).
std::string_view utf8_text_view(std::string_view bytes, std::string& converted);
// The text with its line ends as an editor counts them: LF, CR LF, CR CR LF (as some
// phones write) and a CR alone each end one line, written as one LF.
std::string editor_lines(std::string_view text);
// The length of the line end that starts at `i` as editor_lines counts them (LF 1, CR LF 2,
// CR CR LF 3, a CR alone 1), 0 where none does.
size_t line_end_at(std::string_view text, size_t i);
// True when the text is an e-mail address and nothing else ("ann@example.com").
bool is_email_address(std::string_view text);
