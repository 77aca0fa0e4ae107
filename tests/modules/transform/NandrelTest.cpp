// Nandrel under torvask: one property of TrScript's records goes on as a
// plain value to the inputs of a TrSink.

#include <string>

#include "FlowRun.h"

namespace {

using namespace zarntest;

class NandrelTest : public FlowRunTest {
protected:
    NandrelTest() : FlowRunTest(RunOptions().endingWell()) {}
};

// Nandrel on the script's records with these more input lines, feeding the
// sink's inputs named in `sinkInputs`.
std::string nandrelFlow(std::initializer_list<std::string> more, std::initializer_list<std::string> sinkInputs) {
    // The Nandrel listens to the script driver's fevent output; each entry of `more` becomes one
    // more tab-indented input line of its block.
    std::string nandrel = "Nandrel nandrel\n\tfevent script fevent\n";
    for (const std::string& line : more) nandrel += "\t" + line + "\n";
    std::string sink = "TrSink sink\n";
    // Every named sink input is wired to the same nandrel output, so one extracted value shows up
    // on several sink inputs at once.
    for (const std::string& input : sinkInputs) sink += "\t" + input + " nandrel output\n";
    // A blank line closes each module block. For example, nandrelFlow({"property \"v\""},
    // {"values"}) appends "Nandrel nandrel\n\tfevent script fevent\n\tproperty \"v\"\n\nTrSink
    // sink\n\tvalues nandrel output\n\n" to the driver.
    return scriptDriver() + nandrel + "\n" + sink + "\n";
}

TEST_F(NandrelTest, OutputTakesThePropertysTypeAtTheFirstRecord) {
    std::string flow = nandrelFlow({"property \"v\""}, {"values", "text"});
    // The two sends give vectors of two and one elements, and both sink inputs report each of
    // them.
    std::string script = "prop v vdouble\nannounce\nset v 1 2.5\nsend\nset v 3\nsend\n";
    // The announcement retypes the output and sends nothing.
    EXPECT_EQ("sink values [1 2.5]\nsink text [1 2.5 ]\nsink values [3]\nsink text [3 ]\n",
              runOf(runScript(flow, script).out));
}

TEST_F(NandrelTest, PathsReachIntoNestedRecords) {
    // The slash in "sub/x" names x inside the nested record sub, both in the flow and in the
    // script.
    std::string flow = nandrelFlow({"property \"sub/x\""}, {"number"});
    std::string script = "prop sub/x double\nset sub/x 2.5\nsend\nset sub/x -1\nsend\n";
    EXPECT_EQ("sink number 2.5\nsink number -1\n", runOf(runScript(flow, script).out));
}

TEST_F(NandrelTest, ANewNameIsLookedUpAtTheNextRecordAndRetypes) {
    // The property input is also fed from the script's control output, so "control e" switches the
    // looked-up name from v to e.
    std::string flow = nandrelFlow({"property \"v\"", "property script control"}, {"text", "count"});
    std::string script = "prop v vint\nprop e double\nset v 4 5\nset e 2.5\nsend\ncontrol e\nsend\n";
    EXPECT_EQ("sink text [4 5 ]\nsink text [2.5]\nsink count 2\n", runOf(runScript(flow, script).out));
}

TEST_F(NandrelTest, FollowsPropertiesThatGoAndComeAndRecordsThatChange) {
    std::string flow = nandrelFlow({"property \"v\""}, {"values"});
    // These two lines are printed for every record that lacks v. After the erase there are two
    // such records, the announcement and the send.
    const std::string missing = "FlowProperty v not found.\nnandrel: Unknown property v\n";
    std::string script =
        "prop v vdouble\nset v 1\nannounce\nsend\n"
        "erase v\nannounce\nsend\n"                // gone: nothing is sent, at every record
        "prop v vdouble\nset v 5\nsend\n"          // back: found again at the next record
        "use B\nprop v vdouble\nset v 7\nsend\n"   // another record object is looked up anew
        "use A\nsend\n";
    // The final "[5]" shows that record A still holds the v it was given before "use B".
    EXPECT_EQ("sink values [1]\n" + missing + missing + "sink values [5]\nsink values [7]\nsink values [5]\n",
              runOf(runScript(flow, script).out));
}

TEST_F(NandrelTest, FormulaPropertiesAreEvaluatedForEachRecord) {
    std::string flow = nandrelFlow({"property \"w\""}, {"values"});
    std::string script = "prop v vint\nformula w = v * 2\nsay go\nset v 1 2\nsend\nset v 5\nsend\n";
    std::string out = runOf(runScript(flow, script).out);
    // Everything up to and including "say: go\n" is skipped: find gives its start, and 8 is its
    // length.
    EXPECT_EQ("sink values [2 4]\nsink values [10]\n", out.substr(out.find("say: go\n") + 8));
}

TEST_F(NandrelTest, AnythingButARecordIsIgnoredWithOneLine) {
    // The literal "abc" is refused while the flow loads, before any record flows; the script's raw
    // output is refused at run time.
    std::string flow = scriptDriver() +
                       module("Nandrel", "nandrel", {"fevent \"abc\"", "fevent script raw", "property \"v\""}) +
                       module("Nandrel", "second", {"fevent script text", "property \"v\""});
    ChildResult result = runScript(flow, "raw\nraw\ntext x\n");
    EXPECT_NE(std::string::npos,
              loadOf(result.out).find("nandrel: Input fevent takes Tavrels only, ignoring a value of type 13.\n"));
    // Two raw commands still give only one line for nandrel.
    EXPECT_EQ("nandrel: Input fevent takes Tavrels only, ignoring a value of type 18.\n"
              "second: Input fevent takes Tavrels only, ignoring a value of type 19.\n",
              runOf(result.out));
}

}  // namespace
