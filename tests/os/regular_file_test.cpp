// What is no regular file (a FIFO nobody writes to, a device, a socket, a directory) is
// neither waited on nor read at a name the programs find or make; a name the user gives
// is still read whatever it is.
#include "os/regular_file.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "os/folder_files.h"
#include "os/whole_file.h"
#include "support/kov_test.h"

namespace fs = std::filesystem;

namespace {

// A socket bound at `path`, which stays there until the test's directory goes.
void make_socket(const std::string& path) {
    unique_fd s(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un at {};
    at.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof at.sun_path);
    path.copy(at.sun_path, path.size());
    ASSERT_EQ(::bind(s.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
}

}  // namespace

TEST(RegularFile, WhatIsNoFileIsRefusedAtOnceWithWhatItIs) {
    temp_dir dir;
    struct thing {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string step;  // "" for a file that opens
    } things[] = {
        {"a.vcf", [](const std::string& p) { write_file(p, "BEGIN:VCARD"); }, ""},
        {"fifo.vcf", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "It is a named pipe (FIFO), not a file."},
        {"dir.vcf", [](const std::string& p) { fs::create_directory(p); }, "It is a directory, not a file."},
        {"null.vcf", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "It is a character device, not a file."},
        {"link.vcf", [&](const std::string& p) { fs::create_symlink(dir.file("fifo.vcf"), p); }, "It is a named pipe (FIFO), not a file."},
        {"socket.vcf", make_socket, "It is a socket, not a file."},
    };
    for (const thing& t : things) {
        SCOPED_TRACE(t.name);
        t.make(dir.file(t.name));
        os_result<std::string> read = read_regular_file(dir.file(t.name), 100);
        if (t.step.empty()) {
            ASSERT_TRUE(read.ok());
            EXPECT_EQ(*read, "BEGIN:VCARD");
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().step, t.step);
        EXPECT_EQ(read.failure().error, 0);
        EXPECT_EQ(read.failure().what, dir.file(t.name));
    }
    // The folder's listing: the file read, each of the others passed over by name and why.
    std::vector<passed_over_file> passed_over;
    auto files = read_folder_files(dir.path.string(), ".vcf", 100, &passed_over);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "a.vcf");
    std::vector<std::string> said;
    for (const passed_over_file& p : passed_over) said.push_back(p.name + ": " + passed_over_reason(p.why));
    EXPECT_EQ(said, (std::vector<std::string>{"dir.vcf: it is a directory, not a file",
                                              "fifo.vcf: it is a named pipe (FIFO), not a file",
                                              "link.vcf: it is a named pipe (FIFO), not a file",
                                              "null.vcf: it is a character device, not a file",
                                              "socket.vcf: it is a socket, not a file"}));
}

TEST(RegularFile, AFileTooLargeIsPassedOverWithTheLimit) {
    temp_dir dir;
    write_file(dir.file("big.vcf"), std::string(2048, 'x'));
    std::vector<passed_over_file> passed_over;
    EXPECT_TRUE(read_folder_files(dir.path.string(), ".vcf", 1024, &passed_over).empty());
    ASSERT_EQ(passed_over.size(), 1u);
    EXPECT_EQ(passed_over_reason(passed_over[0].why), "it is larger than 1 KB, the most read");
}

TEST(RegularFile, ANameTheUserGivesIsReadAsItComes) {
    // A pipe with a writer: the user's name is read to its end, as the shell's tools read it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    unique_fd reader(ends[0]), writer(ends[1]);
    ASSERT_EQ(::write(writer.get(), "BEGIN:VCARD\n", 12), 12);
    writer.reset();
    os_result<std::string> read = read_whole_file("/proc/self/fd/" + std::to_string(reader.get()), 100);
    ASSERT_TRUE(read.ok()) << read.failure().reason();
    EXPECT_EQ(*read, "BEGIN:VCARD\n");
}

TEST(RegularFile, TheDescriptorBlocksAsUsualOnceOpen) {
    temp_dir dir;
    write_file(dir.file("f"), "x");
    os_result<unique_fd> fd = open_regular_file(dir.file("f"));
    ASSERT_TRUE(fd.ok());
    EXPECT_EQ(::fcntl(fd->get(), F_GETFL) & O_NONBLOCK, 0);
    os_result<unique_fd> missing = open_regular_file(dir.file("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().step, "opening");
    EXPECT_EQ(missing.failure().error, ENOENT);
}
