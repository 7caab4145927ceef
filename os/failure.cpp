/*
 * Puts error numbers and whole sentences into words for a message.
 */
#include "os/failure.h"

#include <cstring>

std::string system_reason(int error_number) { return std::strerror(error_number); }

std::string in_line(const std::string& sentence) {
    std::string words = sentence;
    if (!words.empty() && words.back() == '.') words.pop_back();
    // Other openings keep their capital.
    if (words.rfind("It ", 0) == 0) words[0] = 'i';
    return words;
}
