// The built kov-sheet, for the tests that draw real PDFs with it.
#pragma once
#include <string>

// Its path, or "" when it was not built (no cairo); the test targets that may use it are
// given the path by CMake.
inline std::string built_sheet_program() {
#ifdef KOV_SHEET_PROGRAM_PATH
    return KOV_SHEET_PROGRAM_PATH;
#else
    return {};
#endif
}
