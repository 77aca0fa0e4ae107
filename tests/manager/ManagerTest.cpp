// The flow manager's instances, run control and entry points, with the test
// plug-ins loaded from the scratch catalogue.

#include <dlfcn.h>

#include <memory>

#include "MgManagerTesting.h"

namespace {

using zarntest::instanceNames;
using zarntest::pluginIndex;
using zarntest::splitLines;
using zarntest::stderrOf;
using zarntest::stdoutOf;
// The manager's printed output split into lines, or a list of instance names, compared as a whole.
typedef std::vector<std::string> Lines;

// A manager built with its construction lines swallowed, owned by the caller.
std::unique_ptr<Mesgrave> quietManager() {
    std::unique_ptr<Mesgrave> manager;
    stdoutOf([&] { manager.reset(new Mesgrave("")); });
    return manager;
}

Corvane* quietInstance(Mesgrave& manager, const std::string& className, const std::string& name) {
    Corvane* instance = nullptr;
    stdoutOf([&] { instance = manager.makeInstance(className, name); });
    return instance;
}

// The printed lines show that each MgProbe is initialised with the count of instances made before
// it (0 for X, 2 for Z). The manager deletes in reverse order of creation, each instance through
// the delObject of its own plug-in.
TEST(ManagerLifecycle, PrintsItsLinesAndDeletesLastFirstThroughEachOwnPlugin) {
    std::string out = stdoutOf([] {
        Mesgrave manager("");
        manager.makeInstance("MgProbe", "X");
        manager.makeInstance("MgEmpty", "Y");
        manager.makeInstance("MgProbe", "Z");
    });
    EXPECT_EQ(Lines({"New manager", "New manager done", "X instantiated", "X initialized by MgProbe, 0 listed",
                     "Y instantiated", "Z instantiated", "Z initialized by MgProbe, 2 listed", "Delete manager",
                     "MgProbe delObject Z", "Z deleted", "MgEmpty delObject Y", "Y deleted", "MgProbe delObject X",
                     "X deleted", "Delete manager done"}),
              splitLines(out));
}

TEST(ManagerLifecycle, StartsWithoutAidaSystemAndWithEditorSizes10And4) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    EXPECT_EQ(nullptr, manager->GetAIDASystem());
    EXPECT_EQ(10, manager->GetFontSize());
    EXPECT_EQ(4, manager->GetSkipSize());
    manager->SetFontSize(12, 3);
    EXPECT_EQ(12, manager->GetFontSize());
    EXPECT_EQ(3, manager->GetSkipSize());
    int factory = 0;
    manager->SetAIDAFactory(&factory);
    EXPECT_EQ(static_cast<void*>(&factory), static_cast<void*>(manager->GetAIDASystem()));
    // The AIDA factory is cleared again after the check, so the plotter calls below run without
    // one and are expected to print nothing.
    manager->SetAIDAFactory(nullptr);
    std::string out = stdoutOf([&] {
        manager->showPlotter();
        manager->interactPlotter();
    });
    EXPECT_EQ("", out);
}

// An instance made without a name takes the class name first, then the lowest free numeric suffix.
// "MgProbe3" is already taken when the fourth default name is chosen, so the order is MgProbe,
// MgProbe1, then MgProbe2, then MgProbe4.
TEST(MakeInstance, DefaultNamesCountUpFromTheClassName) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    int probe = pluginIndex("MgProbe");
    ASSERT_GE(probe, 0);
    stdoutOf([&] {
        manager->makeInstance(probe);
        manager->makeInstance(probe);
        manager->makeInstance("MgProbe", "MgProbe3");
        manager->makeInstance(probe);
        manager->makeInstance(probe);
    });
    EXPECT_EQ(Lines({"MgProbe", "MgProbe1", "MgProbe3", "MgProbe2", "MgProbe4"}), instanceNames(*manager));
}

// Names need not be unique: both "x" instances are kept. findObject and findObjectNr return the
// first match in list order, and give null and -1 when there is none.
TEST(MakeInstance, ByClassAndNameKeepsRepeatedNamesAndFindsTheFirst) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    Corvane* first = quietInstance(*manager, "MgProbe", "x");
    Corvane* second = quietInstance(*manager, "MgEmpty", "x");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(Lines({"x", "x"}), instanceNames(*manager));
    EXPECT_EQ(first, manager->findObject("x"));
    EXPECT_EQ(0, manager->findObjectNr("x"));
    EXPECT_EQ(nullptr, manager->findObject("y"));
    EXPECT_EQ(-1, manager->findObjectNr("y"));
    // An instance's handle is the address of its plug-in's entry in the static catalogue, so
    // comparing addresses identifies the plug-in.
    EXPECT_EQ(&Mesgrave::VornPlugins[pluginIndex("MgEmpty")], second->GetHandle());
    EXPECT_EQ(manager.get(), second->GetManager());
}

