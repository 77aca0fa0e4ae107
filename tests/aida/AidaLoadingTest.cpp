// The manager's AIDA loading and plotter display, in-process, with the
// built-in AIDA system and the test AIDA system.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AIDA/IAnalysisFactory.h"
#include "AIDA/ITree.h"
#include "AIDA/ITreeFactory.h"
#include "Mesgrave.h"
#include "ChildProcess.h"

// Tests Mesgrave's AIDA loading and plotter calls inside the test process. They cover loadAIDA by
// name or path, findAIDA through the global symbol scope, findSymbol's mangled names, GetArgs
// splitting ONX_ARGS, and showPlotter and interactPlotter. gAIDA lives for the whole process and a
// load sets it, so tests compare the manager's analysisFactory with it, and one test skips once an
// earlier test has set it. Printed text is caught with gtest's capture helpers. The PlotterDisplay
// fixture reads plot log lines from the test AIDA system's dump entry and compares them with a
// snapshot taken before each action.
extern AIDA::IAnalysisFactory* gAIDA;

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A manager without AIDA system, made quietly.
struct QuietManager {
    // gtest lets only one capture of a stream run at a time, so each Capture is closed by its Get
    // right away, and the text printed while the manager is built is thrown away.
    QuietManager() {
        CaptureStdout();
        manager = new Mesgrave("");
        GetCapturedStdout();
    }
    // Deleting the manager may print as well, so the same capture pair wraps the delete.
    ~QuietManager() {
        CaptureStdout();
        delete manager;
        GetCapturedStdout();
    }
    // Created in the constructor and deleted in the destructor, so it lives exactly as long as the
    // QuietManager.
    Mesgrave* manager;
};

// The stdout and stderr text that one loadAIDA call printed.
struct Captured {
    std::string out;
    std::string err;
};

// Both streams are captured before the call and read after it, so a test can match the exact
// messages of a single load, success or failure.
Captured loadAida(Mesgrave& manager, const std::string& name) {
    CaptureStdout();
    CaptureStderr();
    manager.loadAIDA(name);
    return {GetCapturedStdout(), GetCapturedStderr()};
}

// The test AIDA system's dump, through its own entry.
std::string testAidaDump() {
    // When the manager has already loaded this same path, dlopen returns that loaded copy, so the
    // dump shows the state the manager's calls left behind.
    void* library = dlopen(ZARN_TEST_AIDA, RTLD_NOW);
    EXPECT_NE(nullptr, library);
    // The entry takes the path of a file to write and returns whether it wrote it.
    auto dump = reinterpret_cast<bool (*)(const char*)>(dlsym(library, "TestAida_dump"));
    EXPECT_NE(nullptr, dump);
    std::string dir = zarntest::makeScratchDir();
    std::string text;
    // The text stays empty if the entry is missing or the dump fails; the scratch folder is
    // removed either way, and dlclose balances the dlopen above.
    if (dump && dump((dir + "/dump").c_str())) text = zarntest::readFile(dir + "/dump");
    zarntest::removeTree(dir);
    dlclose(library);
    return text;
}

// Whether `factory` is the test AIDA system's: only its trees hold things.
bool isTestAida(AIDA::IAnalysisFactory* factory) {
    // Any output from building the tree factory is caught and thrown away; the answer is whether
    // the new tree answers cast("ITree") with a non-null pointer.
    CaptureStdout();
    AIDA::ITreeFactory* trees = factory->createTreeFactory();
    bool result = trees->create()->cast("ITree") != nullptr;
    delete trees;
    GetCapturedStdout();
    return result;
}

