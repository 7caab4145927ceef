/*
 * Builds what the tests start from: a rig on a scripted terminal, sample entries, temporary
 * directories and small files. The directory types undo their work in their destructors, with
 * error codes so that cleaning up does not throw. A step that ends the program does so by an
 * exception, which is caught here and turned into its exit status.
 */
#include "kov_test.h"

#include <gtest/gtest.h>

#include "book/startup_steps.h"
#include "console/terminal.h"
#include "os/program_exit.h"

#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The members are built in the order the header declares them, since the console needs the
// terminal and the session needs the console.
test_rig::test_rig(int rows, int columns, bool colour, environment env)
    : term(rows, columns, colour), con(term, std::move(env)), s(con) {
    prepare_display(s);
    put_colours_in_effect(s);
    s.name_data_file("test.dat");
}

address_entry make_entry(const std::string& last, const std::string& first, const std::string& a1,
                         const std::string& a2, const std::string& a3, const std::string& a4,
                         const std::string& postal, const std::string& phone, const std::string& greeting) {
    address_entry e;
    // An empty argument still gives a field of one blank, as the file format refuses a field with
    // nothing in it.
    e.last_name.assign(last + " ");
    e.first_name.assign(first + " ");
    e.address_1.assign(a1 + " ");
    e.address_2.assign(a2 + " ");
    e.address_3.assign(a3 + " ");
    e.address_4.assign(a4 + " ");
    e.postal_code.assign(postal + " ");
    e.telephone.assign(phone + " ");
    e.greeting.assign(greeting + " ");
    return e;
}

temp_dir::temp_dir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path = base / ("kov-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // False means that the name is already taken, so another number is drawn; other failures
        // throw.
        if (std::filesystem::create_directory(path)) break;
    }
}

temp_dir::~temp_dir() {
    std::error_code ec;
    // A test may have taken away its own right to write here, and then nothing inside could be
    // removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // Looks at the link itself, so a link that leads nowhere counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

working_directory::working_directory(const std::filesystem::path& dir) : old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

working_directory::~working_directory() {
    std::error_code ec;
    std::filesystem::current_path(old, ec);
}

const std::string one_entry_file =
    "  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @";

std::optional<int> run_until_exit(const std::function<void()>& step) {
    try {
        step();
    } catch (const program_exit& e) {
        return e.status;
    } catch (const input_ended&) {
        return std::nullopt;
    }
    ADD_FAILURE() << "the step returned instead of ending the program";
    return std::nullopt;
}

int dead_process_id() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status;
    // Until it is waited for, the ended child still holds its id.
    waitpid(pid, &status, 0);
    return int(pid);
}
