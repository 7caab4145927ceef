// Files for the whole-program fuzz targets: a private directory for the book, writing the
// input there and reading the result back.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace session_files {

// A directory of its own, made on first use and removed when the process ends: under
// /dev/shm where that is a directory to write in (a file system in memory, so that the many
// files a run makes and removes cost no disk), else under /tmp.
inline const std::string& private_directory() {
    struct holder {
        std::string path;
        ~holder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const holder dir = [] {
        for (const char* parent : {"/dev/shm", "/tmp"}) {
            std::string name = std::string(parent) + "/kov-fuzz-XXXXXX";
            if (mkdtemp(name.data())) return holder{name};
        }
        std::abort();
    }();
    return dir.path;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The file's bytes, or "<missing>" when there is no such file.
inline std::string read_or_missing(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

}  // namespace session_files
