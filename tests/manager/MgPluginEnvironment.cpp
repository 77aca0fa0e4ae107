/*
 * Prepares, once before any test, the plug-in catalogue that every manager test uses. SetUp links
 * the four loadable plug-ins into a fresh scratch directory, writes an unloadable MgBroken.zlk and
 * points ZARN_INSTALL there, with a trailing slash. It then builds the catalogue with a throwaway
 * manager and loads each plug-in. TearDown removes the directory.
 */
#include <cstdlib>

#include "MgManagerTesting.h"

namespace {

// MgBroken is left out because its load must fail, and the test for that failure expects to see
// its "Loading: " line itself.
const char* const kLoadablePlugins[] = {"MgProbe", "MgEmpty", "MgList", "MgNoDel"};

class MgPluginEnvironment : public testing::Environment {
public:
    void SetUp() override {
        dir_ = zarntest::makeScratchDir();
        for (const char* plugin : kLoadablePlugins)
            zarntest::makeLink(std::string(ZARN_TEST_PLUGINS) + "/" + plugin + ".zlk", dir_ + "/" + plugin + ".zlk");
        zarntest::writeFile(dir_ + "/MgBroken.zlk", "not a library\n");
        setenv("ZARN_INSTALL", (dir_ + "/").c_str(), 1);
        unsetenv("DYLD_LIBRARY_PATH");
        // Build the catalogue and load the plug-ins once, so that no test
        // sees the one-time "Loading: " lines.
        zarntest::stdoutOf([] {
            Mesgrave manager("");
            for (const char* plugin : kLoadablePlugins) {
                int index = zarntest::pluginIndex(plugin);
                // A plug-in missing from the catalogue has index -1 and is skipped instead of
                // indexing out of range.
                if (index >= 0) Mesgrave::VornPlugins[index].Load();
            }
        });
    }
    void TearDown() override { zarntest::removeTree(dir_); }

private:
    std::string dir_;
};

// gtest takes ownership of the environment and runs its SetUp before the first test.
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new MgPluginEnvironment);

}  // namespace
