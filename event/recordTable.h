#ifndef ZARN_EVENT_RECORDTABLE_H
#define ZARN_EVENT_RECORDTABLE_H

#include <map>
#include <string>

#include "Tavrel.h"

// What Tavrel keeps beside its records: the layout versions that
// RecordLayout.h reads, and the properties removed from a record, which
// stay allocated while the record lives because modules may still point
// into them until they have resolved again.
// Threads: any thread; the table guards itself.
namespace recordTable {

typedef std::map<std::string, FlowProperty>::node_type RemovedProperty;

// `event`'s layout changed.
void changed(const Tavrel* event);
// Keeps `removed`, taken out of `event`, until `event` is destroyed; the
// layout changed.
void retire(const Tavrel* event, RemovedProperty removed);
// `event` is being destroyed: its removed properties are freed and its
// version is forgotten.
void eventDestroyed(const Tavrel* event);

}  // namespace recordTable

#endif
