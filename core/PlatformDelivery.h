#ifndef ZARN_CORE_PLATFORMDELIVERY_H
#define ZARN_CORE_PLATFORMDELIVERY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Corvane.h"

// The two pieces of delivery written against the platform rather than the
// language: calling a handler through its member-function pointer, and
// reading where the stack is for the nesting guard. Each has a portable
// form, which every other compiler and machine builds.
//
// ABI assumed: x86-64. The handler call decodes the pointer as the Itanium
// C++ ABI lays it out there (two words: the function's address, or 1 + its
// offset in the vtable for a virtual function; then the adjustment of
// `this`), and only under GCC, whose layout of the plain call it improves
// on. The stack read takes %rsp.
//
// How the portable forms are tested: tests/core/PlatformDeliveryTest.cpp
// compares both forms in every build (handlers plain, virtual, overridden
// and reached through a second base; stack reads in nested frames).
// Building with -DZARN_PORTABLE_DELIVERY makes the core use the portable
// forms only, so the whole suite can run on them.
//
// Threads: functions of their arguments and the calling thread's stack;
// any thread.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ZARN_PORTABLE_DELIVERY)
#define ZARN_DECODED_HANDLER_CALL 1
#endif
#if defined(__x86_64__) && !defined(ZARN_PORTABLE_DELIVERY)
#define ZARN_STACK_REGISTER_READ 1
#endif

namespace vorn {

// Calls `method` on `target` with `value`, as (target->*method)(value)
// does. GCC lays that plain form out with a taken branch on the usual,
// non-virtual path; the decoded form lets that path run straight through.
__attribute__((always_inline)) inline void callHandler(Corvane* target, Corvane::Handler method, void* value) {
#ifdef ZARN_DECODED_HANDLER_CALL
    struct Decoded {
        uintptr_t function;
        ptrdiff_t adjustment;
    };
    static_assert(sizeof(Decoded) == sizeof(Corvane::Handler), "member function pointers of the Itanium C++ ABI");
    Decoded decoded;
    std::memcpy(&decoded, &method, sizeof decoded);
    char* self = reinterpret_cast<char*>(target) + decoded.adjustment;
    uintptr_t function = decoded.function;
    if (__builtin_expect(function & 1, 0))
        std::memcpy(&function, *reinterpret_cast<char**>(self) + function - 1, sizeof function);
    reinterpret_cast<void (*)(char*, void*)>(function)(self, value);
#else
    (target->*method)(value);
#endif
}

// Where the caller's stack is, without making it keep a frame pointer (as
// __builtin_frame_address would) or a stack slot (as a local's address
// would, which is the portable form).
__attribute__((always_inline)) inline uintptr_t stackAddress() {
#ifdef ZARN_STACK_REGISTER_READ
    uintptr_t here;
    asm("mov %%rsp, %0" : "=r"(here));
    return here;
#else
    char here;
    return reinterpret_cast<uintptr_t>(&here);
#endif
}

}  // namespace vorn

#endif
