// Every example flow of flows/ run by torvask as a process, from the source
// tree as the README runs them, and the copies of flows/ in build/Base; the
// first two checked line by line, and the life messages of their six modules.

#include <dirent.h>

#include <algorithm>
#include <map>

#include "FlowRun.h"

namespace docs {
namespace {

const std::string kFlows = std::string(ZARN_SOURCE_DIR) + "/flows";

// What a flow needs beyond torvask and the plug-ins, and a line of its
// output that shows it did its work. Flows not named here need nothing.
struct FlowSetUp {
    bool testAida = false;        // run with -a naming the test AIDA system
    std::string before;           // a flow run first in the same directory
    std::string shows;            // a piece of the standard output
};

const std::map<std::string, FlowSetUp>& setUps() {
    static const std::map<std::string, FlowSetUp> table = {
        {"gaussian.mivet", {false, "", "gauss: 11.1123\n"}},
        {"halves.mivet", {false, "", "Stop()\n"}},
        {"text-pipeline.mivet", {false, "", "run 2: energy 7.25, hits 8\n"}},
        {"pashtin.mivet", {false, "", "numberer: Runnnning command \"cat -n\"\n"}},
        {"events-write.mivet", {false, "", "writer closed.\n"}},
        {"events-read.mivet", {false, "events-write.mivet", "record with count 5\nrecords read: 5\n"}},
        {"transform.mivet", {false, "", "failed, twice = 4 \npassed: count 3, twice 6\n"}},
        {"histogram.mivet", {true, "", "Writing histograms.dump.\nWritten.\n"}},
        {"graph.mivet", {false, "", "window: 10.6081 10.641 9.28792 11.1592 \n"}},
        {"pulses.mivet", {false, "", "height 110 at sample 13, integral 351\n"}},
        {"xslt.mivet", {false, "", "detector D1: 3 runs, total energy 28.75\n"}},
    };
    return table;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> flowFiles() {
    std::vector<std::string> flows;
    for (const std::string& name : zarntest::listDir(kFlows))
        if (endsWith(name, ".mivet")) flows.push_back(name);
    return flows;
}

// The examples run as a user runs them: with the build's plug-ins only.
class FlowExampleTest : public zarntest::FlowRunTest, public ::testing::WithParamInterface<std::string> {
protected:
    FlowExampleTest() : FlowRunTest(zarntest::RunOptions().withoutTestPlugins()) {}

    zarntest::ChildResult run(const std::string& flow, bool testAida) {
        std::vector<std::string> args;
        if (testAida) args = {"-a", ZARN_TEST_AIDA};
        args.push_back(kFlows + "/" + flow);
        return runTorvask(args);
    }

    enum class Ignored { Yes, No, Unknown };

    // Whether the source tree's .gitignore ignores a file `name` at its top;
    // Unknown when the source tree is no git checkout.
    Ignored ignoredAtTop(const std::string& name) {
        zarntest::ChildResult check = zarntest::run(
            "/bin/sh", {"-c", "exec git -C \"$0\" check-ignore -q --no-index -- \"$1\"", ZARN_SOURCE_DIR, name}, {},
            work, capture);
        if (check.exitStatus == 0) return Ignored::Yes;
        return check.exitStatus == 1 ? Ignored::No : Ignored::Unknown;
    }

    // A run that ended by itself, reported nothing on standard error and
    // deleted its instances.
    static void expectNormalEnd(const zarntest::ChildResult& result) {
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n")) << result.out;
        EXPECT_EQ(std::string::npos, result.out.find("could not be found")) << result.out;
    }
};

TEST_P(FlowExampleTest, RunsToItsEnd) {
    const std::string& flow = GetParam();
    FlowSetUp setUp;
    auto known = setUps().find(flow);
    if (known != setUps().end()) setUp = known->second;
    if (!setUp.before.empty()) {
        SCOPED_TRACE(setUp.before);
        expectNormalEnd(run(setUp.before, false));
    }
    zarntest::ChildResult result = run(flow, setUp.testAida);
    expectNormalEnd(result);
    EXPECT_NE(std::string::npos, result.out.find(setUp.shows)) << result.out;
    // Run from the top of the checkout, as the README runs it, the flow
    // leaves nothing that the checkout's status would show.
    for (const std::string& name : zarntest::listDir(work)) {
        Ignored ignored = ignoredAtTop(name);
        if (ignored == Ignored::Unknown) break;
        EXPECT_EQ(Ignored::Yes, ignored) << name << " is not in .gitignore";
    }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 6);
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowExampleTest, ::testing::ValuesIn(flowFiles()), testName);

TEST(FlowExamples, EveryFlowWithASetUpExists) {
    std::vector<std::string> flows = flowFiles();
    for (const auto& entry : setUps())
        EXPECT_NE(flows.end(), std::find(flows.begin(), flows.end(), entry.first)) << entry.first;
}

TEST(FlowExamples, BuildTreeHoldsACopyOfEveryFlowAndInput) {
    const std::string base = std::string(ZARN_BUILD_DIR) + "/Base";
    std::vector<std::string> files = flowFiles();
    for (const std::string& name : zarntest::listDir(kFlows + "/data")) files.push_back("data/" + name);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_EQ(zarntest::readFile(kFlows + "/" + file), zarntest::readFile(base + "/" + file)) << file;
}

}  // namespace
}  // namespace docs

