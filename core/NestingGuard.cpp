#include "NestingGuard.h"

#include "DeliveryThread.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <iostream>

// The stack counted is what lies below the thread's first delivery, at most
// a fixed budget: an unlimited stack is reported as terabytes, which the
// loop would fill before any check fired. The reserve (a quarter of that,
// at most 1 MiB) leaves room for the handler that runs below the check and
// for the report; everything above it is free for long chains.
//
// Once a value is dropped, the rest of its cascade is dropped too: every
// delivery until the next outermost one, so a loop that fans out ends after
// one pass down instead of serving each level's other paths. Handlers still
// return normally; only their sends do nothing.
//
// A drop prints one line per run of drops; a run ends with an outermost
// delivery that drops nothing, seen when the next one starts. A delivery
// is surely outermost when it starts at or above the highest stack address
// any delivery on the thread started at, as every delivery it could be
// nested in started higher. So the usual delivery only checks that its
// stack address lies in [lowest, lowest + span); the edges, and every
// delivery while a cascade is being dropped, take the slow path.

namespace vorn {

__thread NestingGuard NestingGuard::current;

namespace {

// The stack a delivery may count on, whatever the thread was given.
const size_t kStackBudget = kDeliveryStackBudget;
const size_t kMaxStackReserve = size_t(1) << 20;

// The lowest address at which this thread may still start a delivery, for
// its first delivery at `here`.
uintptr_t lowestDeliveryAddress(uintptr_t here) {
    size_t size = 0;
    void* base = nullptr;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
    }
    // Without a known stack, assume the smallest usual one above this frame.
    uintptr_t bottom = reinterpret_cast<uintptr_t>(base);
    if (base == nullptr || here < bottom) return here - (size_t(128) << 10);
    uintptr_t floor = here - bottom > kStackBudget ? here - kStackBudget : bottom;
    return floor + std::min((here - floor) / 4, kMaxStackReserve);
}

}  // namespace

// Deliveries starting below `highest` go straight through; at `highest`
// too unless a run of drops waits for an outermost delivery to end it.
// None does while a cascade is dropped.
void NestingGuard::updateSpan() {
    if (dropping || highest < lowest) {
        span = 0;
        return;
    }
    span = highest - lowest + (reported ? 0 : 1);
}

void NestingGuard::drop(const std::string& sender) {
    ++drops;
    if (dropping && reported) return;
    dropping = true;
    if (!reported) {
        reported = true;
        dropsAtOutermost = ~0ul;
        std::cerr << sender + ": values nested too deep (a loop in the flow?), value dropped\n" << std::flush;
    }
    updateSpan();
}

// An outermost delivery starts: the cascade before it has returned, and it
// ends the run of drops if that cascade dropped nothing.
void NestingGuard::startOutermost(uintptr_t here) {
    if (here > highest) highest = here;
    dropping = false;
    if (reported) {
        if (drops == dropsAtOutermost)
            reported = false;
        else
            dropsAtOutermost = drops;
    }
    updateSpan();
}

__attribute__((noinline)) bool NestingGuard::admitsAtAnEdge(uintptr_t here, const std::string& sender) {
    NestingGuard& guard = current;
    if (guard.lowest == 0) {
        guard.lowest = lowestDeliveryAddress(here);
        guard.highest = here;
    }
    if (here < guard.lowest) {
        guard.drop(sender);
        return false;
    }
    if (here >= guard.highest) {
        guard.startOutermost(here);
        return true;
    }
    if (guard.dropping) {
        guard.drop(sender);
        return false;
    }
    return true;
}

}  // namespace vorn
