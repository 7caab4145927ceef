// A fake CUPS client for the printing tests: a directory to put first on the PATH, with an
// lp that keeps each call's arguments and job, an lpoptions that tells the queue's state and
// paper (and keeps each call's arguments), and an lpstat that finds the scheduler running;
// and a plain lp that only keeps its job.
#pragma once
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/kov_test.h"

struct fake_cups {
    // What lpoptions says of a queue that prints.
    static constexpr const char* attributes =
        "copies=1 printer-info='Office printer' printer-state=3 printer-state-reasons=none "
        "printer-uri-supported=ipp://localhost/printers/office";

    explicit fake_cups(const std::string& paper_line = "PageSize/Page Size: Letter *A4 Legal", int lp_status = 0) {
        script("lp", "d='" + dir.path.string() +
                         "'\nn=$(($(cat \"$d/count\" 2>/dev/null || echo 0) + 1))\necho $n > \"$d/count\"\n"
                         "printf '%s\\n' \"$@\" > \"$d/args-$n\"\ncat > \"$d/job-$n\"\n" +
                         (lp_status ? "echo 'lp: The printer or class does not exist.' >&2\n" : "") +
                         "exit " + std::to_string(lp_status) + "\n");
        set_lpoptions(attributes, "echo 'Resolution/Resolution: *300dpi'; echo '" + paper_line + "'");
        script("lpstat", "echo 'scheduler is running'\n");
    }
    // lpoptions: `said` without -l, the commands `options` with it; every call's arguments
    // are kept, one call a line.
    void set_lpoptions(const std::string& said, const std::string& options, const std::string& first = "") {
        script("lpoptions", "echo \"$*\" >> '" + dir.file("lpoptions-calls") + "'\n" + first +
                                "\nfor a; do [ \"$a\" = -l ] && { " + options + "; exit 0; }; done\necho \"" + said + "\"\n");
    }
    void script(const std::string& name, const std::string& body) {
        write_file(dir.file(name), "#!/bin/sh\n" + body);
        chmod(dir.file(name).c_str(), 0755);
    }
    environment env() const { return {{"PATH", dir.path.string() + ":/usr/bin:/bin"}}; }
    int calls() const { return file_exists(dir.file("count")) ? std::stoi(read_file(dir.file("count"))) : 0; }
    std::string job(int n) const { return read_file(dir.file("job-" + std::to_string(n))); }
    std::vector<std::string> args(int n) const { return lines(read_file(dir.file("args-" + std::to_string(n)))); }
    std::vector<std::string> lpoptions_calls() const {
        return file_exists(dir.file("lpoptions-calls")) ? lines(read_file(dir.file("lpoptions-calls"))) : std::vector<std::string>{};
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    }
    temp_dir dir;
};

// A directory with an executable `lp` in it, for the default of PRN and LPT1.
struct fake_lp {
    fake_lp() {
        write_file(dir.file("lp"), "#!/bin/sh\nexec /bin/cat > '" + dir.file("job") + "'\n");
        chmod(dir.file("lp").c_str(), 0755);
    }
    temp_dir dir;
};
