#include "RunEnd.h"

#include <mutex>
#include <unordered_map>
#include <utility>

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

}  // namespace vorn
