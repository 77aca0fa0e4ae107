// The plug-in and example catalogue, each scenario in a fresh process with
// its own environment (the scan runs once per process).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ManagerDriver.h"

namespace {

typedef std::vector<std::string> Lines;

// Every test gets its own scratch directory, which is passed to every driver run; the tests with a
// relative search directory such as lib expect entries made under it, and TearDown removes the
// whole tree.
class Catalogue : public testing::Test {
protected:
    void SetUp() override { dir_ = zarntest::makeScratchDir(); }
    void TearDown() override { zarntest::removeTree(dir_); }

    // The driver's output lines, asserted to end with exit status 0.
    Lines run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        // EXPECT rather than ASSERT is used, so the lines are still returned after a failing exit
        // status, and the full output is shown with the failure.
        zarntest::DriverResult result = zarntest::runDriver(MG_CATALOGUE_DRIVER, args, env, dir_);
        EXPECT_EQ(0, result.exitStatus) << result.output;
        return zarntest::splitLines(result.output);
    }

    // The catalogue lines of entries below the scratch directory, with its
    // path written as S, so that system directories do not matter.
    Lines scratchEntries(const Lines& lines) {
        Lines entries;
        for (std::string line : lines) {
            // The lengths 7 and 8 cover the prefixes together with their trailing space, so only
            // catalogue entries are kept.
            if (line.compare(0, 7, "plugin ") != 0 && line.compare(0, 8, "example ") != 0) continue;
            bool below = false;
            // Each pass searches from the start again and replaces every occurrence, so "plugin
            // Twin|<dir>/alpha/|<dir>/alpha|alpha" becomes "plugin Twin|S/alpha/|S/alpha|alpha";
            // lines that never contained the path are dropped.
            for (size_t at = line.find(dir_); at != std::string::npos; at = line.find(dir_)) {
                line.replace(at, dir_.size(), "S");
                below = true;
            }
            if (below) entries.push_back(line);
        }
        return entries;
    }

    // The content is irrelevant: Stepper.zlk, holding just "x", is still listed as a plugin.
    void touch(const std::string& relative) { zarntest::writeFile(dir_ + "/" + relative, "x\n"); }

    std::string dir_;
};

struct SearchPathCase {
    std::vector<std::string> env;
    Lines dirs;
};

// The cases expect ZARN_INSTALL, then DYLD_LIBRARY_PATH, then LD_LIBRARY_PATH, and /usr/lib/ and
// /lib/ last. Empty entries are skipped and a '/' is appended where missing. A repeat is dropped
// only when the strings match after that, so /b and /b/ merge but /usr//lib/ stays.
TEST_F(Catalogue, SearchDirectoriesComeFromTheEnvironmentInOrderWithoutRepeats) {
    // 4086 characters plus the appended '/' make 4087. That ends ZARN_INSTALL, so /y is lost, yet
    // LD_LIBRARY_PATH is still read. The 4085-character name (4086 with '/') keeps /y.
    std::string name4086(4086, 'n');
    name4086[0] = '/';
    std::string name4085(4085, 'n');
    name4085[0] = '/';
    const SearchPathCase cases[] = {
        {{"ZARN_INSTALL=/a:/b/", "LD_LIBRARY_PATH=/b::/a/"}, {"dir /a/", "dir /b/", "dir /usr/lib/", "dir /lib/"}},
        {{}, {"dir /usr/lib/", "dir /lib/"}},
        {{"DYLD_LIBRARY_PATH=:/d:", "LD_LIBRARY_PATH=/usr/lib:/usr//lib/:rel"},
         {"dir /d/", "dir /usr/lib/", "dir /usr//lib/", "dir rel/", "dir /lib/"}},
        // A directory of 4087 characters with its '/' ends its variable.
        {{"ZARN_INSTALL=/x:" + name4086 + ":/y", "LD_LIBRARY_PATH=/z"},
         {"dir /x/", "dir /z/", "dir /usr/lib/", "dir /lib/"}},
        {{"ZARN_INSTALL=" + name4085 + ":/y"}, {"dir " + name4085 + "/", "dir /y/", "dir /usr/lib/", "dir /lib/"}},
    };
    // The first expected directory names the failing case.
    for (const SearchPathCase& c : cases) EXPECT_EQ(c.dirs, run({"paths"}, c.env)) << c.dirs[0];
}

