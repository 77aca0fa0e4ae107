#include "AbortableWait.h"

#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "ChildStart.h"
#include "RunStop.h"

namespace vorn {

namespace {

// Without a wake descriptor (the system gave none at load) the request is
// looked at this often.
constexpr std::chrono::milliseconds kSliceWithoutWake(20);
// Where a child cannot be watched through a descriptor, the longest pause
// between two looks (the pauses grow from 1 ms).
constexpr std::chrono::milliseconds kLongestChildPause(20);
// How many descriptors a wait watches without allocating.
constexpr size_t kFewWatched = 4;

// The poll timeout that reaches `deadline`: -1 for none, rounded up so that
// a wait never wakes just before its deadline and polls again at once.
int millisecondsUntil(WaitClock::time_point deadline) {
    if (deadline == kNoDeadline) return -1;
    const WaitClock::duration left = deadline - WaitClock::now();
    if (left <= WaitClock::duration::zero()) return 0;
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(millis)>(millis, INT_MAX));
}

// A descriptor that reports the end of `child`; empty where the system
// offers none.
Descriptor childExitDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
    return Descriptor(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
#else
    (void)child;
    return Descriptor();
#endif
}

// Whether `child` has ended, or cannot be waited for; it is left unreaped.
bool hasEnded(pid_t child) {
    siginfo_t info = {};
    int result;
    while ((result = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    return result < 0 || info.si_pid != 0;
}

}  // namespace

WaitEnd waitForChildEnd(pid_t child, WaitClock::time_point deadline) {
    const Descriptor exit = childExitDescriptor(child);
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (runStopRequested()) return WaitEnd::aborted;
        if (hasEnded(child)) return WaitEnd::ready;
        const WaitEnd end = exit ? waitForDescriptor(exit.get(), POLLIN, deadline)
                                 : sleepUntil(std::min(deadline, WaitClock::now() + pause));
        if (end == WaitEnd::aborted) return end;
        if (deadline != kNoDeadline && WaitClock::now() >= deadline && !hasEnded(child)) return WaitEnd::timedOut;
        pause = std::min(pause * 2, kLongestChildPause);
    }
}

WaitEnd waitForChild(pid_t child, int& status) {
    const WaitEnd end = waitForChildEnd(child);
    if (end == WaitEnd::ready) status = reapChild(child);
    return end;
}

WaitEnd waitForDescriptors(pollfd* watched, size_t count, WaitClock::time_point deadline) {
    // The caller's entries and, last, the abort's wake descriptor; on the
    // stack for the few that callers watch, so a wait per write costs no
    // allocation.
    pollfd few[kFewWatched + 1];
    std::vector<pollfd> many(count <= kFewWatched ? 0 : count + 1);
    pollfd* all = count <= kFewWatched ? few : many.data();
    std::copy(watched, watched + count, all);
    const int wake = runStopDescriptor();
    all[count] = {wake, POLLIN, 0};
    for (;;) {
        if (runStopRequested()) return WaitEnd::aborted;
        int timeout = millisecondsUntil(deadline);
        if (wake < 0 && (timeout < 0 || timeout > kSliceWithoutWake.count()))
            timeout = static_cast<int>(kSliceWithoutWake.count());
        const int ready = poll(all, count + 1, timeout);
        const int error = errno;
        if (runStopRequested()) return WaitEnd::aborted;
        bool reported = false;
        for (size_t i = 0; i < count; ++i) {
            // On a failed poll the caller's own read or write reports what
            // is wrong.
            if (ready < 0) all[i].revents = error != EINTR && all[i].fd >= 0 ? POLLERR : 0;
            watched[i].revents = all[i].revents;
            reported = reported || all[i].revents != 0;
        }
        if (reported) return WaitEnd::ready;
        if (deadline != kNoDeadline && WaitClock::now() >= deadline) return WaitEnd::timedOut;
    }
}

WaitEnd waitForDescriptor(int fd, short events, WaitClock::time_point deadline, short* seen) {
    pollfd watched = {fd, events, 0};
    const WaitEnd end = waitForDescriptors(&watched, 1, deadline);
    if (end == WaitEnd::ready && seen != nullptr) *seen = watched.revents;
    return end;
}

WaitEnd sleepUntil(WaitClock::time_point deadline) { return waitForDescriptor(-1, 0, deadline); }

WriteEnd writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        if (waitForDescriptor(fd, POLLOUT) == WaitEnd::aborted) return WriteEnd::aborted;
        const ssize_t wrote = write(fd, data, std::min<size_t>(size, PIPE_BUF));
        if (wrote < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return WriteEnd::failed;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return WriteEnd::written;
}

Bell::Bell() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_) keepAboveStandard(fd_);
}

void Bell::ring() const noexcept {
    const uint64_t one = 1;
    const int error = errno;
    while (fd_ && write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    errno = error;
}

}  // namespace vorn
