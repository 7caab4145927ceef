/*
 * Finds the key that types an ASCII code: printable characters index one table, Ctrl letters
 * another, and a few control codes go to keys of their own.
 */
#include "console/keys.h"

namespace {
// Scan codes of the printable ASCII characters 32..126 on the PC keyboard.
constexpr uint8_t printable_scan[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  // space ! " # $ % & ' ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0-9 : ; < = > ?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // @ A-O
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // P-Z [ \ ] ^ _
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // ` a-o
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,      // p-z { | } ~
};
constexpr uint8_t letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace

std::optional<key_event> key_for_ascii(uint8_t ch) {
    if (ch >= 32 && ch <= 126) return key_event{printable_scan[ch - 32], ch};
    switch (ch) {
    case 8: return key_event{scan::backspace, 8};
    case 9: return key_event{scan::tab, 9};
    case 13: return key_event{scan::enter, 13};
    case 27: return key_event{scan::esc, 27};
    case 127: return key_event{scan::backspace, 8};
    default: break;
    }
    if (ch >= 1 && ch <= 26) return key_event{letter_scan[ch - 1], ch};
    return std::nullopt;
}
