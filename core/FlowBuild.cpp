#include "FlowBuild.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

namespace {

struct Waiting {
    const Mesgrave* manager;
    const Corvane* module;
    std::function<void()> built;
};

struct Table {
    std::mutex lock;
    // How deep each building manager's builds nest.
    std::map<const Mesgrave*, int> building;
    std::vector<Waiting> waiting;
};

// Never destroyed: modules may outlive static destruction order.
Table& table() {
    static Table* builds = new Table;
    return *builds;
}

// Takes the hooks that wait for `manager`'s build out of the table.
std::vector<std::function<void()> > takeHooks(Table& t, const Mesgrave* manager) {
    std::vector<std::function<void()> > hooks;
    for (size_t i = 0; i < t.waiting.size();) {
        if (t.waiting[i].manager != manager) {
            ++i;
            continue;
        }
        hooks.push_back(std::move(t.waiting[i].built));
        t.waiting.erase(t.waiting.begin() + static_cast<long>(i));
    }
    return hooks;
}

}  // namespace

FlowBuild::FlowBuild(const Mesgrave* manager) : manager(manager) {
    std::lock_guard<std::mutex> held(table().lock);
    ++table().building[manager];
}

FlowBuild::~FlowBuild() {
    std::vector<std::function<void()> > hooks;
    {
        std::lock_guard<std::mutex> held(table().lock);
        auto depth = table().building.find(manager);
        if (--depth->second > 0) return;
        table().building.erase(depth);
        hooks = takeHooks(table(), manager);
    }
    for (std::function<void()>& built : hooks) built();
}

bool whenBuilt(const Mesgrave* manager, const Corvane* module, std::function<void()> built) {
    std::lock_guard<std::mutex> held(table().lock);
    if (manager == nullptr || table().building.count(manager) == 0) return false;
    table().waiting.push_back(Waiting{manager, module, std::move(built)});
    return true;
}

void forgetWhenBuilt(const Corvane* module) {
    std::lock_guard<std::mutex> held(table().lock);
    auto& waiting = table().waiting;
    for (size_t i = 0; i < waiting.size();)
        if (waiting[i].module == module)
            waiting.erase(waiting.begin() + static_cast<long>(i));
        else
            ++i;
}

}  // namespace vorn
