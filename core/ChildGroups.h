#ifndef ZARN_CORE_CHILDGROUPS_H
#define ZARN_CORE_CHILDGROUPS_H

#include <sys/types.h>

#include <chrono>
#include <functional>

// The process groups that the framework's children lead, one per child,
// holding whatever the child starts: a record kept once for the whole
// process, so that the signals meant for the whole job reach them as they
// reach the process (the terminal's stop and continue, a quit, the end of
// the process), though the terminal's job signals no longer do. A group is
// in the record from its child's start until the child's owner reaps it; a
// group whose child was reaped without a word is dropped when next looked
// at (a child that is not reaped keeps its id, and with it its group's,
// from being reused). Any thread may call these.
namespace vorn {

// How long a signalled child and what it started may take to end before
// they are killed.
constexpr std::chrono::milliseconds kChildGrace{2000};

// Runs `start`, which starts a child leading a group of its own and returns
// its process id (-1 when none started), and records that group. The record
// is held throughout, so a signal to the groups either comes before the
// child exists or reaches it. Blocks for good once the process is ending
// (endEveryChildGroup).
pid_t startRecordedChild(const std::function<pid_t()>& start);
// Drops `leader`'s group from the record; its owner calls this before it
// reaps `leader`.
void forgetChildGroup(pid_t leader);

// Sends `sig` to every recorded group.
void signalChildGroups(int sig);

// Ends the group that the unreaped child `leader` leads: `sig`, then
// SIGCONT (a stopped process acts on a signal only once continued), up to
// `grace` for the leader to end and the rest of the group to go (none once
// the graces are cut), then SIGKILL and as long again until they have
// gone. Does not reap `leader`. False, without waiting, when neither the
// group nor the leader could be signalled.
bool endChildGroup(pid_t leader, int sig, std::chrono::milliseconds grace);
// Kills every recorded group now, and cuts the grace of every ending under
// way or to come to nothing: their owners still wait for them and reap.
void cutChildGraces();
// Ends every recorded group so, all at once, for a process that is about
// to end: the record stays held afterwards, so no further child starts.
void endEveryChildGroup(int sig, std::chrono::milliseconds grace);

}  // namespace vorn

#endif
