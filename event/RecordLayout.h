#ifndef ZARN_EVENT_RECORDLAYOUT_H
#define ZARN_EVENT_RECORDLAYOUT_H

#include <cstdint>

class Tavrel;

// The layout versions of event records, kept beside the records so that
// Tavrel keeps its plain layout. A record's layout changes when one of its
// properties is removed or replaced in place (another type, storage or
// formula); a module that keeps pointers into a record compares the
// record's version with the generation at which it resolved and resolves
// again when the record changed since. Versions are generations: one
// counter, shared by all records, counts every change.
// Threads: any thread; the table guards itself.
namespace recordLayout {

// The number of layout changes of all records so far; a module that saw
// this number before knows that no record changed since.
uint64_t generation();
// The generation of the last layout change of `event`; 0 if it never changed.
uint64_t lastChange(const Tavrel* event);

}  // namespace recordLayout

#endif
