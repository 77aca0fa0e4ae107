// The example flows of flows/, run as the README runs them, and the life
// messages of the six modules.

#include "fm_flow_run.h"

namespace fm {
namespace {

using ExampleFlowsTest = FlowRunTest;

// Compared whole against runSection of the output in two tests. The same first two values also
// appear in LifeMessagesOfTheSixModules, so the numbers must repeat from run to run.
const char kGaussianRun[] =
    "Stepper running: 10, 0.2\n"
    "gauss: 11.1123\ngauss: 9.65468\ngauss: 10.6081\ngauss: 10.641\ngauss: 9.28792\n"
    "gauss: 11.1592\ngauss: 8.28105\ngauss: 10.4175\ngauss: 9.59995\ngauss: 12.2809\n"
    "Stop()\n";

TEST_F(ExampleFlowsTest, GaussianRunsToItsEnd) {
    tk::ChildResult result = runTorvask({std::string(ZARN_SOURCE_DIR) + "/flows/gaussian.mivet"});
    // Asserted first, so the checks below never read the output of a run that was cut off.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(kGaussianRun, runSection(result.out));
    // Stop() must appear exactly once, not once per step.
    EXPECT_EQ(1, countLines(result.out, "Stop()"));
    EXPECT_EQ("", result.err);
}

TEST_F(ExampleFlowsTest, GaussianIsTheDefaultUnderZarnBase) {
    // With no flow argument and ZARN_BASE set to the build tree, torvask is expected to run
    // gaussian with the same output.
    tk::ChildResult result = runTorvask({}, {std::string("ZARN_BASE=") + ZARN_BUILD_DIR});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(kGaussianRun, runSection(result.out));
}

TEST_F(ExampleFlowsTest, HalvesAppendsEveryOtherCountHalved) {
    tk::ChildResult result = runTorvask({std::string(ZARN_SOURCE_DIR) + "/flows/halves.mivet"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    // halves.dat is read from the work directory, and its five lines carry the values 0 to 4, each
    // after a tab.
    EXPECT_EQ(
        "half of an even count:\t0\nhalf of an even count:\t1\nhalf of an even count:\t2\n"
        "half of an even count:\t3\nhalf of an even count:\t4\n",
        workFile("halves.dat"));
    EXPECT_EQ("", result.err);
}

TEST_F(ExampleFlowsTest, LifeMessagesOfTheSixModules) {
    // A stepper with arguments "2" and "0", then five modules whose input strings name the
    // instance each one takes from.
    std::string flow = stepper("2", "0") + module("Gaussian", "gauss", {"step stepper step"}) +
                       module("Counter", "counter", {"step stepper step"}) +
                       module("Multiplier", "multiplier", {"number counter count"}) +
                       module("Display", "display", {"data gauss data"}) +
                       module("Pennoch", "pennoch", {"data multiplier product"});
    tk::ChildResult result = runFlow(flow);
    // Instances are made in flow order and deleted in reverse, and the plug-ins are then unloaded
    // in name order. Two steps give two gauss values on the display.
    EXPECT_EQ(
        "New manager\nNew manager done\n"
        "Loading: Stepper\nstepper instantiated\n"
        "Loading: Gaussian\ngauss instantiated\n"
        "Loading: Counter\ncounter instantiated\n"
        "Loading: Multiplier\nmultiplier instantiated\n"
        "Loading: Display\ndisplay instantiated\n"
        "Loading: Pennoch\npennoch instantiated\n"
        "Stepper running: 2, 0\n11.1123\n9.65468\nStop()\n"
        "Delete manager\n"
        "Pennoch weg\ndisplay destructed.\nMultiplier weg\ncounter deleted\ngauss deleted\nStepper weg\n"
        "Delete manager done\n"
        "Unloading: Counter\nUnloading: Display\nUnloading: Gaussian\nUnloading: Multiplier\n"
        "Unloading: Pennoch\nUnloading: Stepper\n",
        result.out);
    // One line per step of the stepper.
    EXPECT_EQ("0\n1\n", workFile("FlowDefault.dat"));
    EXPECT_EQ("", result.err);
}

}  // namespace
}  // namespace fm
