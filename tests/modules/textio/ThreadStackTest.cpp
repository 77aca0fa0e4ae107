// Every thread that the framework starts to deliver values has the stack
// that the loop check counts on (8 MiB below its first delivery), whatever
// the stack limit: under an unlimited one a thread gets 2 MiB by default,
// and a chain of 60,000 Multipliers needs more.

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ThreadProbes.h"
#include "FlowRun.h"

namespace {

using namespace zarntest;


// Sanitizers make each delivery's frames several times larger: there the
// chain is long enough for 2 MiB not to hold it, and short enough for 8 MiB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int kChain = 12000;
#else
const int kChain = 60000;
#endif

// kChain Multipliers by 1 behind `source`, and a Pennoch that
// writes the last one's products to out.txt, a line each.
std::string chainBehind(const std::string& source) {
    std::string flow = module("Multiplier", "m0", {"number " + source, "factor \"1\""});
    for (int i = 1; i < kChain; ++i)
        flow += module("Multiplier", "m" + std::to_string(i),
                       {"number m" + std::to_string(i - 1) + " product", "factor \"1\""});
    return flow + module("Pennoch", "pennoch", {"filename \"out.txt\"", "data m" + std::to_string(kChain - 1) + " product"});
}

struct Case {
    const char* thread;
    std::string flow;
    RunOptions how;
    // Fed to torvask's standard input before its end: lines for ThFeed.
    const char* fed;
};

using ThreadStackTest = FlowRunTest;

TEST_F(ThreadStackTest, AChainOf60000MultipliersDeliversOnEveryThreadUnderAnUnlimitedStack) {
    if (!stackLimitReachable(0)) GTEST_SKIP() << "the hard stack limit is not unlimited";
    const Case cases[] = {
        // -t: the Stepper runs on the flow thread; the interaction waits
        // for a line.
        {"flow thread of -t",
         stepper("3", "0") + module("Counter", "counter", {"step stepper step"}) + chainBehind("counter count"),
         RunOptions().with(Aida::Default).inThreadMode(), ""},
        // Pashtin's reader thread delivers what cat echoes; Pashtin comes
        // last, so that its reader is joined before the chain is deleted.
        {"Pashtin's reader",
         module("ThFeed", "feed", {}) + chainBehind("pashtin string") +
             module("Pashtin", "pashtin", {"command \"cat\"", "string feed line"}),
         RunOptions(), "0\n1\n2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        std::unique_ptr<Child> torvask = startFlow(c.flow, c.how.limitedBy("ulimit -s unlimited").piped());
        torvask->send(c.fed);
        EXPECT_TRUE(waitForFile("out.txt", "0\n1\n2\n", 60)) << read("out.txt");
        // Ends the interaction of -t, and ThFeed's input.
        if (c.fed[0] == '\0') torvask->send("\n");
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(std::string::npos, result.err.find("nested too deep")) << result.err.substr(0, 2000);
        EXPECT_EQ("0\n1\n2\n", read("out.txt"));
        unlink((work + "/out.txt").c_str());
    }
}

}  // namespace
