// Operating-system file services the programs need beyond the C library.
#pragma once
#include <string>

// The system's reason for the last failure (errno), as a sentence fragment.
std::string system_reason(int error_number);
