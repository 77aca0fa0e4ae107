#include "RunEnd.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "Corvane.h"

namespace vorn {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<const Corvane*, std::function<void()> > work;
};

// Never destroyed: modules may outlive static destruction order.
Table& table() {
    static Table* registered = new Table;
    return *registered;
}

bool hasWork(const Corvane* module) {
    std::lock_guard<std::mutex> held(table().lock);
    return table().work.count(module) != 0;
}

// feeds[a][b]: module `chosen[b]` of `flow` receives, directly or through
// other modules of `flow`, what module `chosen[a]` sends. One walk along the
// connections from each chosen module, so that a long flow with few chosen
// modules costs little.
std::vector<std::vector<bool> > feeding(const std::vector<Corvane*>& flow, const std::vector<size_t>& chosen) {
    const size_t count = flow.size();
    std::unordered_map<const Corvane*, size_t> indexOf;
    for (size_t i = 0; i < count; ++i) indexOf.emplace(flow[i], i);
    std::vector<std::vector<size_t> > receivers(count);
    for (size_t i = 0; i < count; ++i)
        for (const Corvane::Output& output : *flow[i]->GetOutputs())
            for (const Corvane* receiver : output.receivers) {
                const auto found = indexOf.find(receiver);
                if (found != indexOf.end()) receivers[i].push_back(found->second);
            }
    std::vector<std::vector<bool> > feeds(chosen.size(), std::vector<bool>(chosen.size(), false));
    for (size_t a = 0; a < chosen.size(); ++a) {
        std::vector<bool> reached(count, false);
        std::vector<size_t> next(receivers[chosen[a]]);
        while (!next.empty()) {
            const size_t at = next.back();
            next.pop_back();
            if (reached[at]) continue;
            reached[at] = true;
            next.insert(next.end(), receivers[at].begin(), receivers[at].end());
        }
        for (size_t b = 0; b < chosen.size(); ++b) feeds[a][b] = reached[chosen[b]];
    }
    return feeds;
}

}  // namespace

void addRunEndWork(const Corvane* module, std::function<void()> work) {
    std::lock_guard<std::mutex> held(table().lock);
    table().work[module] = std::move(work);
}

void dropRunEndWork(const Corvane* module) {
    std::lock_guard<std::mutex> held(table().lock);
    table().work.erase(module);
}

void finishRunEndWork(const Corvane* module) {
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> held(table().lock);
        auto found = table().work.find(module);
        if (found == table().work.end()) return;
        work = std::move(found->second);
        table().work.erase(found);
    }
    work();
}

void finishRunEndWork(const std::vector<Corvane*>& flow) {
    // Where in `flow` the modules with work are.
    std::vector<size_t> withWork;
    for (size_t i = 0; i < flow.size(); ++i)
        if (hasWork(flow[i])) withWork.push_back(i);
    if (withWork.empty()) return;
    const std::vector<std::vector<bool> > feeds = feeding(flow, withWork);
    std::vector<bool> finished(withWork.size(), false);
    // A feeder that the module feeds in turn shares a cycle with it and does
    // not hold it back; some module is always free, as a cycle's first one.
    const auto free = [&](size_t module) {
        if (finished[module]) return false;
        for (size_t feeder = 0; feeder < withWork.size(); ++feeder)
            if (!finished[feeder] && feeder != module && feeds[feeder][module] && !feeds[module][feeder])
                return false;
        return true;
    };
    for (size_t left = withWork.size(); left > 0; --left) {
        size_t next = 0;
        while (!free(next)) ++next;
        finished[next] = true;
        finishRunEndWork(flow[withWork[next]]);
    }
}

}  // namespace vorn
