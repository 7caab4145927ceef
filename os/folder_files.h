// The files of a folder whose names end in a given way, read whole.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "os/failure.h"

// (name, bytes) of each regular file in `folder` whose name ends in `suffix`, sorted by
// name; none when the folder cannot be read. Each is opened without waiting and read only
// when it is a regular file (os/regular_file.h): a FIFO, a device, a socket or a directory
// so named, a file larger than `limit` and one that cannot be read are passed over, each
// added to `passed_over` (when given) with its name and why, in the same order.
struct passed_over_file {
    std::string name;
    os_failure why;
};
std::vector<std::pair<std::string, std::string>> read_folder_files(const std::string& folder, const std::string& suffix,
                                                                   size_t limit,
                                                                   std::vector<passed_over_file>* passed_over = nullptr);

// The words of a report line for a file passed over, after "NAME: passed over: ": "it is a
// named pipe (FIFO), not a file", "it is larger than 16 MB, the most read", else the step
// and the system's reason ("opening: Permission denied").
std::string passed_over_reason(const os_failure& why);

// The path of the program `name` in the folder of the running program's own executable, when
// it is there and may be run; "" otherwise (or when the system does not say that folder).
std::string program_beside_own(const std::string& name);
