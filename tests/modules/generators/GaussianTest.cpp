// Gaussian, run by torvask on flow files.

#include "FlowRun.h"

namespace {

using namespace zarntest;

using GeneratorsTest = FlowRunTest;

// The generator is never seeded: a fresh process draws the same numbers.
TEST_F(GeneratorsTest, GaussianValuesOfAFreshProcess) {
    struct {
        std::vector<std::string> inputs;
        const char* expected;
    } cases[] = {
        {{"step stepper step"},
         "Stepper running: 4, 0\n11.1123\n9.65468\n10.6081\n10.641\nStop()\n"},
        {{"step stepper step", "mean \"5\"", "sigma \"2\""},
         "Stepper running: 4, 0\n7.22454\n4.30935\n6.21611\n6.28201\nStop()\n"},
        {{"step stepper step", "sigma \"0\""}, "Stepper running: 4, 0\n10\n10\n10\n10\nStop()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string gauss = "Gaussian gauss\n";
        for (const std::string& input : c.inputs) gauss += "\t" + input + "\n";
        ChildResult result = runFlow(stepper("4", "0") + gauss + "\n" +
                                     module("Display", "display", {"data gauss data"}));
        EXPECT_EQ(c.expected, runSection(result.out));
    }
}

// A new mean between two triggers discards the held spare value, so every
// trigger draws a new pair and sends its first value.
TEST_F(GeneratorsTest, GaussianNewMeanDiscardsTheSpareValue) {
    // The Gaussian connects first, so each trigger reaches it before the
    // Counter hands it the next mean: 10 (default), 0, 1, 2.
    std::string flow = stepper("4", "0") +
                       module("Gaussian", "gauss", {"step stepper step", "mean counter count"}) +
                       module("Counter", "counter", {"step stepper step"}) +
                       module("Display", "display", {"data gauss data"});
    ChildResult result = runFlow(flow);
    EXPECT_EQ("Stepper running: 4, 0\n11.1123\n0.608056\n0.287918\n0.281055\nStop()\n", runSection(result.out));
}

}  // namespace
