/*
 * Gathers a folder's matching files in two passes, names first and contents once the directory is
 * closed, and finds a neighbouring program through /proc/self/exe. A file that cannot be read is
 * left out without an error.
 */
#include "os/folder_files.h"

#include <algorithm>
#include <climits>
#include <string>
#include <variant>

#include <dirent.h>
#include <unistd.h>

#include "os/files.h"
#include "os/whole_file.h"

std::vector<std::pair<std::string, std::string>> read_folder_files(const std::string& folder, const std::string& suffix,
                                                                   size_t limit) {
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        // The name must be longer than the suffix: for ".txt", "a.txt" is taken but a file called
        // just ".txt" is not.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto bytes = read_whole_file(folder + "/" + name, limit);
        if (bytes) files.emplace_back(name, std::move(*bytes));
    }
    return files;
}

std::string program_beside_own(const std::string& name) {
    char own[PATH_MAX];
    // readlink writes no terminating zero, so the length n bounds the string.
    ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
    if (n <= 0) return {};
    const std::string folder = directory_of(std::string(own, size_t(n)));
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}
