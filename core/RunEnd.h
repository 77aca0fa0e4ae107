#ifndef ZARN_CORE_RUNEND_H
#define ZARN_CORE_RUNEND_H

#include <functional>
#include <vector>

class Corvane;

// Work that a module has in hand when a run ends: a module whose thread of
// its own still delivers (a command's reader) registers what finishes it,
// and the manager that owns the module runs it after the driver has
// stopped and before it takes the flow apart, so that what is under way
// reaches the flow while every connection still stands. The manager knows
// nothing of the work; the module decides what finishing means (after an
// abort, RunStop.h, it gives its work up instead of waiting for it).
//
// Threads: any thread may register and drop; the manager finishes on the
// thread that takes the flow apart, and the work runs there, with no lock
// of this table held.
namespace vorn {

// Keeps `work` as what finishes `module`'s run, in place of earlier work.
void addRunEndWork(const Corvane* module, std::function<void()> work);
// Forgets `module`'s work; a module calls it before it is gone.
void dropRunEndWork(const Corvane* module);
// Runs and forgets the work that `module` registered; nothing without.
// Returns once the work is done.
void finishRunEndWork(const Corvane* module);
// Finishes the work of the modules of `flow` (a manager's instances) in the
// order of the flow: a module's work runs only after that of every module
// with work that feeds it, directly or through other modules of `flow`, so
// that what the feeders deliver last still reaches it; modules that feed
// each other (a cycle) go in the order of `flow`. The order is taken from
// the output connections as they stand when this is called.
void finishRunEndWork(const std::vector<Corvane*>& flow);

}  // namespace vorn

#endif
