// Paths of test files named in source comments: a reader who follows one
// must find the file, so a renamed test cannot leave a comment behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace docs {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ZARN_SOURCE_DIR;

// The folders of our own code; build trees and the library folder are not ours.
const char* const kCodeFolders[] = {"aida", "bench", "cmake", "core", "event", "flows", "manager",
                                    "modules", "scripts", "shell", "tests"};

bool isCode(const fs::path& file) {
    static const std::vector<std::string> extensions = {".h", ".cpp", ".c", ".cmake", ".sh"};
    if (file.filename() == "CMakeLists.txt") return true;
    for (const std::string& extension : extensions)
        if (file.extension() == extension) return true;
    return file.parent_path().filename() == "scripts";
}

// The comment part of a line: after "//" in C++ and after "#" elsewhere.
std::string commentOf(const std::string& line, bool cpp) {
    size_t at = line.find(cpp ? "//" : "#");
    return at == std::string::npos ? "" : line.substr(at);
}

// "file:line: path" of each test path named in a comment that does not exist.
std::vector<std::string> missingTestPaths() {
    // A path from the source root; one that continues another path
    // ("build/tests/...") is not one.
    static const std::regex testPath(R"((^|[^A-Za-z0-9_./-])(tests/[A-Za-z0-9_./-]*[A-Za-z0-9_]))");
    std::vector<std::string> missing;
    for (const char* folder : kCodeFolders) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (!entry.is_regular_file() || !isCode(entry.path())) continue;
            bool cpp = entry.path().extension() == ".h" || entry.path().extension() == ".cpp" ||
                       entry.path().extension() == ".c";
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::string comment = commentOf(line, cpp);
                for (std::sregex_iterator match(comment.begin(), comment.end(), testPath), end; match != end; ++match)
                    if (!fs::exists(kSource / (*match)[2].str()))
                        missing.push_back(fs::relative(entry.path(), kSource).string() + ":" +
                                          std::to_string(number) + ": " + (*match)[2].str());
            }
        }
    }
    return missing;
}

TEST(CommentPaths, EveryTestPathNamedInACommentExists) {
    EXPECT_EQ(std::vector<std::string>{}, missingTestPaths());
}

}  // namespace
}  // namespace docs