class ScopedEnv {
public:
    // Saves any earlier value of the variable before setting it; a null value unsets the variable.
    // The name pointer is kept, not copied, so the name must outlive the object, as string
    // literals do.
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = getenv(name);
        hadOld = old != nullptr;
        if (hadOld) oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the earlier value, or unsets the variable if there was none, so each case in a
    // loop starts from the same environment.
    ~ScopedEnv() {
        if (hadOld)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadOld;
    std::string oldValue;
};

// A bare name is found next to the manager; Castrine prints its constructor lines, and afterwards
// gAIDA, analysisFactory and GetAIDASystem() are all the same pointer.
TEST(AidaLoading, CastrineIsFoundByNameNextToTheManager) {
    QuietManager quiet;
    Captured result = loadAida(*quiet.manager, "Castrine");
    EXPECT_EQ(
        "Mesgrave: Loading AIDA system Castrine\n"
        "creating main factory\n"
        "Castrine::Castrine\n"
        "IAnalysisFactory found\n",
        result.out);
    EXPECT_EQ("", result.err);
    ASSERT_NE(nullptr, quiet.manager->analysisFactory);
    EXPECT_EQ(gAIDA, quiet.manager->analysisFactory);
    EXPECT_EQ(gAIDA, quiet.manager->GetAIDASystem());
}

// A failed load writes its error to stderr but still prints "IAnalysisFactory found", and it
// leaves the factory as it was; the middle stdout line is the dynamic loader's own message, so
// only the name is matched.
TEST(AidaLoading, FailedLoadReportsAndKeepsTheFactoryOfEarlierLoads) {
    QuietManager first;
    AIDA::IAnalysisFactory* before = gAIDA;
    Captured failed = loadAida(*first.manager, "NoSuchAidaSystem");
    EXPECT_EQ("AIDA system NoSuchAidaSystem not found!\n", failed.err);
    std::vector<std::string> lines = zarntest::splitLines(failed.out);
    ASSERT_EQ(3u, lines.size()) << failed.out;
    EXPECT_EQ("Mesgrave: Loading AIDA system NoSuchAidaSystem", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("NoSuchAidaSystem"));  // the loader's text
    EXPECT_EQ("IAnalysisFactory found", lines[2]);
    EXPECT_EQ(before, first.manager->analysisFactory);

    // A second manager whose load fails still ends up with the factory that the first manager's
    // Castrine load put into gAIDA.
    loadAida(*first.manager, "Castrine");
    AIDA::IAnalysisFactory* castrine = first.manager->analysisFactory;
    ASSERT_NE(nullptr, castrine);
    QuietManager second;
    loadAida(*second.manager, "NoSuchAidaSystem");
    EXPECT_EQ(castrine, second.manager->analysisFactory);
}

TEST(AidaLoading, FirstFailedLoadLeavesNoFactory) {
    // gAIDA is never reset within one process, so this check only means something when no earlier
    // test has loaded a system.
    if (gAIDA != nullptr) GTEST_SKIP() << "an AIDA system was loaded earlier in this process";
    QuietManager quiet;
    loadAida(*quiet.manager, "NoSuchAidaSystem");
    EXPECT_EQ(nullptr, quiet.manager->analysisFactory);
}

// Corvane.zlk opens but has no AIDA_createAnalysisFactory, so there is no loader line on stdout,
// stderr names the missing entry, and the factory stays as it was.
TEST(AidaLoading, LibraryWithoutTheEntryPointIsReported) {
    QuietManager quiet;
    std::string path = std::string(ZARN_BUILD_DIR) + "/lib/Corvane.zlk";
    AIDA::IAnalysisFactory* before = gAIDA;
    Captured result = loadAida(*quiet.manager, path);
    EXPECT_EQ("Mesgrave: Loading AIDA system " + path + "\nIAnalysisFactory found\n", result.out);
    EXPECT_NE(std::string::npos, result.err.find("AIDA_createAnalysisFactory")) << result.err;
    EXPECT_EQ(before, quiet.manager->analysisFactory);
}

// First.bundle points to the test system while First.so and First point to Castrine, so getting
// the test system proves .bundle is tried first; Second.so against a bare Second proves .so comes
// before the bare name.
TEST(AidaLoading, BundleIsTriedBeforeSoAndSoBeforeTheBareName) {
    std::string dir = zarntest::makeScratchDir();
    std::string castrine = std::string(ZARN_BUILD_DIR) + "/lib/libCastrine.so";
    ASSERT_EQ(0, symlink(ZARN_TEST_AIDA, (dir + "/First.bundle").c_str()));
    ASSERT_EQ(0, symlink(castrine.c_str(), (dir + "/First.so").c_str()));
    ASSERT_EQ(0, symlink(castrine.c_str(), (dir + "/First").c_str()));
    ASSERT_EQ(0, symlink(ZARN_TEST_AIDA, (dir + "/Second.so").c_str()));
    ASSERT_EQ(0, symlink(castrine.c_str(), (dir + "/Second").c_str()));
    QuietManager quiet;
    Captured bundle = loadAida(*quiet.manager, dir + "/First");
    EXPECT_EQ("Mesgrave: Loading AIDA system " + dir + "/First\nIAnalysisFactory found\n", bundle.out);
    EXPECT_TRUE(isTestAida(quiet.manager->analysisFactory));
    Captured so = loadAida(*quiet.manager, dir + "/Second");
    EXPECT_EQ("Mesgrave: Loading AIDA system " + dir + "/Second\nIAnalysisFactory found\n", so.out);
    EXPECT_TRUE(isTestAida(quiet.manager->analysisFactory));
    zarntest::removeTree(dir);
}

TEST(AidaLoading, GetArgsSplitsAtAnyWhiteSpace) {
    // A null value means the variable is unset; tabs and newlines separate words just as spaces
    // do, and text made only of white space gives no words.
    struct Case {
        const char* value;
        std::vector<std::string> words;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {" \t\n ", {}},
        {"one", {"one"}},
        {"one    two", {"one", "two"}},
        {"\t-a b\nc  \td\n", {"-a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        ScopedEnv env("ONX_ARGS", c.value);
        std::vector<char*> args = Mesgrave::GetArgs("ONX_ARGS");
        // The char pointers are copied into strings so whole word lists can be compared.
        std::vector<std::string> words(args.begin(), args.end());
        EXPECT_EQ(c.words, words) << (c.value ? c.value : "(unset)");
    }
}

// The first call's pointers must still read alpha and beta after ONX_ARGS is reset and read again;
// on scope exit `second` restores "alpha beta" first, then `first` restores the original value.
TEST(AidaLoading, GetArgsKeepsEarlierWordsIntact) {
    ScopedEnv first("ONX_ARGS", "alpha beta");
    std::vector<char*> earlier = Mesgrave::GetArgs("ONX_ARGS");
    ScopedEnv second("ONX_ARGS", "gamma delta epsilon");
    std::vector<char*> later = Mesgrave::GetArgs("ONX_ARGS");
    ASSERT_EQ(2u, earlier.size());
    ASSERT_EQ(3u, later.size());
    EXPECT_STREQ("alpha", earlier[0]);
    EXPECT_STREQ("beta", earlier[1]);
    EXPECT_STREQ("epsilon", later[2]);
}

class PlotterDisplay : public ::testing::Test {
protected:
    // Loads the test system by its full path; the assertion stops any test that would otherwise
    // check plot logs against another system.
    void SetUp() override {
        loadAida(*quiet.manager, ZARN_TEST_AIDA);
        factory = quiet.manager->analysisFactory;
        ASSERT_TRUE(factory && isTestAida(factory));
    }

    // The plot log lines that were added since `before`.
    static std::vector<std::string> newLogLines(const std::vector<std::string>& before) {
        std::vector<std::string> all;
        for (const std::string& line : zarntest::splitLines(testAidaDump()))
            if (line.rfind("log ", 0) == 0) all.push_back(line);
        return std::vector<std::string>(all.begin() + std::min(before.size(), all.size()), all.end());
    }
    // A snapshot of the whole log, to pass as `before` later.
    static std::vector<std::string> logNow() { return newLogLines({}); }

    // Declared before `factory`, so the manager exists by the time SetUp reads its
    // analysisFactory.
    QuietManager quiet;
    AIDA::IAnalysisFactory* factory = nullptr;
};

// The double space in "one    two" still gives argc=2. The static showPlotter, given a factory,
// prints nothing and logs the creation of a factory, then a plotter, then show.
TEST_F(PlotterDisplay, ShowHandsTheWordsOfOnxArgsToThePlotterFactory) {
    ScopedEnv env("ONX_ARGS", "one    two");
    std::vector<std::string> before = logNow();
    CaptureStdout();
    Mesgrave::showPlotter(factory);
    EXPECT_EQ("", GetCapturedStdout());
    std::vector<std::string> expected{
        "log plotterFactory argc=2 argv [one] [two] options=\"\" name=\"\"",
        "log plotter \"\" created",
        "log plotter \"\" show",
    };
    EXPECT_EQ(expected, newLogLines(before));
}

// With ONX_ARGS unset the plotter factory gets argc=0 and a null argv, and interactPlotter shows
// the plotter before it interacts.
TEST_F(PlotterDisplay, InteractShowsThenInteractsWithNoArgumentsWhenUnset) {
    ScopedEnv env("ONX_ARGS", nullptr);
    std::vector<std::string> before = logNow();
    quiet.manager->interactPlotter();
    std::vector<std::string> expected{
        "log plotterFactory argc=0 argv=null options=\"\" name=\"\"",
        "log plotter \"\" created",
        "log plotter \"\" show",
        "log plotter \"\" interact",
    };
    EXPECT_EQ(expected, newLogLines(before));
}

// The test system reads -noplotterfactory and -noplotter from its arguments. When no factory can
// be made, show reports it without the Mesgrave prefix and interact prints nothing; a missing
// plotter is reported the same way by both.
TEST_F(PlotterDisplay, MissingPlotterFactoryOrPlotterIsReported) {
    struct Case {
        const char* args;
        bool interact;
        std::string out;
    } cases[] = {
        {"-noplotterfactory", false, "Could not create plotter factory\n"},
        {"-noplotterfactory", true, ""},
        {"-noplotter", false, "Mesgrave: Could not create plotter\n"},
        {"-noplotter", true, "Mesgrave: Could not create plotter\n"},
    };
    for (const Case& c : cases) {
        ScopedEnv env("ONX_ARGS", c.args);
        CaptureStdout();
        if (c.interact)
            quiet.manager->interactPlotter();
        else
            quiet.manager->showPlotter();
        EXPECT_EQ(c.out, GetCapturedStdout()) << c.args << (c.interact ? " interact" : " show");
    }
}

// Uses a second manager with no AIDA system, apart from the fixture's; neither call prints or adds
// a log line.
TEST_F(PlotterDisplay, ManagerWithoutAidaSystemShowsNothing) {
    QuietManager none;
    ASSERT_EQ(nullptr, none.manager->analysisFactory);
    std::vector<std::string> before = logNow();
    CaptureStdout();
    none.manager->showPlotter();
    none.manager->interactPlotter();
    EXPECT_EQ("", GetCapturedStdout());
    EXPECT_TRUE(newLogLines(before).empty());
}

// Names follow the Itanium C++ ABI. A free function is _Z, the name's length, the name, then the
// argument code; a member is _ZN, the class, the method, E, then the arguments; an empty method
// name gives the C2 constructor. Example: "nothingHere" has 11 letters, giving _Z11nothingHerev,
// which is named on stderr when the lookup fails.
TEST(AidaLoading, FindSymbolBuildsMangledNames) {
    QuietManager quiet;
    std::string corvanePath = std::string(ZARN_BUILD_DIR) + "/lib/Corvane.zlk";
    std::string modulePath = std::string(ZARN_TEST_PLUGINS) + "/TkCount.zlk";
    void* corvane = dlopen(corvanePath.c_str(), RTLD_NOW);
    void* module = dlopen(modulePath.c_str(), RTLD_NOW);
    ASSERT_NE(nullptr, corvane);
    ASSERT_NE(nullptr, module);
    Mesgrave& m = *quiet.manager;
    EXPECT_EQ(dlsym(module, "_Z9newObjectRSs"), m.findSymbol(module, "", "newObject", "RSs"));
    // Each EXPECT_NE keeps the equality above from passing when both lookups give null.
    EXPECT_NE(nullptr, m.findSymbol(module, "", "newObject", "RSs"));
    EXPECT_EQ(dlsym(corvane, "_ZN7Corvane5StartEv"), m.findSymbol(corvane, "Corvane", "Start", "v"));
    EXPECT_NE(nullptr, m.findSymbol(corvane, "Corvane", "Start", "v"));
    EXPECT_EQ(dlsym(corvane, "_ZN7CorvaneC2EP12pluginHandleRKSs"),
              m.findSymbol(corvane, "Corvane", "", "P12pluginHandleRKSs"));
    EXPECT_NE(nullptr, m.findSymbol(corvane, "Corvane", "", "P12pluginHandleRKSs"));
    CaptureStderr();
    EXPECT_EQ(nullptr, m.findSymbol(module, "", "nothingHere", "v"));
    std::string err = GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("_Z11nothingHerev")) << err;
    dlclose(module);
    dlclose(corvane);
}

TEST(AidaLoading, FindAidaUsesOnlyAnEntryOfTheGlobalScope) {
    QuietManager quiet;
    // Cleared so the checks below see only what findAIDA sets.
    quiet.manager->analysisFactory = nullptr;
    // The not-found part only runs if no library opened so far has put the entry into the global
    // scope.
    if (dlsym(RTLD_DEFAULT, "AIDA_createAnalysisFactory") == nullptr) {
        CaptureStdout();
        quiet.manager->findAIDA();
        EXPECT_EQ("Mesgrave: Looking up AIDA_createAnalysisFactory\n", GetCapturedStdout());
        EXPECT_EQ(nullptr, quiet.manager->analysisFactory);
    }
    // RTLD_GLOBAL makes the test system's entry visible through the global scope, so findAIDA now
    // finds it, creates the factory and sets gAIDA.
    void* global = dlopen(ZARN_TEST_AIDA, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, global);
    CaptureStdout();
    quiet.manager->findAIDA();
    EXPECT_EQ("Mesgrave: Looking up AIDA_createAnalysisFactory\n...found\nIAnalysisFactory created\n",
              GetCapturedStdout());
    ASSERT_NE(nullptr, quiet.manager->analysisFactory);
    EXPECT_EQ(gAIDA, quiet.manager->analysisFactory);
    EXPECT_TRUE(isTestAida(quiet.manager->analysisFactory));
}

}  // namespace
