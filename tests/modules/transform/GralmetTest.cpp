// Gralmet under torvask: records from TrScript are rendered by formats,
// one Gralmet per format, each feeding its own TrSink.

#include <string>
#include <vector>

#include "FlowRun.h"

namespace {

using namespace zarntest;

class GralmetTest : public FlowRunTest {
protected:
    // Every run in this fixture is expected to end well.
    GralmetTest() : FlowRunTest(RunOptions().endingWell()) {}
};

struct FormatCase {
    const char* format;
    // An empty name appears where a "%" has nothing readable after it, as in "end%".
    std::vector<std::string> missing;  // names warned about, in order
    const char* sent;                  // null: nothing is sent
};

// One record, announced and then sent.
const char* const kRecordScript =
    "prop e double\nprop t int\nprop a int\nprop b int\nprop v vint\nprop empty vint\nprop s string\n"
    "formula dbl = v * 2\n"
    "set e 2.5\nset t 7\nset a 1\nset b 2\nset v 1 2\nset s hi there\n"
    "say go\nannounce\nsend\n";

TEST_F(GralmetTest, FormatsExpandPlaceholdersByTheirRules) {
    // A name runs on up to a blank or the end of the format, which is why "%e\tx" and "%e%t" look
    // up missing names; "%empty" on an empty vector sends nothing when the format is just that,
    // yet "%empty %e" still sends " 2.5".
    const FormatCase cases[] = {
        {"E=%e  t=%{t}s", {}, "E=2.5  t=7s"},
        {"%{a}%{b}", {}, "12"},
        {"%v", {}, "1    2"},
        {"", {}, ""},
        {"plain", {}, "plain"},
        {"x=%t", {}, "x=7"},
        {"end%", {""}, "end"},
        {"%e %missing %t", {"missing"}, "2.5  7"},
        {"n=%empty", {}, nullptr},
        {"%{empty}", {}, nullptr},
        {"%empty %e", {}, " 2.5"},
        {"%dbl", {}, "2    4"},
        {"%{s}!", {}, "hi there!"},
        {"%{e", {}, "2.5"},
        {"%e\tx", {"e\tx"}, ""},
        {"%e%t", {"e%t"}, ""},
        // Conversions of printf are only names here: nothing reads arguments.
        {"%d %s%n %99999999s", {"d", "s%n", "99999999s"}, "  "},
        {"100% done", {""}, "100 done"},
    };
    std::string flow = scriptDriver(), expected;
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const FormatCase& c = cases[k];
        std::string gralmet = "g" + std::to_string(k), sink = "out" + std::to_string(k);
        // Each format gets its own Gralmet and sink, all fed by the same record.
        flow += module("Gralmet", gralmet, {"fevent script fevent", std::string("format \"") + c.format + "\""});
        flow += module("TrSink", sink, {"text " + gralmet + " string"});
        for (const std::string& name : c.missing)
            expected += "Warning: Property " + name + " not found in the Tavrel.\n";
        if (c.sent != nullptr) expected += sink + " text [" + c.sent + "]\n";
    }
    ChildResult result = runScript(flow, kRecordScript);
    std::string run = runOf(result.out);
    // Everything up to "say: go\n", which is 8 characters, is dropped, so that the comparison
    // starts after the script's marker.
    EXPECT_EQ(expected, run.substr(run.find("say: go\n") + 8));
}

TEST_F(GralmetTest, EveryEventIsRenderedAnewAndFormatsChangeAtTheNextEvent) {
    std::string flow = scriptDriver() +
                       module("Gralmet", "gralmet",
                              {"fevent script fevent", "format \"[%{x}]\"", "format script text"}) +
                       module("TrSink", "sink", {"text gralmet string"});
    // The format from script text replaces the configured one, and it takes effect at the next
    // send: the third record is rendered as "x=4 ;".
    std::string script = "prop x vdouble\nannounce\nset x 1.5\nsend\nset x 2 3\nsend\ntext x=%x ;\nset x 4\nsend\n";
    EXPECT_EQ("sink text [[1.5]]\nsink text [[2    3]]\nsink text [x=4 ;]\n", runOf(runScript(flow, script).out));
}

TEST_F(GralmetTest, AnythingButARecordIsIgnoredWithOneLine) {
    std::string flow = scriptDriver() + module("Gralmet", "gralmet", {"fevent script raw", "format \"x\""}) +
                       module("TrSink", "sink", {"text gralmet string"});
    // Two raw values produce a single warning line and no text.
    EXPECT_EQ("gralmet: Input fevent takes Tavrels only, ignoring a value of type 18.\n",
              runOf(runScript(flow, "raw\nraw\n").out));
}

}  // namespace
