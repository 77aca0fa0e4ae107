#ifndef ZARN_CORE_ABORTABLEWAIT_H
#define ZARN_CORE_ABORTABLEWAIT_H

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>

#include "Descriptor.h"

// Waits on the world outside the process (a descriptor, a child, a time)
// that end when the run is aborted (RunStop.h). Each blocks in one poll
// that also watches the abort's wake descriptor, so an abort ends it at
// once, without slices. Once the run is aborted every wait returns
// `aborted` at once, even where it is ready too: a caller that loops
// starts no new work after it. A Stop is not an abort: these waits go on
// through it.
//
// Threads: any thread may call these, any number of them at once.
namespace vorn {

using WaitClock = std::chrono::steady_clock;
// A deadline that never comes.
constexpr WaitClock::time_point kNoDeadline = WaitClock::time_point::max();

enum class WaitEnd { ready, timedOut, aborted };

// Waits until `fd` reports one of `events` (POLLIN, POLLOUT; a hang-up or
// an error counts as ready, and the caller's read or write then tells
// which), until `deadline`, or until the run is aborted. `seen`, when
// given, gets what was reported for `fd`. A negative `fd` waits for the
// deadline or the abort only.
WaitEnd waitForDescriptor(int fd, short events, WaitClock::time_point deadline = kNoDeadline,
                          short* seen = nullptr);

// Waits on several descriptors at once: until one of `watched` (descriptors
// and events as poll takes them; entries with a negative descriptor are
// skipped) reports, until `deadline`, or until the run is aborted. On ready
// the `revents` of every entry tell what was reported, as
// waitForDescriptor's `seen` does.
WaitEnd waitForDescriptors(pollfd* watched, size_t count, WaitClock::time_point deadline = kNoDeadline);

// Sleeps until `deadline` or the abort: timedOut or aborted.
WaitEnd sleepUntil(WaitClock::time_point deadline);

// Waits until `child`, a child of this process that nothing else waits
// for, has ended, and reaps it: ready, with its wait status in `status`
// (-1 when it cannot be waited for). aborted leaves it running and not
// reaped, for its owner to end.
WaitEnd waitForChild(pid_t child, int& status);

// Waits until `child`, a child of this process, has ended (or cannot be
// waited for), until `deadline`, or until the run is aborted; leaves it
// unreaped for the one who owns it and reaps it.
WaitEnd waitForChildEnd(pid_t child, WaitClock::time_point deadline = kNoDeadline);

enum class WriteEnd { written, failed, aborted };

// Writes `size` bytes to `fd` (a pipe, FIFO or socket whose reader may stop
// reading, blocking or not): waits for room before each piece of at most
// PIPE_BUF bytes, which a pipe then takes without blocking. failed, with
// errno set, on a write error; aborted when the run is aborted before all
// is written (part of the data may have gone).
WriteEnd writeAll(int fd, const char* data, size_t size);

// A descriptor that one thread rings to end other threads' waits on it
// (waitForDescriptor with POLLIN): once rung it stays ready. It lies above
// standard error and closes on exec.
//
// Threads: ring may be called from any thread, and from a signal handler;
// the holder owns the rest.
class Bell {
public:
    Bell();
    // False when the system gave no descriptor: then ring does nothing.
    bool valid() const noexcept { return static_cast<bool>(fd_); }
    // What to wait on; -1 when not valid.
    int descriptor() const noexcept { return fd_.get(); }
    // Makes the descriptor ready for good. Async-signal-safe.
    void ring() const noexcept;

private:
    Descriptor fd_;
};

}  // namespace vorn

#endif
