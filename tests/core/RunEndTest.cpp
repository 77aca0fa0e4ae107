// Work that modules have in hand at the end of a run, finished by the
// manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProbeFixture.h"
#include "RunEnd.h"

namespace {

// A stand-in: the table only compares the addresses.
const Corvane* moduleAt(int n) { return reinterpret_cast<const Corvane*>(0x2000 + 0x100 * n); }

TEST(RunEndTest, WorkRunsOnceWhenFinishedAndNotAfterItWasDropped) {
    int finished = 0, dropped = 0;
    vorn::addRunEndWork(moduleAt(5), [&] { ++finished; });
    vorn::addRunEndWork(moduleAt(6), [&] { ++dropped; });
    vorn::dropRunEndWork(moduleAt(6));
    for (int i = 0; i < 2; ++i) {
        vorn::finishRunEndWork(moduleAt(5));
        vorn::finishRunEndWork(moduleAt(6));
        vorn::finishRunEndWork(moduleAt(7));
    }
    EXPECT_EQ(1, finished);
    EXPECT_EQ(0, dropped);
}

// Probes connected as `edges` say ("ab": a's output into b), each with work
// that logs its name, finished as a manager of `order` would.
std::string finishingOrder(const std::string& order, std::initializer_list<std::string> edges) {
    std::vector<std::string> log;
    std::vector<Corvane*> flow;
    std::string finished;
    for (char name : order) flow.push_back(makeProbe(std::string(1, name), &log));
    const auto probe = [&](char name) { return flow[order.find(name)]; };
    for (const std::string& edge : edges) probe(edge[0])->AddReceiver("out", probe(edge[1]), "any");
    for (char name : order) vorn::addRunEndWork(probe(name), [&finished, name] { finished += name; });
    vorn::finishRunEndWork(flow);
    for (Corvane* module : flow) deleteProbe(module);
    return finished;
}

TEST(RunEndTest, FeedersFinishFirstAndACycleInTheOrderOfTheFlow) {
    // Through a module without work too.
    EXPECT_EQ("abc", finishingOrder("cba", {"ab", "bc"}));
    EXPECT_EQ("dabc", finishingOrder("cbad", {"ab", "bc", "da"}));
    // b and c feed each other: the first of them in the list goes first,
    // after a that feeds the cycle and before d that it feeds.
    EXPECT_EQ("acbd", finishingOrder("dcba", {"ab", "bc", "cb", "cd"}));
    // Unconnected modules keep the order of the list.
    EXPECT_EQ("cab", finishingOrder("cab", {}));
}

}  // namespace
