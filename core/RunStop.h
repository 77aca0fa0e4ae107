#ifndef ZARN_CORE_RUNSTOP_H
#define ZARN_CORE_RUNSTOP_H

// The process-wide request to abort the run. The program that runs a flow
// raises it when a signal ends the run, not when the run is merely stopped
// (the driver's Stop, which lets the item under way finish); code that
// could wait without end on something outside the process (a child that
// never reads, a FIFO without a writer) waits through AbortableWait.h,
// whose waits end at the request. It is never lowered.
//
// Threads: any thread may call these, and so may a signal handler.
namespace vorn {

// Raises the request and wakes every wait on runStopDescriptor. From then
// on a standard output or error that is a pipe no longer waits for its
// reader: what it cannot take at once is dropped, so that the lines of the
// teardown cannot hold the process. Async-signal-safe; a second call
// changes nothing.
void requestRunStop();
bool runStopRequested();
// Readable (POLLIN) once the request is raised, and for good; -1 when the
// system gave no descriptor when Corvane.zlk was loaded.
int runStopDescriptor();

}  // namespace vorn

#endif
