// Counter, run by torvask on flow files.

#include "FlowRun.h"

namespace {

using namespace zarntest;

using GeneratorsTest = FlowRunTest;

TEST_F(GeneratorsTest, CounterStartValueAndSkip) {
    struct {
        const char* value;
        const char* skip;
        const char* steps;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "3", "0\n1\n2\n"},
        {nullptr, "3", "7", "0\n3\n6\n"},
        {"5", nullptr, "3", "5\n6\n7\n"},
        {"5", "3", "5", "6\n9\n"},
        // The count is unsigned and wraps; it is sent as an int.
        {"-1", nullptr, "2", "-1\n0\n"},
        // Text that is no number reads as 0, as atoi reads it.
        {nullptr, "every", "2", "0\n1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value ") + (c.value ? c.value : "-") + ", skip " + (c.skip ? c.skip : "-"));
        std::string counter = "Counter counter\n";
        if (c.value) counter += std::string("\tvalue \"") + c.value + "\"\n";
        if (c.skip) counter += std::string("\tskip \"") + c.skip + "\"\n";
        counter += "\tstep stepper step\n\n";
        ChildResult result =
            runFlow(stepper(c.steps, "0") + counter + module("Display", "display", {"data counter count"}));
        EXPECT_EQ(std::string("Stepper running: ") + c.steps + ", 0\n" + c.expected + "Stop()\n",
                  runSection(result.out));
    }
}

}  // namespace
