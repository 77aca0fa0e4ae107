#ifndef ZARN_CORE_CHILDSTART_H
#define ZARN_CORE_CHILDSTART_H

#include <sys/types.h>

// The one start of a child process, for modules (through ChildSpawn.h) and
// for Tavrel.so's formula splitter alike. A static piece: linked whole into
// Corvane.zlk and, for its own use, into Tavrel.so; where both are loaded,
// the names bind to Corvane.zlk's, which the program loaded first, so the
// child gets the signal state taken before the program's main function.
namespace vorn {

// Starts a child process that inherits nothing it does not need: its
// standard input and output are `input` and `output` (-1 keeps the
// caller's; others lie above standard error), standard error stays the
// caller's, and every other descriptor is closed. It starts with the signal
// state that the process began with (StartSignals.h), whatever the
// process's threads block, ignore or handle since, and it leads a process
// group of its own, which holds what it starts and is in the process's
// record of child groups (ChildGroups.h) until the child is reaped. The program is started as
// execvp does: looked up on the command path unless it holds a '/', and an
// executable file that the system cannot start itself (no "#!" line) is
// run by /bin/sh with the arguments after the program name. `argv` ends
// with a null entry. Returns 0 and sets `child`, or the error number when
// the child could not be started (its program not found included). Any
// thread may call it; the caller owns the child and reaps it.
int startChild(pid_t& child, const char* program, char* const argv[], int input, int output);

// Takes `child`'s group out of the record of child groups, then waits for
// `child` to end and reaps it, through interruptions by signals. Returns
// its wait status, -1 when it cannot be waited for. Only its owner may call
// it.
int reapChild(pid_t child);

}  // namespace vorn

#endif
