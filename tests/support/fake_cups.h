// A fake CUPS client for the printing tests: a directory to put first on the PATH, with an
// lp that keeps each call's arguments and job and an lpoptions that tells the queue's paper.
#pragma once
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/kov_test.h"

struct fake_cups {
    explicit fake_cups(const std::string& paper_line = "PageSize/Page Size: Letter *A4 Legal", int lp_status = 0) {
        write_file(dir.file("lp"), "#!/bin/sh\nd='" + dir.path.string() +
                                       "'\nn=$(($(cat \"$d/count\" 2>/dev/null || echo 0) + 1))\necho $n > \"$d/count\"\n"
                                       "printf '%s\\n' \"$@\" > \"$d/args-$n\"\ncat > \"$d/job-$n\"\n" +
                                       (lp_status ? "echo 'lp: The printer or class does not exist.' >&2\n" : "") +
                                       "exit " + std::to_string(lp_status) + "\n");
        write_file(dir.file("lpoptions"), "#!/bin/sh\necho 'Resolution/Resolution: *300dpi'\necho '" + paper_line + "'\n");
        chmod(dir.file("lp").c_str(), 0755);
        chmod(dir.file("lpoptions").c_str(), 0755);
    }
    environment env() const { return {{"PATH", dir.path.string() + ":/usr/bin:/bin"}}; }
    int calls() const { return file_exists(dir.file("count")) ? std::stoi(read_file(dir.file("count"))) : 0; }
    std::string job(int n) const { return read_file(dir.file("job-" + std::to_string(n))); }
    std::vector<std::string> args(int n) const {
        std::vector<std::string> out;
        std::string text = read_file(dir.file("args-" + std::to_string(n)));
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    }
    temp_dir dir;
};

