#ifndef ZARN_MODULES_COMMON_SELECTABLE_RECORDGATE_H
#define ZARN_MODULES_COMMON_SELECTABLE_RECORDGATE_H

#include <type_traits>

#include "Corvane.h"
#include "RecordInput.h"
#include "RecordLayout.h"
#include "Tavrel.h"

// The gate of a module's event-record input. It lets records only through
// (RecordInput) and decides when the module resolves its properties again:
// when the module's pending flag is set (a changed connection or
// selection), on every announcement, whenever another record object
// arrives, since pointers into a record are valid for that record only, and
// when the record's layout changed since (a module that fills a record of
// another producer may retype or remove its properties).
// An announcement then fills nothing, unless the module handles
// announcements like data.
//
// Threads: the module's (the flow thread).
class RecordGate {
public:
    enum Announcements { kAnnouncementsFillNothing, kAnnouncementsAreData };
    // What a value on the input comes to: nothing (no record), an
    // announcement that fills nothing, or a record to fill from.
    enum Step { kNothing, kAnnouncement, kData };

    // `pending` (usually the module's connectionChanged) asks for a new
    // resolution while set and is cleared by it; null: no flag asks.
    explicit RecordGate(bool* pending, Announcements announcements = kAnnouncementsFillNothing)
        : pending(pending),
          announcements(announcements),
          resolvedRecord(nullptr),
          resolvedAt(0),
          checkedAt(0) {}

    // Takes `value` as a record, calls resolve(record[, adopt]) when it must
    // be resolved, and says what is left to do. `adopt` is true when the flag
    // or an announcement asked (not only a new record object): the time to
    // take binnings, labels and titles. The pending flag is cleared before
    // resolve runs, so resolve may raise it again (a property it did not
    // find): the flag then stays raised, and the next record is resolved
    // again whatever it is.
    template <class Resolve> Step pass(Corvane& module, void* value, Resolve resolve) {
        Tavrel* record = input.accept(module, value);
        return record != nullptr ? pass(*record, resolve) : kNothing;
    }

    // The same for a record that the module took with accept().
    template <class Resolve> Step pass(Tavrel& record, Resolve resolve) {
        bool adopt = (pending != nullptr && *pending) || record.announce;
        if (adopt || &record != resolvedRecord || layoutChanged(record)) {
            if (pending != nullptr) *pending = false;
            resolvedRecord = &record;
            resolvedAt = checkedAt = recordLayout::generation();
            if constexpr (std::is_invocable<Resolve, Tavrel&, bool>::value)
                resolve(record, adopt);
            else
                resolve(record);
        }
        if (record.announce && announcements == kAnnouncementsFillNothing) return kAnnouncement;
        return kData;
    }

    // The record delivered to the module's current input, or null (see RecordInput).
    Tavrel* accept(Corvane& module, void* value) { return input.accept(module, value); }

    // The next record is resolved whatever it is (a new selection that the
    // pending flag does not announce).
    void forget() { resolvedRecord = nullptr; }

private:
    // Whether `record` changed its layout since it was resolved; looks the
    // record up only when some record changed since the last look.
    bool layoutChanged(const Tavrel& record) {
        uint64_t now = recordLayout::generation();
        if (now == checkedAt) return false;
        checkedAt = now;
        return recordLayout::lastChange(&record) > resolvedAt;
    }

    RecordInput input;
    bool* pending;
    Announcements announcements;
    Tavrel* resolvedRecord;
    // The generation at which the record was resolved, and the one at which
    // the gate last looked for a change.
    uint64_t resolvedAt;
    uint64_t checkedAt;
};

#endif
