// How the vdir export names the card files it writes and knows its own unchanged ones again.
#pragma once
#include <string>

// True when the card carries kov's mark, an X-KOV-SUM line whose value sums the rest of
// the card, and still sums to it: the file is as kov wrote it.
bool is_marked_and_unchanged(const std::string& card);

// A file name for a UID: its characters outside A-Z a-z 0-9 . _ - made "_", never
// starting with "." or "-", at most 100 characters, then ".vcf".
std::string card_file_name(const std::string& uid);
