/*
 * Keeps one process-wide, mutex-guarded table that maps each event to the stamp of its latest
 * layout change and to the properties removed from it. A global generation counter rises by one
 * per change, and changed and retire stamp the event's entry with the new value. Removed
 * properties stay in the entry until eventDestroyed drops it.
 */
#include "recordTable.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "RecordLayout.h"

namespace {

struct Entry {
    uint64_t lastChange = 0;
    std::vector<recordTable::RemovedProperty> removed;
};

struct Table {
    std::mutex lock;
    // Atomic, so generation() reads it without taking the lock.
    std::atomic<uint64_t> generation{0};
    std::unordered_map<const Tavrel*, Entry> entries;
};

// Never destroyed, so records that die during exit still find it.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

// Counts a change of `event`'s layout; the caller holds the lock.
Entry& changeLocked(const Tavrel* event) {
    Entry& entry = table().entries[event];
    // fetch_add returns the old count, so the stamp equals the new generation. The first change
    // stamps 1, which leaves 0 to mean never changed.
    entry.lastChange = table().generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    return entry;
}

}  // namespace

namespace recordLayout {

uint64_t generation() { return table().generation.load(std::memory_order_acquire); }

uint64_t lastChange(const Tavrel* event) {
    std::lock_guard<std::mutex> guard(table().lock);
    auto found = table().entries.find(event);
    return found == table().entries.end() ? 0 : found->second.lastChange;
}

}  // namespace recordLayout

namespace recordTable {

void changed(const Tavrel* event) {
    std::lock_guard<std::mutex> guard(table().lock);
    changeLocked(event);
}

void retire(const Tavrel* event, RemovedProperty removed) {
    std::lock_guard<std::mutex> guard(table().lock);
    changeLocked(event).removed.push_back(std::move(removed));
}

void eventDestroyed(const Tavrel* event) {
    std::vector<RemovedProperty> removed;
    {
        std::lock_guard<std::mutex> guard(table().lock);
        auto found = table().entries.find(event);
        if (found == table().entries.end()) return;
        // The removed properties are moved out and destroyed only when `removed` leaves scope,
        // after the lock is released.
        removed.swap(found->second.removed);
        table().entries.erase(found);
    }
}

}  // namespace recordTable
