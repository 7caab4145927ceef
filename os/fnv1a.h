// The 64-bit FNV-1a sum of some bytes: the UIDs kov makes, the sums of cards it keeps, and the mark of a name cut to fit.
#pragma once
#include <cstdint>
#include <string_view>

// Its starting value is a digit short of the published one: the UIDs and sums in the files
// kov has written were made with it, so it stays.
inline uint64_t fnv1a(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}
