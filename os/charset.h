// Text in other character sets made UTF-8, through the C library's iconv.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

// The bytes read in the named character set ("ISO-8859-1", "WINDOWS-1252", "UTF-16", ...)
// and written as UTF-8; nothing when the set is unknown or the bytes are not text in it.
std::optional<std::string> charset_to_utf8(std::string_view bytes, const std::string& charset);
