// Vectorize: inputs made from a list, run by torvask on flow files.

#include "FlowRun.h"

namespace {

using zarntest::module;
using zarntest::stepper;
using RoutingTest = zarntest::FlowRunTest;

// The vector goes out when its last input gets a value, with the values the
// others hold: x every step, z every second step, y a literal text.
TEST_F(RoutingTest, VectorizeSendsWhenTheLastInputReceives) {
    std::string flow = stepper("3", "0") + module("Counter", "every", {"step stepper step"}) +
                       module("Counter", "second", {"skip \"2\"", "step stepper step"}) +
                       module("Vectorize", "vec",
                              {"inputs \"x y z\"", "y \"5 apples\"", "x every count", "z second count"}) +
                       module("RtProbe", "probe", {"ints vec out"});
    zarntest::ChildResult result = runFlow(flow);
    EXPECT_EQ("Stepper running: 3, 0\nprobe ints: [0, 5, 0]\nprobe ints: [2, 5, 2]\nStop()\n",
              zarntest::runSection(result.out));
    EXPECT_NE(std::string::npos, result.out.find("\nvec instantiated\n"));
    EXPECT_NE(std::string::npos, result.out.find("\nvec deleted\n"));
    EXPECT_EQ("", result.err);
}

// A new list made while the vector has a receiver starts from zeros (the
// old w held 9) and sends nothing while the inputs are being replaced; the
// next value on the last input sends.
TEST_F(RoutingTest, VectorizeNewInputsStartFromZerosAndSendNothingMeanwhile) {
    write("names.txt", "a w");
    write("five.txt", "5");
    std::string flow = module("Caldris", "caldris", {"filename \"names.txt\""}) +
                       module("RtProbe", "probe", {"ints vec out"}) +
                       module("Caldris", "five", {"filename \"five.txt\""}) +
                       module("Vectorize", "vec", {"inputs \"w\"", "w \"9\"", "inputs caldris data", "w five data"});
    zarntest::ChildResult result = runFlow(flow);
    EXPECT_EQ("probe ints: [0, 5]\n",
              zarntest::joinLines(zarntest::linesMatching(result.out, zarntest::Match::Start, {"probe"})));
    EXPECT_EQ("", result.err);
}

// The same list given twice in the flow file resets the literal given in
// between; an empty list leaves no input to feed.
TEST_F(RoutingTest, VectorizeListLiterals) {
    const struct {
        std::vector<std::string> inputs;
        const char* shown;
    } cases[] = {
        {{"inputs \"x y\"", "x \"3\"", "inputs \"x y\"", "y every count"}, "probe ints: [0, 0]\nprobe ints: [0, 1]\n"},
        {{"inputs \"x y\"", "x \"3\"", "y every count"}, "probe ints: [3, 0]\nprobe ints: [3, 1]\n"},
        {{"inputs \"\"", "x every count"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        std::string vec = "Vectorize vec\n";
        for (const std::string& input : c.inputs) vec += "\t" + input + "\n";
        std::string flow = stepper("2", "0") + module("Counter", "every", {"step stepper step"}) + vec + "\n" +
                           module("RtProbe", "probe", {"ints vec out"});
        zarntest::ChildResult result = runFlow(flow);
        EXPECT_EQ(std::string("Stepper running: 2, 0\n") + c.shown + "Stop()\n", zarntest::runSection(result.out));
    }
}

}  // namespace
