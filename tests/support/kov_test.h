// Shared test helpers: a scripted console and session, entries, temporary directories, files.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"
#include "console/scripted_terminal.h"
#include "console/screen.h"

// A terminal, a console and a session wired together, for testing one screen or command in
// process. The display is prepared as start-up prepares it (prepare_display), and the
// colours put into effect as for a book with the default colours.
struct test_rig {
    explicit test_rig(int rows = 25, int columns = 80, bool colour = true, environment env = {});
    scripted_terminal term;
    console con;
    session s;
    // Fills the table with entries built by make_entry.
    void add(const address_entry& e) { s.append_entry(e); }
};

// An entry as the entry form stores it: every value followed by one blank.
address_entry make_entry(const std::string& last, const std::string& first, const std::string& a1 = "",
                         const std::string& a2 = "", const std::string& a3 = "", const std::string& a4 = "",
                         const std::string& postal = "", const std::string& phone = "",
                         const std::string& greeting = "");

// A fresh, empty directory removed at the end of the test.
struct temp_dir {
    temp_dir();
    ~temp_dir();
    std::filesystem::path path;
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// The process works in `dir` while the object lives (typed output names, KOVBASE.TXT).
struct working_directory {
    explicit working_directory(const std::filesystem::path& dir);
    ~working_directory();
    working_directory(const working_directory&) = delete;
    working_directory& operator=(const working_directory&) = delete;
    std::filesystem::path old;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// A process id that no process has (a child that has ended and been waited for), as in the
// names of the temporary files a killed save leaves.
int dead_process_id();

// A book of one entry (Mr. J. Smith of Newtown) in the default colours, byte for byte as
// kov writes it.
extern const std::string one_entry_file;

// Runs `step`, a part of kov that ends the program (the list screen, save_and_exit), to
// its end: the exit status it ended with, or nothing when the scripted keys ran out first.
std::optional<int> run_until_exit(const std::function<void()>& step);
