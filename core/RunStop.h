#ifndef ZARN_CORE_RUNSTOP_H
#define ZARN_CORE_RUNSTOP_H

// The process-wide request to abort the run. The program that runs a flow
// raises it when a signal ends the run, not when the run is merely stopped
// (the driver's Stop, which lets the item under way finish); code that
// could wait without end on something outside the process (a child that
// never reads, a FIFO without a writer) checks it and gives up. It is never
// lowered. Any thread may call these.
namespace vorn {

void requestRunStop();
bool runStopRequested();

}  // namespace vorn

#endif
