// A fuzz target run as a regular test over the inputs kept in one of fuzz/'s folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

using fuzz_target = int (*)(const uint8_t*, size_t);

// Runs `target` over every file of fuzz/`folder` (each failure traced to its file name);
// the number of files run.
int replay_fuzz_folder(const std::string& folder, fuzz_target target);
