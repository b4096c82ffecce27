#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include "program/program_files.h"

// Every option the program's syntax help (/?) lists is described in the
// manual page and in the README's option table.

namespace {

using namespace test_files;

const fs::path kSource = fs::path(TESSARY_DATA_DIR).parent_path();

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The option names of the syntax help: "/NAME" where a word starts.
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> names;
    const std::regex option(R"((^|[\s\[|])/([A-Z0-9]+))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2].str());
    return names;
}

// "/NAME" in text, not as the start of a longer name.
bool mentions(const std::string& text, const std::string& name) {
    const std::regex option("/" + name + "([^A-Z0-9]|$)");
    return std::regex_search(text, option);
}

// The first cells of the README's table of options, the one under "Command
// line": its rows whose first cell starts with an option.
std::string optionTableRows(const std::string& readme) {
    std::string rows;
    std::istringstream lines(readme.substr(readme.find("\n## Command line\n") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("## ", 0) != 0)
        if (line.rfind("| `/", 0) == 0) rows += line.substr(0, line.find('|', 1)) + "\n";
    return rows;
}

TEST(OptionReferenceTest, EveryOptionOfTheSyntaxHelpIsInTheManualPageAndTheReadmeTable) {
    TempDir dir;
    const RunResult help = run(TESSARY_EXE, "'/?'", dir.path);
    ASSERT_EQ(help.exitCode, 0);
    const std::set<std::string> options = helpOptions(help.output);
    // The editor's, the conversion's, the block letters' and the server's.
    for (const char* name : {"NOTITLE", "CONVERT", "LETTERS", "FONTS", "SERVE", "JOIN", "ORIGIN"})
        ASSERT_TRUE(options.count(name)) << name << " in\n" << help.output;

    const std::string manual = readText(kSource / "doc" / "tessary.1");
    const std::string table = optionTableRows(readText(kSource / "README.md"));
    for (const std::string& name : options) {
        EXPECT_TRUE(mentions(manual, name)) << "/" << name << " is not in doc/tessary.1";
        EXPECT_TRUE(mentions(table, name)) << "/" << name << " is not in the README's table of options";
    }
}

}  // namespace
