#ifndef ZARN_MODULES_COMMON_SPAWN_CHILDSPAWN_H
#define ZARN_MODULES_COMMON_SPAWN_CHILDSPAWN_H

#include <sys/types.h>

namespace vorn {

// Starts a child process for a module, as startChild does (ChildStart.h):
// standard input and output are `input` and `output` (-1 keeps the
// module's), it starts with the signal state that the process began with,
// and it leads a process group of its own, which holds what it starts.
// Returns 0 and sets `child`, or the error number when the child could not
// be started. Any thread may call it.
int spawnChild(pid_t& child, const char* program, char* const argv[], int input, int output);

// Ends `child`, started by spawnChild, together with every process of its
// group: SIGTERM to the group, a grace of two seconds for the child to end
// and the rest of the group to go, then SIGKILL to what is left, and at
// most as long again until it has gone. Reaps the child. False, without
// waiting, when the group could not be signalled.
// Any thread, once per child, by the one owner of the child: nothing else
// may wait for it.
bool endChild(pid_t child);

}  // namespace vorn

#endif
