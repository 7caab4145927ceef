// The categories a vCard puts its person in (CATEGORIES), for choosing who gets a label.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The categories of every CATEGORIES line of the card (its text as read, folded or not), each
// unescaped and trimmed, in their order; none for text that holds no card.
std::vector<std::string> card_categories(std::string_view card);
