/*
 * `spawnChild` hands off to `startChild`. `endChild` signals the group, removes it from the
 * record, then reaps.
 */
#include "ChildSpawn.h"

#include "ChildGroups.h"
#include "ChildStart.h"

#include <signal.h>

namespace vorn {

int spawnChild(pid_t& child, const char* program, char* const argv[], int input, int output) {
    return startChild(child, program, argv, input, output);
}

bool endChild(pid_t child) {
    bool ended = endChildGroup(child, SIGTERM, kChildGrace);
    forgetChildGroup(child);
    // The group leaves the record either way, but the child is reaped only once the group ended.
    if (ended) reapChild(child);
    return ended;
}

}  // namespace vorn