// Index -1 and index size both fall outside 0 .. size - 1. Unknown classes and out-of-range
// indexes give null with nothing printed, and the instance list stays empty.
TEST(MakeInstance, RefusesUnknownClassesAndIndexesOutsideTheCatalogue) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    int size = static_cast<int>(Mesgrave::VornPlugins.size());
    std::string out = stdoutOf([&] {
        EXPECT_EQ(nullptr, manager->makeInstance("NoSuchClass", "a"));
        EXPECT_EQ(nullptr, manager->makeInstance(-1, "a"));
        EXPECT_EQ(nullptr, manager->makeInstance(size, "a"));
        EXPECT_EQ(nullptr, manager->makeInstance(-1));
        EXPECT_EQ(nullptr, manager->makeInstance(size));
    });
    EXPECT_EQ("", out);
    EXPECT_TRUE(manager->instances.empty());
}

TEST(MakeInstance, EditorSizeFollowsThePortCount) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    float width = 0, height = 0;
    // The initial editor size differs from the full size. MgProbe's three input rows add 3 x 20 =
    // 60 over the 28 that MgEmpty gets with no ports, giving 88.
    quietInstance(*manager, "MgProbe", "three_in_one_out")->GetSize(width, height);
    EXPECT_EQ(120.0f, width);
    EXPECT_EQ(88.0f, height);
    quietInstance(*manager, "MgEmpty", "no_ports")->GetSize(width, height);
    EXPECT_EQ(120.0f, width);
    EXPECT_EQ(28.0f, height);
}

// The refusal of a plug-in without delObject goes to stderr as a single line that names both the
// plug-in and delObject; stdout stays empty.
TEST(MakeInstance, PluginWithoutDelObjectGivesNoInstanceAndSaysWhy) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    std::string out;
    std::string err = stderrOf([&] {
        out = stdoutOf([&] { EXPECT_EQ(nullptr, manager->makeInstance("MgNoDel", "n")); });
    });
    EXPECT_EQ("", out);
    ASSERT_EQ(1u, splitLines(err).size()) << err;
    EXPECT_NE(std::string::npos, err.find("MgNoDel")) << err;
    EXPECT_NE(std::string::npos, err.find("delObject")) << err;
    EXPECT_TRUE(manager->instances.empty());
}

// MgBroken is not preloaded by the environment, so its "Loading: " line still appears here. It is
// a text file, so loading it fails with a message on stderr.
TEST(MakeInstance, PluginFileThatDoesNotLoadGivesNoInstance) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    std::string out;
    std::string err = stderrOf([&] {
        out = stdoutOf([&] { EXPECT_EQ(nullptr, manager->makeInstance("MgBroken", "b")); });
    });
    EXPECT_EQ("Loading: MgBroken\n", out);
    EXPECT_NE("", err);
    EXPECT_TRUE(manager->instances.empty());
}

// setStart takes the index by reference. It moves that instance to the front and sets the index to
// 0; the others keep their relative order.
TEST(Instances, SetStartMovesOneInstanceToTheFront) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    for (const char* name : {"W", "X", "Y", "Z"}) quietInstance(*manager, "MgEmpty", name);
    int index = 2;
    manager->setStart(index);
    EXPECT_EQ(0, index);
    EXPECT_EQ(Lines({"Y", "W", "X", "Z"}), instanceNames(*manager));
    // With only four instances, -1 and 4 are out of range: both the index and the list stay
    // unchanged.
    for (int outside : {-1, 4}) {
        index = outside;
        manager->setStart(index);
        EXPECT_EQ(outside, index);
        EXPECT_EQ(Lines({"Y", "W", "X", "Z"}), instanceNames(*manager));
    }
}

TEST(Instances, RemoveObjectDeletesThroughItsPluginAndDisconnects) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    Corvane* sender = quietInstance(*manager, "MgProbe", "a");
    Corvane* receiver = quietInstance(*manager, "MgProbe", "b");
    stdoutOf([&] { receiver->SetSender(0, sender, 0); });
    ASSERT_EQ(sender, (*receiver->GetInputs())[0].sender);
    std::string out = stdoutOf([&] {
        // With two instances, indexes 2 and -1 are ignored and print nothing. Only index 0 deletes
        // "a", through MgProbe's delObject.
        manager->removeObject(2);
        manager->removeObject(-1);
        manager->removeObject(0);
    });
    EXPECT_EQ("MgProbe delObject a\na deleted\n", out);
    EXPECT_EQ(Lines({"b"}), instanceNames(*manager));
    EXPECT_EQ(nullptr, (*receiver->GetInputs())[0].sender);
    // Removing the sender clears the receiver's input link, so no connected inputs remain. The
    // returned vector is deleted here through unique_ptr.
    std::unique_ptr<std::vector<Corvane::Input*> > connected(receiver->GetConInputs());
    EXPECT_TRUE(connected->empty());
}

