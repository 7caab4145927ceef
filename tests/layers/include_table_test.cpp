// Every #include of every folder keeps to the table of layers in README.md: a folder includes
// headers of its own and of the folders its row names, and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_root = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Which folders each folder may include; a folder whose row says "every folder" maps to
// every folder of the table.
using layer_table = std::map<std::string, std::set<std::string>>;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> folders_in(const std::string& cell) {
    std::vector<std::string> out;
    static const std::regex folder("`([a-z_]+)/`");
    for (std::sregex_iterator i(cell.begin(), cell.end(), folder), end; i != end; ++i) out.push_back((*i)[1]);
    return out;
}

// The rows of the table that follows "<!-- layers -->": | `folder/` | `folder/`, ... |
layer_table read_layer_table(const std::string& text) {
    layer_table table;
    size_t at = text.find("<!-- layers -->");
    if (at == std::string::npos) return table;
    std::istringstream lines(text.substr(at));
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> open_to_all;
    while (std::getline(lines, line) && !line.empty() && line[0] == '|') {
        size_t bar = line.find('|', 1);
        if (bar == std::string::npos) continue;
        std::string mine = line.substr(1, bar - 1), theirs = line.substr(bar + 1);
        for (const std::string& folder : folders_in(mine)) {
            std::set<std::string>& allowed = table[folder];
            for (const std::string& other : folders_in(theirs)) allowed.insert(other);
            allowed.insert(folder);
            if (theirs.find("every folder") != std::string::npos) open_to_all.push_back(folder);
        }
    }
    for (const std::string& folder : open_to_all)
        for (const auto& [other, ignored] : table) table[folder].insert(other);
    return table;
}

// Each include of a folder of the table that the including folder's row does not allow,
// as "path:line: includes folder/name".
std::vector<std::string> wrong_includes(const fs::path& root, const layer_table& table) {
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([a-z_]+)/([^>"]*)[>"])");
    std::vector<std::string> wrong;
    for (const auto& [folder, allowed] : table) {
        if (!fs::is_directory(root / folder)) continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in")) continue;
            std::istringstream lines(read_text(e.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string target = m[1];
                if (table.count(target) && !allowed.count(target))
                    wrong.push_back(fs::relative(e.path(), root).string() + ":" + std::to_string(number) +
                                    ": includes " + target + "/" + std::string(m[2]));
            }
        }
    }
    return wrong;
}

TEST(Layers, EveryIncludeKeepsToTheTableInTheReadme) {
    layer_table table = read_layer_table(read_text(source_root / "README.md"));
    ASSERT_TRUE(table.count("os") && table.count("store") && table.count("app")) << "no table after <!-- layers -->";
    std::vector<std::string> wrong = wrong_includes(source_root, table);
    std::string list;
    for (const std::string& w : wrong) list += w + "\n";
    EXPECT_TRUE(wrong.empty()) << "includes against the layers of README.md:\n" << list;
}

// A folder of the source tree that holds code has a row of its own.
TEST(Layers, EveryFolderOfCodeHasARow) {
    layer_table table = read_layer_table(read_text(source_root / "README.md"));
    for (const fs::directory_entry& top : fs::directory_iterator(source_root)) {
        std::string name = top.path().filename().string();
        if (!top.is_directory() || name[0] == '.' || name.starts_with("build") || name == "cmake" || name == "doc")
            continue;
        bool has_code = false;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path()))
            has_code = has_code || e.path().extension() == ".cpp" || e.path().extension() == ".h";
        EXPECT_TRUE(!has_code || table.count(name)) << name << "/ holds code but has no row in the layers of README.md";
    }
}

// A small tree: the store reaching up into the book is found, the book reaching down is not.
TEST(Layers, AnIncludeUpwardsIsFound) {
    std::string name = (fs::temp_directory_path() / "kov-layers.XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    fs::path root = name;
    fs::create_directories(root / "store");
    fs::create_directories(root / "book" / "inner");
    std::ofstream(root / "store" / "table.cpp") << "#include <string>\n#include \"store/table.h\"\n  #  include <book/list.h>\n";
    std::ofstream(root / "book" / "inner" / "list.h") << "#include \"store/table.h\"\n#include \"support/rig.h\"\n";
    layer_table table = read_layer_table("intro\n<!-- layers -->\n| folder | may include |\n|---|---|\n"
                                         "| `store/` | — |\n| `book/` | `store/` |\n\nafter\n");
    EXPECT_EQ(table, (layer_table{{"store", {"store"}}, {"book", {"book", "store"}}}));
    EXPECT_EQ(wrong_includes(root, table), std::vector<std::string>{"store/table.cpp:3: includes book/list.h"});
    fs::remove_all(root);
}

}  // namespace
