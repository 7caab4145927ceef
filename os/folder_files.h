// The files of a folder whose names end in a given way, read whole.
#pragma once
#include <string>
#include <utility>
#include <vector>

// (name, bytes) of each regular file in `folder` whose name ends in `suffix`, sorted by
// name; none when the folder cannot be read. Files larger than `limit` are passed over.
std::vector<std::pair<std::string, std::string>> read_folder_files(const std::string& folder, const std::string& suffix,
                                                                   size_t limit);

// The path of the program `name` in the folder of the running program's own executable, when
// it is there and may be run; "" otherwise (or when the system does not say that folder).
std::string program_beside_own(const std::string& name);
