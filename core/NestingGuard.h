#ifndef ZARN_CORE_NESTINGGUARD_H
#define ZARN_CORE_NESTINGGUARD_H

#include <cstdint>
#include <string>

namespace vorn {

// The nesting guard: deliveries nest on the sending thread, so a loop in a
// flow would nest until the stack ends. A delivery that finds less than a
// reserve of stack left drops its value instead, and once a value is
// dropped the rest of its cascade is dropped too; a run of drops gets one
// line on standard error. Every delivery enters the guard first, through a
// Delivery that lives as long as the delivery.
//
// Threads: each thread has a guard of its own, in thread-local storage; a
// call works on the calling thread's guard only and takes no lock. The
// guard lies outside the module records, whose layout plug-ins rely on.
class __attribute__((visibility("hidden"))) NestingGuard {
public:
    enum Entry { kDropped, kNested, kOutermost };

    // One delivery that `sender` starts at stack address `here` (the stack
    // pointer, see stackAddress), from entering the guard to its return.
    // Inline: the usual delivery needs one or two compares, and the
    // outermost one a store on each side.
    class Delivery {
    public:
        Delivery(uintptr_t here, const std::string& sender) : entry(enter(here, sender)) {}
        ~Delivery() {
            if (entry == kOutermost) leaveOutermost();
        }
        // Whether the value may be delivered; false when it is dropped.
        bool admitted() const { return entry != kDropped; }

    private:
        const Entry entry;
    };

private:
    // A delivery below the running outermost one and within the stack, or
    // an outermost one while no run of drops is open, passes with a compare
    // or two; everything else takes the edge.
    static Entry enter(uintptr_t here, const std::string& sender) {
        NestingGuard& guard = current;
        const uintptr_t offset = here - guard.lowest;
        if (__builtin_expect(offset < guard.nestedSpan, 1)) return kNested;
        if (__builtin_expect(guard.nestedSpan == 0 && offset < guard.idleSpan, 1)) {
            guard.nestedSpan = offset + 1;
            return kOutermost;
        }
        return enterAtAnEdge(here, sender);
    }

    // The outermost delivery has returned, and with it any cascade it dropped.
    static void leaveOutermost() {
        current.nestedSpan = 0;
        current.dropping = false;
    }

    // The thread's first delivery, an outermost one during a run of drops,
    // or one too deep or within a dropped cascade.
    static Entry enterAtAnEdge(uintptr_t here, const std::string& sender);
    Entry startOutermost(uintptr_t offset);
    void drop(const std::string& sender, bool inCascade);

    uintptr_t lowest;      // 0 until the thread's first delivery looks its stack up
    uintptr_t nestedSpan;  // 1 + the running outermost delivery's offset from lowest; 0 when none runs or dropping
    uintptr_t idleSpan;    // an outermost delivery passes at offsets below it; 0 while a run of drops is open
    unsigned long drops;
    unsigned long dropsAtOutermost;  // when the last outermost delivery started; all ones after a report
    bool reported;                   // the current run of drops has its line
    bool dropping;                   // a value was dropped; its outermost delivery has not returned yet

    // The calling thread's guard, all zero before its first delivery. Static
    // TLS: the usual delivery reads it at a fixed offset, with no call.
    static __thread NestingGuard current __attribute__((tls_model("initial-exec")));
};

}  // namespace vorn

#endif
