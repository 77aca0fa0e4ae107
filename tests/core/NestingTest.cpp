// Loops in a flow: deliveries nest on one thread until the stack check drops
// the value with one line, and the flow goes on; a long chain still delivers.
// Stack limits are set in a child shell, as a user sets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowRun.h"

namespace {

using zarntest::module;

const std::string kTooDeep = ": values nested too deep (a loop in the flow?), value dropped";

// Stack limits bind the run alone; the child is killed after 60 s.
class NestingTest : public zarntest::FlowRunTest {
protected:
    NestingTest() : FlowRunTest(zarntest::RunOptions().within(60)) {}
};

std::string selfFedMultiplex() {
    return zarntest::stepper("3", "0") + module("Counter", "counter", {"step stepper step"}) +
           module("Multiplex", "mux", {"inputs \"a b\"", "a counter count", "b mux out"});
}

struct Loop {
    const char* what;
    std::string flow;
    std::string sender;  // the module that reports the drop
};

TEST_F(NestingTest, LoopsEndWithOneLineNotACrash) {
    const Loop loops[] = {
        {"Multiplex feeding itself", selfFedMultiplex(), "mux"},
        {"a ring Counter -> Multiplex -> Multiplier -> Multiplex",
         zarntest::stepper("3", "0") + module("Counter", "counter", {"step stepper step"}) +
             module("Multiplex", "mux", {"inputs \"a b\"", "a counter count", "b mult product"}) +
             module("Multiplier", "mult", {"number mux out", "factor \"1\""}),
         ""},
        {"Felmira feeding its own string input while loading",
         module("Felmira", "fel", {"regex \"(.*)\"", "properties \"p\"", "string fel fevent"}), "fel"},
        {"Vossik announcing into its own formula input while loading",
         module("Vossik", "v", {"inputs \"a\"", "a v Tavrel"}), "v"},
    };
    // In the foreground, and with -t on the flow thread torvask starts.
    const zarntest::RunOptions modes[] = {options, options.inThreadMode()};
    for (const Loop& loop : loops)
        for (const zarntest::RunOptions& mode : modes) {
            SCOPED_TRACE(std::string(loop.what) + (mode.threadMode ? " (-t)" : ""));
            zarntest::ChildResult result = runFlow(loop.flow, mode);
            EXPECT_EQ(0, result.exitStatus);
            // One line for the whole run of drops, however many values loop.
            EXPECT_EQ(1, zarntest::countText(result.err, kTooDeep)) << result.err;
            if (!loop.sender.empty()) {
                EXPECT_EQ(1, zarntest::countLines(result.err, zarntest::Match::Whole, loop.sender + kTooDeep))
                    << result.err;
            }
            EXPECT_NE(std::string::npos, result.out.find("Delete manager done")) << result.out;
        }
}

// The check bounds the stack it counts: an unlimited stack is reported as
// terabytes. Address space is limited too, so a loop that runs away cannot
// take the machine; the sanitizer runtime reserves terabytes of it, so there
// the unlimited case cannot be bounded and is left out.
TEST_F(NestingTest, ALoopEndsWithOneLineUnderAnyStackLimit) {
    std::vector<std::string> limits = {"ulimit -s 1024"};
    if (zarntest::stackLimitReachable(8192)) limits.push_back("ulimit -s 8192");
#if !defined(__SANITIZE_ADDRESS__)
    if (zarntest::stackLimitReachable(0)) limits.push_back("ulimit -s unlimited && ulimit -v 2000000");
#endif
    // In the foreground, and with -t on the flow thread torvask starts.
    for (const std::string& limit : limits)
        for (bool threadMode : {false, true}) {
            SCOPED_TRACE(limit + (threadMode ? " -t" : " "));
            zarntest::RunOptions limited = options.limitedBy(limit);
            limited.threadMode = threadMode;
            zarntest::ChildResult result = runFlow(selfFedMultiplex(), limited);
            EXPECT_EQ(0, result.exitStatus) << result.err.substr(0, 2000);
            EXPECT_EQ(1, zarntest::countLines(result.err, zarntest::Match::Whole, "mux" + kTooDeep))
                << result.err.substr(0, 2000);
            EXPECT_EQ(1, zarntest::countText(result.err, kTooDeep));
        }
}

// Multiplex's output feeds two of its own inputs: unless the whole cascade
// ends at the first drop, every level serves its second path too and the
// work doubles per level.
TEST_F(NestingTest, ALoopThatFansOutEndsAtTheFirstDrop) {
    std::string flow = zarntest::stepper("1", "0") +
                       module("Multiplex", "mux", {"inputs \"x a b\"", "x stepper step", "a mux out", "b mux out"});
    if (!zarntest::stackLimitReachable(8192)) GTEST_SKIP() << "the hard stack limit is below 8 MiB";
    zarntest::ChildResult result = runFlow(flow, options.limitedBy("ulimit -s 8192").within(20));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(1, zarntest::countLines(result.err, zarntest::Match::Whole, "mux" + kTooDeep))
        << result.err.substr(0, 2000);
}

// Item 0 loops (its record passes the cut and goes round again), every other
// item leaves on "fail". After the loop's drop the next item is delivered
// wherever its delivery starts: under torvask, and when an editor starts the
// driver from deeper in the stack than it loaded the flow.
TEST_F(NestingTest, ItemsAfterADroppedLoopArriveWhereverTheDriverStarts) {
    const char* items[] = {"0", "1", "2", "0", "3"};
    std::string list;
    for (size_t i = 0; i < sizeof items / sizeof *items; ++i) {
        std::string file = "item" + std::to_string(i);
        zarntest::writeFile(work + "/" + file, items[i]);
        list += file + "\n";
    }
    zarntest::writeFile(work + "/list", list);
    const std::string flow = module("Caldris", "files", {"listfile \"list\""}) +
                             module("Multiplex", "mux", {"inputs \"a b\"", "a files data", "b again string"}) +
                             module("Felmira", "fm", {"regex \"[0-9]+\"", "properties \"n\"", "string mux out"}) +
                             module("Drovin", "cut", {"cut \"n = 0\"", "fevent fm fevent"}) +
                             module("Gralmet", "again", {"format \"%n\"", "fevent cut pass"}) +
                             module("Gralmet", "ok", {"format \"ok %n\"", "fevent cut fail"}) +
                             module("Display", "show", {"data ok string"});
    zarntest::writeFile(work + "/flow.mivet", flow);
    const std::string install = std::string("ZARN_INSTALL=") + ZARN_BUILD_DIR + "/lib";
    const std::vector<std::string> runners[] = {{zarntest::torvask(), "-a", "", "flow.mivet"}, {EDITOR_ENTRY_PROBE, "flow.mivet"}};
    for (const std::vector<std::string>& runner : runners) {
        SCOPED_TRACE(runner[0]);
        zarntest::ChildResult result = zarntest::run(
            runner[0], std::vector<std::string>(runner.begin() + 1, runner.end()), {install}, work, capture);
        EXPECT_EQ(0, result.exitStatus);
        for (const char* line : {"ok 1", "ok 2", "ok 3"}) EXPECT_EQ(1, zarntest::countLines(result.out, zarntest::Match::Whole, line)) << line;
        EXPECT_EQ(2, zarntest::countText(result.err, kTooDeep)) << result.err;
    }
}

TEST_F(NestingTest, AChainOfFiveThousandMultipliersDeliversToTheEnd) {
    const int kChain = 5000;
    std::string flow = zarntest::stepper("2", "0") + module("Counter", "counter", {"step stepper step"}) +
                       module("Multiplier", "m0", {"number counter count", "factor \"1\""});
    for (int i = 1; i < kChain; ++i)
        flow += module("Multiplier", "m" + std::to_string(i),
                       {"number m" + std::to_string(i - 1) + " product", "factor \"1\""});
    flow += module("Display", "show", {"data m" + std::to_string(kChain - 1) + " product"});
    if (!zarntest::stackLimitReachable(8192)) GTEST_SKIP() << "the hard stack limit is below 8 MiB";
    zarntest::ChildResult result = runFlow(flow, options.limitedBy("ulimit -s 8192"));
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(0, zarntest::countText(result.err, kTooDeep)) << result.err.substr(0, 2000);
    EXPECT_EQ(1, zarntest::countLines(result.out, zarntest::Match::Whole, "1"))
        << zarntest::runSection(result.out).substr(0, 2000);
}

}  // namespace