namespace {

using namespace zarntest;

class ExampleFlowsTest : public FlowRunTest {
protected:
    ExampleFlowsTest() : FlowRunTest(RunOptions().withoutTestPlugins()) {}
};

const char kGaussianRun[] =
    "Stepper running: 10, 0.2\n"
    "gauss: 11.1123\ngauss: 9.65468\ngauss: 10.6081\ngauss: 10.641\ngauss: 9.28792\n"
    "gauss: 11.1592\ngauss: 8.28105\ngauss: 10.4175\ngauss: 9.59995\ngauss: 12.2809\n"
    "Stop()\n";

TEST_F(ExampleFlowsTest, GaussianRunsToItsEnd) {
    ChildResult result = runTorvask({std::string(ZARN_SOURCE_DIR) + "/flows/gaussian.mivet"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(kGaussianRun, runSection(result.out));
    EXPECT_EQ(1, countLines(result.out, Match::Whole, "Stop()"));
    EXPECT_EQ("", result.err);
}

TEST_F(ExampleFlowsTest, GaussianIsTheDefaultUnderZarnBase) {
    ChildResult result = runTorvask({}, {std::string("ZARN_BASE=") + ZARN_BUILD_DIR});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(kGaussianRun, runSection(result.out));
}

TEST_F(ExampleFlowsTest, HalvesAppendsEveryOtherCountHalved) {
    ChildResult result = runTorvask({std::string(ZARN_SOURCE_DIR) + "/flows/halves.mivet"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(
        "half of an even count:\t0\nhalf of an even count:\t1\nhalf of an even count:\t2\n"
        "half of an even count:\t3\nhalf of an even count:\t4\n",
        read("halves.dat"));
    EXPECT_EQ("", result.err);
}

TEST_F(ExampleFlowsTest, LifeMessagesOfTheSixModules) {
    std::string flow = stepper("2", "0") + module("Gaussian", "gauss", {"step stepper step"}) +
                       module("Counter", "counter", {"step stepper step"}) +
                       module("Multiplier", "multiplier", {"number counter count"}) +
                       module("Display", "display", {"data gauss data"}) +
                       module("Pennoch", "pennoch", {"data multiplier product"});
    ChildResult result = runFlow(flow);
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
    EXPECT_EQ("0\n1\n", read("FlowDefault.dat"));
    EXPECT_EQ("", result.err);
}

}  // namespace