TEST(Broadcast, InputReachesOnlyInstancesThatHaveIt) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    quietInstance(*manager, "MgProbe", "p");
    quietInstance(*manager, "MgEmpty", "e");
    quietInstance(*manager, "MgList", "l");
    quietInstance(*manager, "MgProbe", "q");
    char five[] = "5";
    // Only the two MgProbe instances print for the "steps" input. An input name that no instance
    // has prints nothing at all.
    EXPECT_EQ("p: steps 5\nq: steps 5\n", stdoutOf([&] { manager->broadcastInput("steps", five); }));
    EXPECT_EQ("", stdoutOf([&] { manager->broadcastInput("nothing", five); }));
    EXPECT_EQ("p: reset\nq: reset\n", stdoutOf([&] { manager->broadcastReset(); }));
}

// With no instances, Start and Stop print nothing. Afterwards the first instance acts as the
// driver, and r's input 0 is fed from the driver's output 0.
TEST(RunControl, StartRunsTheDriverUnlessItRunsAlready) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    EXPECT_EQ("", stdoutOf([&] {
        manager->Start();
        manager->Stop();
    }));
    quietInstance(*manager, "MgProbe", "driver");
    Corvane* receiver = quietInstance(*manager, "MgProbe", "r");
    stdoutOf([&] { receiver->SetSender(0, manager->instances[0], 0); });

    // Starting prints the driver's Start line and then r's receipt of "tick", and sets the
    // driver's running flag.
    EXPECT_EQ("driver: Start\nr: text \"tick\"\n", stdoutOf([&] { manager->Start(); }));
    EXPECT_TRUE(manager->instances[0]->running);
    // A second Start while running, or a second Stop while stopped, prints nothing. After a Stop
    // the driver can be started again.
    EXPECT_EQ("", stdoutOf([&] { manager->Start(); }));
    EXPECT_EQ("Stop()\n", stdoutOf([&] { manager->Stop(); }));
    EXPECT_EQ("", stdoutOf([&] { manager->Stop(); }));
    EXPECT_EQ("driver: Start\nr: text \"tick\"\n", stdoutOf([&] { manager->Start(); }));
}

TEST(RunControl, DestructionStopsARunningDriver) {
    std::unique_ptr<Mesgrave> manager = quietManager();
    quietInstance(*manager, "MgProbe", "driver");
    stdoutOf([&] { manager->Start(); });
    std::string out = stdoutOf([&] { manager.reset(); });
    // Destroying the manager while the driver runs prints Stop() before any instance is deleted.
    EXPECT_EQ("Delete manager\nStop()\nMgProbe delObject driver\ndriver deleted\nDelete manager done\n", out);
}

// Looks the name up in the global symbol scope with dlsym; the pointer is null when no such symbol
// is found.
template <class Function> Function entryPoint(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The catalogue entry points return the addresses of the static VornPlugins and VornExamples.
TEST(EntryPoints, UnmangledNamesReachTheManagerAndItsCatalogue) {
    typedef Mesgrave* (*CreateManager)(const std::string&);
    typedef void (*Cycle)();
    typedef std::vector<pluginHandle>* (*GetPlugins)();
    typedef std::vector<VornExample>* (*GetExamples)();
    CreateManager create = entryPoint<CreateManager>("Vorn_createManager");
    Cycle cycle = entryPoint<Cycle>("VornCycle");
    GetPlugins plugins = entryPoint<GetPlugins>("Mesgrave_GetPlugins");
    GetExamples examples = entryPoint<GetExamples>("Mesgrave_GetExamples");
    ASSERT_TRUE(create && cycle && plugins && examples);
    EXPECT_EQ(&Mesgrave::VornPlugins, plugins());
    EXPECT_EQ(&Mesgrave::VornExamples, examples());

    std::unique_ptr<Mesgrave> older = quietManager();
    quietInstance(*older, "MgProbe", "old");
    std::unique_ptr<Mesgrave> newest;
    stdoutOf([&] { newest.reset(create("")); });
    quietInstance(*newest, "MgProbe", "new");
    // VornCycle reaches only the manager created last. The older manager's "old" probe does not
    // print, and once the newest is destroyed, cycle reaches neither.
    EXPECT_EQ("new: Start\n", stdoutOf([&] { cycle(); }));

    stdoutOf([&] { newest.reset(); });
    EXPECT_EQ("", stdoutOf([&] { cycle(); }));
}

// The catalogue is static and shared by all managers: a second manager neither grows it nor moves
// the MgProbe entry.
TEST(EntryPoints, SecondManagerSharesTheCatalogue) {
    std::unique_ptr<Mesgrave> first = quietManager();
    const pluginHandle* entry = &Mesgrave::VornPlugins[pluginIndex("MgProbe")];
    size_t size = Mesgrave::VornPlugins.size();
    std::unique_ptr<Mesgrave> second = quietManager();
    EXPECT_EQ(size, Mesgrave::VornPlugins.size());
    EXPECT_EQ(entry, quietInstance(*second, "MgProbe", "p")->GetHandle());
}

}  // namespace
