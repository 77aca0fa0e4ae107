#ifndef ZARN_CORE_NESTINGGUARD_H
#define ZARN_CORE_NESTINGGUARD_H

#include <cstdint>
#include <string>

namespace vorn {

// The nesting guard: deliveries nest on the sending thread, so a loop in a
// flow would nest until the stack ends. A delivery that finds less than a
// reserve of stack left drops its value instead, and once a value is
// dropped the rest of its cascade is dropped too; a run of drops gets one
// line on standard error. Every delivery asks the guard first.
//
// Threads: each thread has a guard of its own, in thread-local storage; a
// call works on the calling thread's guard only and takes no lock. The
// guard lies outside the module records, whose layout plug-ins rely on.
class __attribute__((visibility("hidden"))) NestingGuard {
public:
    // Whether a delivery that `sender` starts at stack address `here` (the
    // stack pointer, see stackAddress) may go on; false when its value is to
    // be dropped. Inline: the usual delivery needs one compare of `here`.
    static bool admits(uintptr_t here, const std::string& sender) {
        if (__builtin_expect(here - current.lowest >= current.span, 0)) return admitsAtAnEdge(here, sender);
        return true;
    }

private:
    // The thread's first delivery, an outermost one, or one too deep or
    // within a dropped cascade.
    static bool admitsAtAnEdge(uintptr_t here, const std::string& sender);
    void updateSpan();
    void drop(const std::string& sender);
    void startOutermost(uintptr_t here);

    uintptr_t lowest;   // 0 until the thread's first delivery looks its stack up
    uintptr_t span;     // set by updateSpan
    uintptr_t highest;  // the highest stack address a delivery started at
    unsigned long drops;
    unsigned long dropsAtOutermost;  // when the last outermost delivery started; all ones after a report
    bool reported;                   // the current run of drops has its line
    bool dropping;                   // a value was dropped; its cascade has not returned yet

    // The calling thread's guard, all zero before its first delivery. Static
    // TLS: the usual delivery reads it at a fixed offset, with no call.
    static __thread NestingGuard current __attribute__((tls_model("initial-exec")));
};

}  // namespace vorn

#endif
