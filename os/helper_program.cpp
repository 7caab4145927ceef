/*
 * A non-empty variable wins as it stands; only the fallback is tested for being executable.
 */
#include "os/helper_program.h"

#include "os/folder_files.h"

std::string find_helper_program(const environment& env, const std::string& variable, const std::string& name) {
    if (auto it = env.find(variable); it != env.end() && !it->second.empty()) return it->second;
    return program_beside_own(name);
}
