/*
 * Copies strerror's text, which a later call may overwrite.
 */
#include "os/failure.h"

#include <cstring>

std::string system_reason(int error_number) { return std::strerror(error_number); }
