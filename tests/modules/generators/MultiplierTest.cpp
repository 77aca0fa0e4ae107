// Multiplier, run by torvask on flow files.

#include "FlowRun.h"

namespace {

using namespace zarntest;

using GeneratorsTest = FlowRunTest;

// Three steps drive a Counter that starts at 1, so it sends 1, 2 and 3; the Multiplier scales each
// count and the Display prints each product, e.g. factor 0.5 gives 0.5, 1, 1.5.
TEST_F(GeneratorsTest, MultiplierMultipliesEachNumberByItsFactor) {
    struct {
        const char* factor;
        const char* expected;
    } cases[] = {
        {nullptr, "1\n2\n3\n"},
        {"-2.5", "-2.5\n-5\n-7.5\n"},
        {"0.5", "0.5\n1\n1.5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor ? c.factor : "default");
        std::string multiplier = "Multiplier multiplier\n\tnumber counter count\n";
        // Without a factor line the counts print unchanged.
        if (c.factor) multiplier += std::string("\tfactor \"") + c.factor + "\"\n";
        std::string flow = stepper("3", "0") + module("Counter", "counter", {"value \"1\"", "step stepper step"}) +
                           multiplier + "\n" + module("Display", "display", {"data multiplier product"});
        ChildResult result = runFlow(flow);
        EXPECT_EQ(std::string("Stepper running: 3, 0\n") + c.expected + "Stop()\n", runSection(result.out));
    }
}

}  // namespace
