#include "RunEnd.h"

#include <algorithm>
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

// reached[i][j]: module j of `flow` receives, directly or through other
// modules of `flow`, what module i sends.
std::vector<std::vector<bool> > reachability(const std::vector<Corvane*>& flow) {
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
    std::vector<std::vector<bool> > reached(count, std::vector<bool>(count, false));
    for (size_t from = 0; from < count; ++from) {
        std::vector<size_t> next(receivers[from]);
        while (!next.empty()) {
            const size_t at = next.back();
            next.pop_back();
            if (reached[from][at]) continue;
            reached[from][at] = true;
            next.insert(next.end(), receivers[at].begin(), receivers[at].end());
        }
    }
    return reached;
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
    // Indexes into `flow` of the modules whose work is still to finish.
    std::vector<size_t> left;
    for (size_t i = 0; i < flow.size(); ++i)
        if (hasWork(flow[i])) left.push_back(i);
    if (left.empty()) return;
    const std::vector<std::vector<bool> > reached = reachability(flow);
    // A feeder that the module feeds in turn shares a cycle with it and does
    // not hold it back; some module is always free, as a cycle's first one.
    const auto free = [&](size_t module) {
        return std::none_of(left.begin(), left.end(), [&](size_t feeder) {
            return feeder != module && reached[feeder][module] && !reached[module][feeder];
        });
    };
    while (!left.empty()) {
        const auto next = std::find_if(left.begin(), left.end(), free);
        const size_t module = *next;
        left.erase(next);
        finishRunEndWork(flow[module]);
    }
}

}  // namespace vorn
