// The one thread start: every thread it starts has the delivery budget's
// stack, and more where its starter asks for more.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <ostream>

#include "DeliveryThread.h"

namespace {

// The stack size of the calling thread; 0 when the system does not say.
size_t ownStackSize() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

struct StackCase {
    const char* name;
    size_t leastStack;
    size_t expectedAtLeast;
};

void PrintTo(const StackCase& stackCase, std::ostream* out) { *out << stackCase.name; }

class DeliveryThreadStack : public testing::TestWithParam<StackCase> {};

TEST_P(DeliveryThreadStack, HoldsTheBudgetAndWhatWasAskedFor) {
    vorn::DeliveryThread thread;
    size_t size = 0;
    ASSERT_EQ(0, thread.start([&size] { size = ownStackSize(); }, GetParam().leastStack));
    thread.join();
    EXPECT_GE(size, GetParam().expectedAtLeast);
}

const size_t kMiB = size_t(1) << 20;

INSTANTIATE_TEST_SUITE_P(Sizes, DeliveryThreadStack,
                         testing::Values(StackCase{"Default", 0, vorn::kDeliveryStackBudget},
                                         StackCase{"SmallerThanTheBudget", kMiB, vorn::kDeliveryStackBudget},
                                         StackCase{"LargerThanTheBudget", 64 * kMiB, 64 * kMiB}),
                         [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

}  // namespace
