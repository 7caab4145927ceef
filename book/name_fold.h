// How the find compares names: letters folded to small letters without accents.
#pragma once
#include <string>
#include <string_view>

// A code page 437 text as the find compares it: letters in small letters and without
// accents (a letter with two, such as the German sharp s, becomes both), the rest as it is.
std::string fold_for_find(std::string_view text);