// lib/Dir.zlk is a directory, Stepper.so, readme and Histo.zlk.bak are not plugins, and
// Corvane.zlk is absent from the expected entries, while a file named just zlk is. Entries sort by
// their last field, then by name, so Linked (mods) follows zlk (lib).
TEST_F(Catalogue, ScanFindsPluginsAndExamplesSortedByDirectoryNameThenName) {
    for (const char* dir : {"lib", "alpha", "flows", "lib/Dir.zlk"}) zarntest::makeDir(dir_ + "/" + dir);
    for (const char* file : {"lib/Corvane.zlk", "lib/Twin.zlk", "lib/Stepper.zlk", "lib/Stepper.so", "lib/readme",
                             "lib/gaussian.mivet", "lib/Histo.zlk.bak", "lib/zlk", "alpha/Twin.zlk", "flows/abs.mivet"})
        touch(file);
    zarntest::makeLink("../mods/Linked.zlk", dir_ + "/lib/Linked.zlk");
    // The example reached through this link is listed once, under its target directory flows.
    zarntest::makeLink(dir_ + "/flows/abs.mivet", dir_ + "/lib/abs.mivet");

    // One search directory lacks the trailing '/' and one has it; both appear with exactly one.
    Lines lines = run({"scan"}, {"ZARN_INSTALL=" + dir_ + "/lib:" + dir_ + "/alpha/"});
    EXPECT_EQ(Lines({"plugin Twin|S/alpha/|S/alpha|alpha", "plugin Stepper|S/lib/|S/lib|lib",
                     "plugin Twin|S/lib/|S/lib|lib", "plugin zlk|S/lib/|S/lib|lib", "plugin Linked|S/lib/|../mods|mods",
                     "example abs.mivet|S/flows|flows", "example gaussian.mivet|S/lib|lib"}),
              scratchEntries(lines));
    EXPECT_EQ("New manager", lines.at(0));
    EXPECT_EQ("New manager done", lines.at(1));
    EXPECT_EQ("Delete manager done", lines.back());
}

TEST_F(Catalogue, RelativeSearchDirectoryGivesRelativePaths) {
    zarntest::makeDir(dir_ + "/lib");
    touch("lib/Counter.zlk");
    Lines lines = run({"scan"}, {"ZARN_INSTALL=lib"});
    // No scratch path appears in these entries, so the raw lines are searched instead of
    // scratchEntries.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "plugin Counter|lib/|lib|lib"));
}

TEST_F(Catalogue, SecondManagerOfAProcessDoesNotScanAgain) {
    zarntest::makeDir(dir_ + "/lib");
    touch("lib/First.zlk");
    // Only First is expected although the driver is also given the path of Later.zlk, and New
    // manager done appears twice.
    Lines lines = run({"twice", dir_ + "/lib/Later.zlk"}, {"ZARN_INSTALL=" + dir_ + "/lib"});
    EXPECT_EQ(Lines({"plugin First|S/lib/|S/lib|lib"}), scratchEntries(lines));
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "New manager done"));
}

TEST_F(Catalogue, PluginFoundThroughARelativeLinkedDirectoryLoads) {
    zarntest::makeDir(dir_ + "/plugins");
    zarntest::makeLink(std::string(ZARN_TEST_PLUGINS) + "/MgEmpty.zlk", dir_ + "/plugins/MgEmpty.zlk");
    Lines lines = run({"make", "MgEmpty"}, {"ZARN_INSTALL=plugins"});
    // The instance is deleted while the manager is deleted, and the plug-in is unloaded only after
    // Delete manager done.
    EXPECT_EQ(Lines({"New manager", "New manager done", "Loading: MgEmpty", "i instantiated", "made i",
                     "Delete manager", "MgEmpty delObject i", "i deleted", "Delete manager done", "Unloading: MgEmpty"}),
              lines);
}

}  // namespace
