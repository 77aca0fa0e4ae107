#ifndef ZARN_MODULES_COMMON_SPAWN_CHILDSPAWN_H
#define ZARN_MODULES_COMMON_SPAWN_CHILDSPAWN_H

#include <sys/types.h>

namespace vorn {

// Starts a child process that inherits nothing it does not need: its
// standard input and output are `input` and `output` (-1 keeps the
// module's; others lie above standard error), standard error stays the
// module's, and every other descriptor is closed. It starts with the signal
// state that the process began with (StartSignals.h), whatever the
// process's threads block, ignore or handle since, and it leads a process
// group of its own, which holds what it starts and is in the process's
// record of child groups (ChildGroups.h) until endChild, or until the
// caller reaps the child itself. The program is started as execvp does:
// looked up on the command path unless it holds a '/', and an executable
// file that the system cannot start itself (no "#!" line) is run by
// /bin/sh with the arguments after the program name. `argv` ends with a
// null entry. Returns 0 and sets `child`, or the error number when
// the child could not be started (its program not found included). Any
// thread may call it.
int spawnChild(pid_t& child, const char* program, char* const argv[], int input, int output);

// Ends `child`, started by spawnChild, together with every process of its
// group: SIGTERM and then SIGCONT to the group (so that a stopped command
// runs its trap), a grace of two seconds (none once the graces are cut,
// ChildGroups.h) for the child to end and the rest of the group to go,
// then SIGKILL to what is left, and at most as long again until it has
// gone. Takes the group out of the record and reaps the child. False,
// without waiting, when the group could not be signalled. Any thread, once
// per child, by the one owner of the child: nothing else may wait for it.
bool endChild(pid_t child);

}  // namespace vorn

#endif
