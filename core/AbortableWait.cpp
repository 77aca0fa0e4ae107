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

#include "RunStop.h"

namespace vorn {

namespace {

// Without a wake descriptor (the system gave none at load) the request is
// looked at this often.
constexpr std::chrono::milliseconds kSliceWithoutWake(20);
// Where a child cannot be watched through a descriptor, the longest pause
// between two looks (the pauses grow from 1 ms).
constexpr std::chrono::milliseconds kLongestChildPause(20);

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

// Reaps `child` if it has ended; true then, or when it cannot be waited
// for (status -1).
bool reaped(pid_t child, int& status) {
    pid_t done;
    while ((done = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done < 0) status = -1;
    return done != 0;
}

}  // namespace

WaitEnd waitForDescriptor(int fd, short events, WaitClock::time_point deadline, short* seen) {
    const int wake = runStopDescriptor();
    for (;;) {
        if (runStopRequested()) return WaitEnd::aborted;
        // poll skips entries with a negative descriptor.
        pollfd watched[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        int timeout = millisecondsUntil(deadline);
        if (wake < 0 && (timeout < 0 || timeout > kSliceWithoutWake.count()))
            timeout = static_cast<int>(kSliceWithoutWake.count());
        const int ready = poll(watched, 2, timeout);
        if (runStopRequested()) return WaitEnd::aborted;
        if (ready < 0 && errno != EINTR) {
            // The caller's own read or write reports what is wrong.
            watched[0].revents = POLLERR;
        }
        if (fd >= 0 && watched[0].revents != 0) {
            if (seen != nullptr) *seen = watched[0].revents;
            return WaitEnd::ready;
        }
        if (deadline != kNoDeadline && WaitClock::now() >= deadline) return WaitEnd::timedOut;
    }
}

WaitEnd sleepUntil(WaitClock::time_point deadline) { return waitForDescriptor(-1, 0, deadline); }

WaitEnd waitForChild(pid_t child, int& status) {
    const Descriptor exit = childExitDescriptor(child);
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (runStopRequested()) return WaitEnd::aborted;
        if (reaped(child, status)) return WaitEnd::ready;
        const WaitEnd end = exit ? waitForDescriptor(exit.get(), POLLIN) : sleepUntil(WaitClock::now() + pause);
        if (end == WaitEnd::aborted) return end;
        pause = std::min(pause * 2, kLongestChildPause);
    }
}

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
    if (fd_) descriptorDetail::keepAboveStandard(fd_);
}

void Bell::ring() const noexcept {
    const uint64_t one = 1;
    const int error = errno;
    while (fd_ && write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    errno = error;
}

}  // namespace vorn
