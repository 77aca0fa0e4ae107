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
// delivery until the outermost one returns, so a loop that fans out ends
// after one pass down instead of serving each level's other paths. Handlers still
// return normally; only their sends do nothing.
//
// A drop prints one line per run of drops; a run ends with an outermost
// delivery that drops nothing, seen when the next one starts.
//
// A delivery is outermost when no other runs on the thread, wherever on the
// stack it starts: the outermost delivery marks where it started and clears
// the mark when it returns, and every delivery started while the mark is
// set lies below it. So the usual nested delivery only checks that its
// stack address lies in [lowest, mark], and the usual outermost one that
// no mark is set; the edges, every outermost delivery while a run of drops
// is open and every delivery while a cascade is being dropped take the
// slow path.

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

// A drop within a running delivery drops the rest of its cascade until the
// outermost delivery returns; an outermost delivery dropped at once has no
// cascade.
void NestingGuard::drop(const std::string& sender, bool inCascade) {
    ++drops;
    if (inCascade) {
        dropping = true;
        nestedSpan = 0;
    }
    if (reported) return;
    reported = true;
    idleSpan = 0;
    dropsAtOutermost = ~0ul;
    std::cerr << sender + ": values nested too deep (a loop in the flow?), value dropped\n" << std::flush;
}

// An outermost delivery starts at `offset` above lowest: it ends the run of
// drops if the outermost delivery before it dropped nothing.
NestingGuard::Entry NestingGuard::startOutermost(uintptr_t offset) {
    if (reported) {
        if (drops == dropsAtOutermost) {
            reported = false;
            idleSpan = 0 - lowest;
        } else {
            dropsAtOutermost = drops;
        }
    }
    nestedSpan = offset + 1;
    return kOutermost;
}

__attribute__((noinline)) NestingGuard::Entry NestingGuard::enterAtAnEdge(uintptr_t here, const std::string& sender) {
    NestingGuard& guard = current;
    if (guard.lowest == 0) {
        guard.lowest = lowestDeliveryAddress(here);
        guard.idleSpan = 0 - guard.lowest;
    }
    const bool idle = guard.nestedSpan == 0 && !guard.dropping;
    if (here < guard.lowest) {
        guard.drop(sender, !idle);
        return kDropped;
    }
    if (guard.dropping) {
        guard.drop(sender, true);
        return kDropped;
    }
    // Outermost: no delivery runs, or this one starts at or above the mark,
    // where the delivery that set it cannot be running any more (only a jump
    // past its return, as longjmp makes, leaves the mark behind).
    return guard.startOutermost(here - guard.lowest);
}

}  // namespace vorn
