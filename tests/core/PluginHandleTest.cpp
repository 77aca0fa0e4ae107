/*
 * Tests the plug-in handle against real libraries: a handle built with a name and given a
 * directory by SetPath opens that directory's library on Load and fills lib, newObject and
 * delObject, which copies and assignments share until the last holder closes the library. Load
 * must leave the process's working directory as it found it: when the directory is relative,
 * missing, deleted, unreadable or unsearchable. The later tests copy torvask and the plug-ins into
 * a folder under /tmp and run it as the user nobody, so they need root and setpriv and skip
 * otherwise.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ProbeFixture.h"

namespace {

// The inode identifies the directory even when it has no path left, so it can be compared before
// and after Load; the result of stat is not checked.
ino_t workingDirectoryInode() {
    struct stat info;
    stat(".", &info);
    return info.st_ino;
}

// The handle starts with no entry points, and Load looks for the library only in `dir`.
pluginHandle testPlugin(const std::string& name, const std::string& dir = ZARN_TEST_PLUGINS) {
    pluginHandle handle(name, nullptr, nullptr, nullptr);
    handle.SetPath(dir);
    return handle;
}

// The second Load prints nothing, so a loaded handle does not open its library again; delObject on
// nullptr adds nothing to the captured output.
TEST(PluginHandle, LoadsOnceAndFindsBothEntryPoints) {
    pluginHandle handle = testPlugin("CoreProbe");
    testing::internal::CaptureStdout();
    handle.Load();
    handle.Load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading: CoreProbe\n");
    ASSERT_NE(handle.lib, nullptr);
    ASSERT_NE(handle.newObject, nullptr);
    ASSERT_NE(handle.delObject, nullptr);
    std::string name = "made";
    testing::internal::CaptureStdout();
    Corvane* made = handle.newObject(name);
    EXPECT_EQ(made->GetName(), "made");
    handle.delObject(made);
    handle.delObject(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "made instantiated\nmade deleted\n");
}

// Before Load there is no library to search, so even an existing symbol gives nullptr; afterwards
// each result must equal dlsym on the full symbol name, with an empty class name giving a free
// function and an empty function name giving the constructor.
TEST(PluginHandle, FindSymbolBuildsMangledNames) {
    pluginHandle handle = testPlugin("CoreProbe");
    EXPECT_EQ(handle.findSymbol("", "newObject", "RSs"), nullptr);
    testing::internal::CaptureStdout();
    handle.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(handle.findSymbol("", "newObject", "RSs"), dlsym(handle.lib, "_Z9newObjectRSs"));
    EXPECT_NE(handle.findSymbol("CoreProbe", "", "RSs"), nullptr);
    EXPECT_EQ(handle.findSymbol("CoreProbe", "", "RSs"), dlsym(handle.lib, "_ZN9CoreProbeC2ERSs"));
    testing::internal::CaptureStderr();
    // A failed lookup reports the full symbol name on stderr.
    EXPECT_EQ(handle.findSymbol("", "missing", "v"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_Z7missingv"), std::string::npos);
}

// Only one "Loading" line appears across three handles, so the copy and the assignment share the
// opened library rather than opening it again.
TEST(PluginHandle, CopiesShareTheLibraryAndTheLastClosesIt) {
    testing::internal::CaptureStdout();
    pluginHandle* original = new pluginHandle(testPlugin("CoreProbe"));
    original->Load();
    pluginHandle* copy = new pluginHandle(*original);
    // This handle is never loaded, so assigning over it prints nothing.
    pluginHandle assigned = testPlugin("CoreNoDelete");
    assigned = *copy;
    delete original;
    delete copy;
    std::string name = "still";
    // The library must still be open after the original and the copy are gone, because `assigned`
    // still holds it.
    Corvane* made = assigned.newObject(name);
    assigned.delObject(made);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading: CoreProbe\nstill instantiated\nstill deleted\n");
    testing::internal::CaptureStdout();
    // Replacing the last holder with an unloaded handle closes the library, which prints the
    // "Unloading" line and leaves lib null.
    assigned = testPlugin("CoreProbe");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unloading: CoreProbe\n");
    EXPECT_EQ(assigned.lib, nullptr);
}

TEST(PluginHandle, AFileThatIsNoLibraryLeavesTheHandleUnloaded) {
    zarntest::ScratchDir scratch;
    std::ofstream(scratch.path() + "/Fake.zlk") << "not a library\n";
    pluginHandle handle = testPlugin("Fake", scratch.path());
    ino_t before = workingDirectoryInode();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    handle.Load();
    // A failed load is tried again on each call: both calls print "Loading".
    handle.Load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading: Fake\nLoading: Fake\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fake.zlk"), std::string::npos);
    EXPECT_EQ(handle.lib, nullptr);
    EXPECT_EQ(handle.newObject, nullptr);
    // The working directory must be the same after a failed load as well.
    EXPECT_EQ(workingDirectoryInode(), before);
}

TEST(PluginHandle, PluginWithoutDelObjectHasOnlyNewObject) {
    pluginHandle handle = testPlugin("CoreNoDelete");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    handle.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_Z9delObjectPv"), std::string::npos);
    EXPECT_NE(handle.newObject, nullptr);
    EXPECT_EQ(handle.delObject, nullptr);
}

// The scratch directory is empty, so a handle that fell back to the dynamic loader's own search
// would find the CoreProbe library elsewhere and lib would not be null.
TEST(PluginHandle, OpensByPathNotByTheLoaderSearch) {
    zarntest::ScratchDir scratch;
    pluginHandle handle = testPlugin("CoreProbe", scratch.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    handle.Load();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle.lib, nullptr) << "a plug-in absent from its directory must not be found elsewhere";
}

TEST(PluginHandle, RelativeDirectoryAndRestoredWorkingDirectory) {
    zarntest::ScratchDir scratch;
    std::string plugins = ZARN_TEST_PLUGINS;
    ASSERT_EQ(symlink(plugins.c_str(), (scratch.path() + "/plugins").c_str()), 0);
    // chdir changes the directory of the whole test process, so the descriptor is kept to return
    // to it at the end.
    int previous = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    ino_t before = workingDirectoryInode();
    // Loading from a directory that does not exist must fail without leaving the process
    // elsewhere; the relative "plugins" link is resolved from the scratch directory.
    pluginHandle missing = testPlugin("CoreProbe", "no/such/dir");
    pluginHandle relative = testPlugin("CoreProbe", "plugins");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    missing.Load();
    EXPECT_EQ(workingDirectoryInode(), before);
    relative.Load();
    EXPECT_EQ(workingDirectoryInode(), before);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(relative.newObject, nullptr);
    ASSERT_EQ(fchdir(previous), 0);
    close(previous);
}

TEST(PluginHandle, WorkingDirectoryIsRestoredWhenItsPathIsGone) {
    zarntest::ScratchDir scratch;
    std::string gone = scratch.path() + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    // The old directory is kept as a descriptor; after rmdir the process stands in a directory
    // with no path.
    int previous = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    ino_t before = workingDirectoryInode();
    pluginHandle handle = testPlugin("CoreProbe");
    testing::internal::CaptureStdout();
    handle.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(handle.newObject, nullptr);
    EXPECT_EQ(workingDirectoryInode(), before);
    ASSERT_EQ(fchdir(previous), 0);
    close(previous);
}

// A private copy of the programs a run needs, in a folder every user can
// reach: the build tree may lie in a folder closed to other users.
class ReachableInstall {
public:
    // A constructor that throws runs no destructor, so the folder made by makeRoot is removed here
    // before the error goes on.
    explicit ReachableInstall(const std::vector<std::string>& plugins) : root(makeRoot()) {
        try {
            fill(plugins);
        } catch (...) {
            zarntest::removeTree(root);
            throw;
        }
    }
    ~ReachableInstall() { zarntest::removeTree(root); }
    ReachableInstall(const ReachableInstall&) = delete;
    ReachableInstall& operator=(const ReachableInstall&) = delete;

    // Every path of the copy is built from this folder.
    const std::string root;

private:
    static std::string makeRoot() {
        char pattern[] = "/tmp/zarn-install-XXXXXX";
        // mkdtemp replaces the trailing X characters in place and creates the folder with mode
        // 700.
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        // Mode 711 lets other users pass through the folder without listing it.
        chmod(pattern, 0711);
        return pattern;
    }
    // torvask goes into bin and the libraries into lib beside it; the mkdir results are not
    // checked, so a failure shows up as a failed copy.
    void fill(const std::vector<std::string>& plugins) const {
        mkdir((root + "/bin").c_str(), 0755);
        mkdir((root + "/lib").c_str(), 0755);
        const std::string build = ZARN_BUILD_DIR;
        copy(build + "/bin/torvask", root + "/bin/torvask", 0755);
        // The plug-ins and the libraries torvask links.
        std::vector<std::string> libraries = plugins;
        for (const char* library : {"Corvane.zlk", "Mesgrave.so"}) libraries.push_back(library);
        for (const std::string& library : libraries) copy(build + "/lib/" + library, root + "/lib/" + library, 0644);
    }
    static void copy(const std::string& from, const std::string& to, mode_t mode) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        // Streaming the whole buffer copies the file byte for byte; a source that did not open
        // leaves `in` failed and throws below.
        out << in.rdbuf();
        if (!in || !out) throw std::runtime_error("cannot copy " + from);
        // The file is closed before chmod so all its bytes are written first.
        out.close();
        chmod(to.c_str(), mode);
    }
};

// A working folder that its user may enter and write but not read (mode
// 333) cannot be opened for reading; the plug-in folder, named relative to
// it, must be left after every plug-in all the same.
TEST(PluginHandle, AnUnreadableWorkingFolderIsReturnedToAfterEveryPlugin) {
    const std::string setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || access(setpriv.c_str(), X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    // The copy lies under /tmp, where the user nobody can reach it.
    ReachableInstall install({"Stepper.zlk", "Counter.zlk", "Pennoch.zlk"});
    const std::string work = install.root + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    zarntest::writeFile(work + "/flow.mivet",
                        "Stepper stepper\n\tsteps \"3\"\n\tinterval \"0\"\n\n"
                        "Counter counter\n\tstep stepper step\n\n"
                        "Pennoch pennoch\n\tdata counter count\n\tsuffix \"\\n\"\n\tfilename \"counts.txt\"\n\n");
    // ZARN_INSTALL below names this link, so the plug-in folder is relative to the working folder.
    ASSERT_EQ(symlink("../lib", (work + "/plug").c_str()), 0);
    // Mode 333 gives write and search but no read to everyone, nobody included.
    ASSERT_EQ(chmod(work.c_str(), 0333), 0);
    zarntest::RunDirs dirs;
    // torvask runs as nobody, with no extra groups, in the unreadable folder, and the child is
    // stopped after 60 s.
    zarntest::ChildResult result = zarntest::run(setpriv,
                                                 {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                  install.root + "/bin/torvask", "-a", "", "flow.mivet"},
                                                 {"ZARN_INSTALL=plug"}, work, dirs.capture, 60);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* plugin : {"Stepper", "Counter", "Pennoch"})
        EXPECT_NE(result.out.find(std::string("Loading: ") + plugin + "\n"), std::string::npos) << result.out;
    // The flow's relative file must be written in the working folder, one line per step: three
    // steps give 0, 1 and 2.
    EXPECT_EQ(zarntest::readFile(work + "/counts.txt"), "0\n1\n2\n");
    // Had the working folder not been re-entered after a plug-in, the file would have been created
    // next to the libraries.
    EXPECT_NE(access((install.root + "/lib/counts.txt").c_str(), F_OK), 0);
}

// A working folder whose search permission its user took away after
// entering it (mode 600 or 000) cannot be re-entered: plug-ins are then
// opened from where the process stands, so a relative file never lands in
// the plug-in folder, and the flow's own relative file fails as it would
// without plug-ins.
struct UnsearchableFolder {
    const char* name;
    // Passed to chmod in the child shell as written.
    const char* mode;
};

// gtest prints the parameter by its name instead of its bytes.
void PrintTo(const UnsearchableFolder& folder, std::ostream* out) { *out << folder.name; }

class PluginHandleUnsearchable : public ::testing::TestWithParam<UnsearchableFolder> {};

TEST_P(PluginHandleUnsearchable, PluginsLoadAndRelativeFilesStayOutOfThePluginFolder) {
    const std::string setpriv = "/usr/bin/setpriv";
    // The user's ids are needed to hand both folders to nobody below.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr || access(setpriv.c_str(), X_OK) != 0)
        GTEST_SKIP() << "needs root, the user nobody and setpriv";
    ReachableInstall install({"Stepper.zlk", "Counter.zlk", "Pennoch.zlk"});
    const std::string plugins = install.root + "/lib";
    const std::string work = install.root + "/work";
    const std::string flow = install.root + "/flow.mivet";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    // Both folders are the user's own, so a file that strayed into the
    // plug-in folder would be created there.
    ASSERT_EQ(chown(work.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(plugins.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    zarntest::writeFile(flow,
                        "Stepper stepper\n\tsteps \"3\"\n\tinterval \"0\"\n\n"
                        "Counter counter\n\tstep stepper step\n\n"
                        "Pennoch pennoch\n\tdata counter count\n\tsuffix \"\\n\"\n\tfilename \"counts.txt\"\n\n");
    // The flow lies outside the working folder and must stay readable by nobody.
    chmod(flow.c_str(), 0644);
    zarntest::RunDirs dirs;
    // The user enters the folder, then takes its permissions away.
    zarntest::ChildResult result = zarntest::run(
        setpriv,
        {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/bin/sh", "-c",
         std::string("chmod ") + GetParam().mode + " . && exec \"$0\" -a '' \"$1\"", install.root + "/bin/torvask",
         flow},
        {"ZARN_INSTALL=" + plugins}, work, dirs.capture, 60);
    // The folder gets its normal mode back before the checks and the removal of the install.
    chmod(work.c_str(), 0755);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    for (const char* plugin : {"Stepper", "Counter", "Pennoch"})
        EXPECT_NE(result.out.find(std::string("Loading: ") + plugin + "\n"), std::string::npos) << result.out;
    // Pennoch fails once for each of the three counts, the same as a flow without plug-ins in a
    // folder its user cannot search.
    EXPECT_EQ(result.err, "could not open/create counts.txt\ncould not open/create counts.txt\n"
                          "could not open/create counts.txt\n");
    EXPECT_NE(access((plugins + "/counts.txt").c_str(), F_OK), 0);
    EXPECT_NE(access((work + "/counts.txt").c_str(), F_OK), 0);
}

// Each instance is named by its folder name, ReadWriteOnly or NoPermission.
INSTANTIATE_TEST_SUITE_P(Modes, PluginHandleUnsearchable,
                         ::testing::Values(UnsearchableFolder{"ReadWriteOnly", "600"},
                                           UnsearchableFolder{"NoPermission", "000"}),
                         [](const ::testing::TestParamInfo<UnsearchableFolder>& info) { return info.param.name; });

}  // namespace
