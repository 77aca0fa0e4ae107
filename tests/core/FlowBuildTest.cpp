// The end of a flow's build, told to the modules that asked for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowBuild.h"

namespace {

// Stand-ins: the table only compares the addresses.
const Mesgrave* managerAt(int n) { return reinterpret_cast<const Mesgrave*>(0x1000 + 0x100 * n); }
const Corvane* moduleAt(int n) { return reinterpret_cast<const Corvane*>(0x2000 + 0x100 * n); }

// Two builds of the same manager nest here; a callback registered under either one must wait until
// the outer build ends, and then they run in the order they were registered.
TEST(FlowBuildTest, ModulesMadeDuringABuildAreToldOnceWhenTheOutermostBuildEnds) {
    std::vector<std::string> told;
    {
        vorn::FlowBuild outer(managerAt(1));
        EXPECT_TRUE(vorn::whenBuilt(managerAt(1), moduleAt(1), [&] { told.push_back("first"); }));
        {
            vorn::FlowBuild inner(managerAt(1));
            EXPECT_TRUE(vorn::whenBuilt(managerAt(1), moduleAt(2), [&] { told.push_back("second"); }));
            EXPECT_TRUE(vorn::whenBuilt(managerAt(1), moduleAt(3), [&] { told.push_back("forgotten"); }));
            // Forgetting a module drops its callback, so "forgotten" must never show up in told.
            vorn::forgetWhenBuilt(moduleAt(3));
        }
        // The inner build has ended, but it was not the outermost one, so nothing may have run
        // yet.
        EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), told);
}

// whenBuilt must return false and keep nothing when the given manager has no build under way, a
// null manager included.
TEST(FlowBuildTest, ModulesOfAManagerThatDoesNotBuildHoldNothing) {
    vorn::FlowBuild other(managerAt(2));
    bool called = false;
    EXPECT_FALSE(vorn::whenBuilt(managerAt(3), moduleAt(4), [&] { called = true; }));
    EXPECT_FALSE(vorn::whenBuilt(nullptr, moduleAt(4), [&] { called = true; }));
    EXPECT_FALSE(called);
}

}  // namespace
