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
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto bytes = read_whole_file(folder + "/" + name, limit);
        if (bytes) files.emplace_back(name, std::move(*bytes));
    }
    return files;
}

std::string own_program_folder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return directory_of(std::string(path, size_t(n)));
}
