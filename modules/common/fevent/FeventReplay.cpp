/*
 * Drives the replay of an event file into a flow event and manages the value storage that the
 * event's properties point to. EventBinding maps each header declaration to a property of the
 * event. It either reuses a compatible property or creates storage it owns, and it moves any
 * storage it stops using to a retired list. That storage is freed only when the binding's own
 * event is gone; otherwise it goes to a list kept for the whole process. runReplay handles one
 * Start: it makes an event if none was adopted, reads a pending header through the ReplayLayout,
 * then readRecords pulls index/value pairs through the layout and sends each finished record.
 * Between Starts, adoptEvent can swap in another producer's event and rebind the header to it.
 */
#include "FeventReplay.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <mutex>
#include <set>

#include "Announce.h"
#include "FeventReader.h"
#include "FeventStorage.h"
#include "Tavrel.h"

namespace fevent {

// Storage is freed only when the binding owns its event; storage given to another producer's event
// is kept for the process.
EventBinding::~EventBinding() { forgetEvent(eventOwned_); }

void EventBinding::bind(Tavrel& event, bool eventOwned, const std::vector<Declaration>& header,
                        bool (*hasStorage)(int type)) {
    eventOwned_ = eventOwned;
    // One slot per declaration, null until bound, so a declaration without a stored value keeps a
    // null slot.
    slots_.assign(header.size(), nullptr);
    std::set<std::string> declared;
    for (size_t i = 0; i < header.size(); ++i) {
        declared.insert(header[i].name);
        // A name declared twice with one type binds twice: the second find sees the property the
        // first call made, whose value is this binding's own, so both slots get the same storage.
        slots_[i] = bindOne(event, header[i], hasStorage(header[i].type));
    }
    // Runs after every declaration is bound, so only names absent from this header are dropped.
    dropUndeclared(event, declared);
}

void* EventBinding::bindOne(Tavrel& event, const Declaration& declaration, bool stored) {
    FlowBinning binning(declaration.min, declaration.max, declaration.bins);
    Tavrel::iterator found = event.find(declaration.name);
    bool present = found != event.end();
    // A reused property keeps its value pointer, so receivers already holding it read on; only the
    // binning is set anew.
    if (present && reusable(found->second, declaration, stored)) {
        FlowProperty& property = found->second;
        property.binning = binning;
        // The property keeps storage that is not this binding's, so any storage the binding held
        // under the name is no longer used by it and is retired.
        if (property.value != ownedStorage(declaration.name)) retireOwned(declaration.name);
        return stored ? property.value : nullptr;
    }
    // The property is replaced or removed below, so storage owned under this name is retired, not
    // freed, since receivers may still point to it.
    retireOwned(declaration.name);
    if (!stored) {
        // Reached only when the name's property has another type; a same-typed property without
        // storage took the branch above and stays.
        if (present) event.erase(declaration.name);
        return nullptr;
    }
    void* storage = newStorage(declaration.type);
    // Recorded so that ownedStorage recognises this buffer on a later bind, which lets a text
    // property be reused.
    bound_[declaration.name] = Owned{declaration.type, storage};
    // In place: receivers of another producer may hold the property.
    event.replace(declaration.name, FlowProperty(static_cast<vorn_type>(declaration.type), binning, storage));
    return storage;
}

bool EventBinding::reusable(const FlowProperty& property, const Declaration& declaration, bool stored) const {
    if (property.type != declaration.type) return false;
    if (!stored) return true;
    // A text buffer of another module may be shorter than the text read.
    bool isOurs = property.value == ownedStorage(declaration.name);
    // Other types reuse any non-null value; text reuses only a buffer this binding made with
    // newStorage.
    return property.value != nullptr && (declaration.type != vorn_cstring || isOurs);
}

void* EventBinding::ownedStorage(const std::string& name) const {
    std::map<std::string, Owned>::const_iterator ours = bound_.find(name);
    // Null both for a name never bound and for one already retired.
    return ours == bound_.end() ? nullptr : ours->second.storage;
}

void EventBinding::retireOwned(const std::string& name) {
    std::map<std::string, Owned>::iterator ours = bound_.find(name);
    if (ours == bound_.end()) return;
    retired_.push_back(ours->second);
    bound_.erase(ours);
}

void EventBinding::dropUndeclared(Tavrel& event, const std::set<std::string>& declared) {
    // bound_.erase returns the next entry, so each pass advances either by erase or by increment.
    for (std::map<std::string, Owned>::iterator ours = bound_.begin(); ours != bound_.end();) {
        if (declared.count(ours->first) != 0) {
            ++ours;
            continue;
        }
        Tavrel::iterator found = event.find(ours->first);
        // The property is erased only while it still points at this storage; one that another
        // producer replaced is left alone, but the storage is retired either way.
        if (found != event.end() && found->second.value == ours->second.storage) event.erase(ours->first);
        retired_.push_back(ours->second);
        ours = bound_.erase(ours);
    }
}

void EventBinding::forgetEvent(bool eventGone) {
    // Everything still bound is retired first, so the choice below covers bound and retired
    // storage alike.
    for (const std::pair<const std::string, Owned>& entry : bound_) retired_.push_back(entry.second);
    bound_.clear();
    slots_.clear();
    // The event may outlive this binding, so the storage goes to the process list and is never
    // freed.
    if (!eventGone) return leaveToTheProcess(retired_);
    for (const Owned& owned : retired_) deleteStorage(owned.type, owned.storage);
    retired_.clear();
}

void EventBinding::leaveToTheProcess(std::vector<Owned>& storage) {
    // Readers on several threads may leave storage here.
    static std::mutex lock;
    // Allocated on the heap and never deleted, so the kept storage is not freed even when statics
    // are destroyed at exit.
    static auto* kept = new std::vector<Owned>;
    std::lock_guard<std::mutex> guard(lock);
    kept->insert(kept->end(), storage.begin(), storage.end());
    storage.clear();
}

void adoptEvent(ReplayState& state, void* value, bool (*hasStorage)(int type)) {
    // The value arrives as a stringstore pointer and is cast down to the Tavrel it is taken to be.
    Tavrel* incoming = static_cast<Tavrel*>(static_cast<stringstore*>(value));
    // An event whose announce flag is unset leaves the state unchanged and is not passed on.
    if (!incoming->announce) return;
    if (incoming != state.event) {
        // Storage given to the old event is freed only if the module owned that event; it is
        // forgotten before the event is deleted.
        if (state.event != nullptr) state.binding.forgetEvent(state.ownsEvent);
        if (state.ownsEvent) delete state.event;
        state.event = incoming;
        // The adopted event belongs to its producer, so a later adoption forgets its storage
        // without freeing it and does not delete it.
        state.ownsEvent = false;
        // A header read before the adoption still has to find its storage here.
        if (!state.headerPending) state.binding.bind(*state.event, false, state.header, hasStorage);
    }
    // The event is passed on even when it was already adopted, so each announce reaches the
    // module's output.
    state.module.SendOutput(0, static_cast<stringstore*>(state.event));
}

void announceEvent(ReplayState& state) { announcement::sendToAll(state.module, 0u, *state.event); }

void endOfFile(ReplayState& state, int records) {
    state.source.close();
    state.module.SendOutput(1, &records);
}

bool headerUsable(ReplayState& state, bool complete, const std::string& conflictName) {
    if (!complete)
        std::cerr << state.module.name << ": file ends inside the header." << std::endl;
    else if (!conflictName.empty())
        std::cerr << state.module.name << ": the header declares " << conflictName << " twice with different types."
                  << std::endl;
    else
        return true;
    // Either failure closes the file and sends zero records on the second output.
    endOfFile(state, 0);
    return false;
}

namespace {

void endInsideRecord(ReplayState& state, int records) {
    std::cerr << state.module.name << ": the file ends inside a record." << std::endl;
    endOfFile(state, records);
}

// A record that has begun is always read to its end, also after Stop or at
// the step limit. The pause follows every value. A file opened by a
// receiver meanwhile (a new name, Reset) is left to the next Start.
void readRecords(ReplayState& state, ReplayLayout& layout) {
    Source& source = state.source;
    unsigned j = 0;
    int k = 0;
    // Once j is non-zero, the loop ignores running and the step limit until the record ends; k
    // counts the records begun, and a steps value of 0 means no limit.
    while (source.good() && !state.headerPending &&
           (j != 0 || (state.module.running && (state.steps == 0 || static_cast<unsigned int>(k) < state.steps)))) {
        // Checked only at a record boundary, where the end of the file is a clean end.
        if (j == 0 && source.peek() < 0) return endOfFile(state, k);
        if (j == 0) {
            // Nothing reads the event between the values of a record, so one
            // Reset before its first value is the same as one before each.
            state.event->Reset();
            ++k;
            // k already counts this record, so the count sent for a truncated record includes it.
            if (!layout.openRecord()) return endInsideRecord(state, k);
        }
        if (j < layout.valuesPerRecord()) {
            unsigned index;
            if (!layout.readIndex(index)) return endInsideRecord(state, k);
            // An index out of sequence gets the sync report and ends the run with the file still
            // open; runReplay then stops the module.
            if (index != j) {
                writeSyncReport(std::cout, source, state.module.name, j, layout.indexText(index), state.header,
                                state.moduleClass);
                return;
            }
            ++j;
            // j advances before the value is read, so after the last value j equals
            // valuesPerRecord and the record closes in the same pass.
            if (!layout.readValue(index)) return endInsideRecord(state, k);
        }
        if (j == layout.valuesPerRecord()) {
            ReplayLayout::Close close = layout.closeRecord();
            if (close == ReplayLayout::fileEnded) return endInsideRecord(state, k);
            // A broken close sends nothing and stops reading; the file stays open.
            if (close == ReplayLayout::broken) return;
            state.module.SendOutput(0, static_cast<stringstore*>(state.event));
            j = 0;
            layout.skipAfterRecord();
        }
        // After a sent record, an end is clean; inside a record, it is a truncation. Example: with
        // three values per record and a file that ends after the second value, j is 2, so
        // endInsideRecord runs.
        if (source.peek() < 0) return j == 0 ? endOfFile(state, k) : endInsideRecord(state, k);
        sleepMicroseconds(pauseMicroseconds(state.interval));
    }
}

}  // namespace

void runReplay(ReplayState& state, ReplayLayout& layout, std::ostream& notOpen) {
    if (!state.source.isOpen()) {
        notOpen << state.module.name << ": File not open." << std::endl;
        return;
    }
    std::cout << state.module.name << " running." << std::endl;
    state.module.running = true;
    // An adopted event is used as it is; otherwise the module makes and owns its own.
    if (state.event == nullptr) {
        state.event = new Tavrel;
        state.ownsEvent = true;
    }
    state.event->Reset();
    if (state.headerPending) {
        // Cleared before readHeader, because the record loop does not run while a header is
        // pending.
        state.headerPending = false;
        if (layout.readHeader()) readRecords(state, layout);
    } else {
        readRecords(state, layout);
    }
    // Stop follows every outcome, including a bad header and a sync report.
    state.module.Stop();
}

void writeSyncReport(std::ostream& out, Source& in, const std::string& instance, unsigned expected,
                     const std::string& indexText, const std::vector<Declaration>& header, const char* module) {
    out << instance << ": Something's broken. ((pnum = " << expected << ") != (tag = " << indexText << "))"
        << std::endl;
    // Each name is printed only when its index lies inside the header.
    if (expected < header.size()) out << "Property name: " << header[expected].name << std::endl;
    if (expected > 0 && expected - 1 < header.size())
        out << "Previous property: " << header[expected - 1].name << std::endl;
    const uint64_t kBefore = 20;
    uint64_t at = in.position();
    // Seeks 20 bytes back, or to the start when fewer precede. Example: at position 100, reading
    // starts at 80, and buffer byte 19 is byte 99, the last one before the position, printed at
    // offset 0.
    in.seek(at > kBefore ? at - kBefore : 0);
    out << "Surrounding bytes:" << std::endl << "pos\tvalue" << std::endl;
    unsigned char bytes[24];
    size_t got = in.readSome(bytes, sizeof bytes);
    for (size_t m = 0; m < got; ++m) {
        bool marked = m == kBefore - 1;
        if (marked) out << "\033[1m\033[5m\033[41m\033[37m";
        out << static_cast<int>(m) - 19 << '\t' << static_cast<int>(bytes[m]) << " = ->" << static_cast<char>(bytes[m])
            << "<-";
        if (marked) out << "\033[0m";
        out << std::endl;
    }
    out << "This sometimes happens. For some reason you can fix it by deleting and newly putting in the " << module
        << " module." << std::endl;
}

long pauseMicroseconds(float interval) {
    // The negated test also catches NaN, which compares false with everything.
    if (!(interval > 0)) return 0;
    // Example: 0.25 gives 250000; 5000 is capped to 3600 and gives 3600000000.
    double seconds = std::min<double>(interval, kMaxPauseSeconds);
    return static_cast<long>(seconds * 1000000);
}

void sleepMicroseconds(long microseconds) {
    if (microseconds <= 0) return;
    struct timespec left;
    // Example: 1500000 splits into 1 second and 500000000 nanoseconds.
    left.tv_sec = microseconds / 1000000;
    left.tv_nsec = (microseconds % 1000000) * 1000;
    // nanosleep writes the time still left into left, so a sleep cut short by a signal resumes for
    // the rest; any other error ends it.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace fevent
