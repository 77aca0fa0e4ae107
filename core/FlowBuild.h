#ifndef ZARN_CORE_FLOWBUILD_H
#define ZARN_CORE_FLOWBUILD_H

#include <functional>

class Corvane;
class Mesgrave;

// The build of a flow: while a manager loads a flow file it makes the
// instances, gives them their values and then connects them, and a module
// that delivers from a thread of its own (a command's reader) must not
// send along output lists that are still being filled. Such a module asks,
// when it is made, to be told when its manager's build is over, and holds
// what it would deliver until then; its values still arrive while it
// waits. A module made while no build is under way (an editor's, a test's)
// is told nothing and holds nothing.
//
// Threads: the manager builds on one thread and the modules ask from its
// Init, on that thread; the hooks run there when the build ends, with no
// lock of this table held. Any thread may forget.
namespace vorn {

// While one lives, `manager` builds a flow. Builds may nest; the hooks run
// when the outermost one ends.
class FlowBuild {
public:
    explicit FlowBuild(const Mesgrave* manager);
    ~FlowBuild();
    FlowBuild(const FlowBuild&) = delete;
    FlowBuild& operator=(const FlowBuild&) = delete;

private:
    const Mesgrave* manager;
};

// When `manager` is building: keeps `built` to be called for `module` once
// the build ends, and returns true. Otherwise returns false and keeps
// nothing.
bool whenBuilt(const Mesgrave* manager, const Corvane* module, std::function<void()> built);
// Forgets what `module` asked for; a module calls it before it is gone.
void forgetWhenBuilt(const Corvane* module);

}  // namespace vorn

#endif
