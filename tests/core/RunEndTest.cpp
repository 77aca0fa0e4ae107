// Work that modules have in hand at the end of a run, finished by the
// manager.

#include <gtest/gtest.h>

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

}  // namespace
