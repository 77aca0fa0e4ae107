// Stepper, run by torvask on flow files: counts, intervals, sleeps and the
// end of an endless run in thread mode.

#include <signal.h>

#include <chrono>

#include "FlowRun.h"

namespace {

using namespace zarntest;

using GeneratorsTest = FlowRunTest;

// A Counter on the stepper, shown by a Display.
std::string countedBy(const std::string& steps, const std::string& interval) {
    return stepper(steps, interval) + module("Counter", "counter", {"step stepper step"}) +
           module("Display", "display", {"data counter count"});
}

struct StepperCase {
    const char* steps;
    const char* interval;
    const char* expected;
};

// Intervals that must not sleep (negative, NaN, below a microsecond) end at
// once; a sleep of the wrong sign or size would run into the timeout.
TEST_F(GeneratorsTest, StepperPrintsCountAndIntervalThenSignalsThenStop) {
    const StepperCase cases[] = {
        {"3", "0", "Stepper running: 3, 0\n0\n1\n2\nStop()\n"},
        {"2", "-5", "Stepper running: 2, -5\n0\n1\nStop()\n"},
        {"2", "nan", "Stepper running: 2, nan\n0\n1\nStop()\n"},
        {"2", "1e-7", "Stepper running: 2, 1e-07\n0\n1\nStop()\n"},
        {"1", "0.001", "Stepper running: 1, 0.001\n0\nStop()\n"},
    };
    for (const StepperCase& c : cases) {
        SCOPED_TRACE(std::string("steps ") + c.steps + ", interval " + c.interval);
        ChildResult result = runFlow(countedBy(c.steps, c.interval));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(c.expected, runSection(result.out));
        EXPECT_EQ(1, countLines(result.out, "Stop()"));
        EXPECT_EQ("", result.err);
    }
}

TEST_F(GeneratorsTest, StepperSleepsAfterEverySignalTheLastIncluded) {
    auto begin = std::chrono::steady_clock::now();
    ChildResult result = runFlow(countedBy("2", "0.3"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ("Stepper running: 2, 0.3\n0\n1\nStop()\n", runSection(result.out));
    EXPECT_GE(seconds, 0.6);
}

// Thread mode: the main thread waits for a line on standard input while an
// endless Stepper runs; the line stops it after the signal in progress. The
// two threads print at the same time, so lines are looked for, not placed.
TEST_F(GeneratorsTest, ThreadModeEndsAnEndlessRunOnALineOfInput) {
    std::string flow = stepper("-1", "0.01") + module("Counter", "counter", {"step stepper step"}) +
                       module("Pennoch", "pennoch", {"data counter count", "filename \"counts\""});
    std::unique_ptr<Child> child = startFlow(flow, {"-t"});
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(child->waitForOutput("Hit return to exit", 30));
    ASSERT_TRUE(waitForLines("counts", 5, 30));
    child->send("\n");
    ChildResult result = child->wait(30);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);

    const std::string& out = result.out;
    EXPECT_EQ(1, countText(out, "Stepper running: 4294967295, 0.01\n"));
    EXPECT_EQ(1, countText(out, "Stop()\n"));
    // The flow thread has ended before the manager deletes the modules.
    EXPECT_NE(std::string::npos,
              out.find("Stop()\nDelete manager\nPennoch weg\ncounter deleted\nStepper weg\nDelete manager done\n"));
    std::vector<std::string> counts = splitLines(workFile("counts"));
    ASSERT_GE(counts.size(), 5u);
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(std::to_string(i), counts[i]);
}

// A stop rings the bell that the pause waits on, so it ends a huge sleep at
// once.
TEST_F(GeneratorsTest, StopEndsAHugeSleepEarly) {
    std::string flow = stepper("0", "1e30") + module("Counter", "counter", {"step stepper step"}) +
                       module("Pennoch", "pennoch", {"data counter count", "filename \"counts\""});
    std::unique_ptr<Child> child = startFlow(flow, {"-t"});
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(child->waitForOutput("Hit return to exit", 30));
    ASSERT_TRUE(waitForLines("counts", 1, 30));
    child->send("\n");
    ChildResult result = child->wait(30);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(1, countText(result.out, "Stepper running: 0, 1e+30\n"));
    EXPECT_EQ(1, countText(result.out, "Stop()\n"));
    EXPECT_EQ("0\n", workFile("counts"));
}

// In the foreground a signal aborts the run during a huge sleep: the sleep
// ends, no further signal is sent, and the process ends by the signal.
TEST_F(GeneratorsTest, ASignalEndsAHugeSleep) {
    std::string flow = stepper("0", "1e30") + module("Counter", "counter", {"step stepper step"}) +
                       module("Pennoch", "pennoch", {"data counter count", "filename \"counts\""});
    std::unique_ptr<Child> child = startFlow(flow, {"-a", ""});
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(waitForLines("counts", 1, 30));
    child->sendSignal(SIGTERM);
    ChildResult result = child->wait(30);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_EQ(1, countText(result.out, "Stop()\n"));
    EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
    EXPECT_EQ("0\n", workFile("counts"));
}

}  // namespace
