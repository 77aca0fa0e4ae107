#ifndef ZARN_CORE_STARTSIGNALS_H
#define ZARN_CORE_STARTSIGNALS_H

#include <signal.h>

// The signal state that the process began with, taken while Corvane.zlk
// loads, so before the main function of a program that links it: which
// signals were ignored, and the signal mask. Children started by the
// framework get it back, so that what the user set (SIGHUP ignored under
// nohup) holds for them and what the program changed for itself does not.
// Part of the ChildStart piece (ChildStart.h); Tavrel.so's copy, taken when
// it loads, serves only where Corvane.zlk is not loaded.
// Read-only once loaded: any thread may call these, and so may a child
// between fork and exec.
namespace vorn {

// Whether `sig` was ignored when the process began.
bool ignoredAtStart(int sig);
// The signal mask that the process began with.
const sigset_t& maskAtStart();

}  // namespace vorn

#endif
