/*
 * Reads the files of a folder that match a suffix, and finds a program beside the running
 * executable. read_folder_files gathers and sorts the names and closes the directory before it
 * opens the first file; a file that fails costs only its own entry. passed_over_reason then words
 * the failures it recorded.
 */
#include "os/folder_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <variant>

#include <dirent.h>
#include <unistd.h>

#include "os/files.h"
#include "os/whole_file.h"

namespace {

// A size in bytes as a person says it ("16 MB", "512 KB", "900 bytes").
std::string size_text(size_t bytes) {
    // A larger unit is used only when it divides the size exactly, so nothing is rounded: 1572864
    // gives "1536 KB", 1536 gives "1536 bytes".
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> read_folder_files(const std::string& folder, const std::string& suffix,
                                                                   size_t limit,
                                                                   std::vector<passed_over_file>* passed_over) {
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        // The name must be longer than the suffix, so a file called just ".cards" does not match
        // ".cards".
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto bytes = read_regular_file(folder + "/" + name, limit);
        if (bytes) files.emplace_back(name, std::move(*bytes));
        else if (passed_over && bytes.failure().error == EFBIG)
            passed_over->push_back({name, os_failure{"It is larger than " + size_text(limit) + ", the most read.", 0, bytes.failure().what}});
        else if (passed_over)
            passed_over->push_back({name, bytes.failure()});
    }
    return files;
}

// An error of 0, as in the too-large entry, means that the step is itself the sentence to show.
std::string passed_over_reason(const os_failure& why) { return why.error != 0 ? why.reason() : in_line(why.step); }

std::string program_beside_own(const std::string& name) {
    char own[PATH_MAX];
    // readlink adds no closing NUL, so the string below is built from the count `n`.
    ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
    if (n <= 0) return {};
    const std::string folder = directory_of(std::string(own, size_t(n)));
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}
