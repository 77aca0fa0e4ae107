#include "RunStop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "AbortableWait.h"

namespace vorn {
namespace {

std::atomic<bool> raised{false};
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Made while the library loads, so that raising the request later makes no
// descriptor; never closed, since a thread may still wait on it at exit.
const Bell* const wake = new Bell();

// Gives `fd`, when it is a pipe or FIFO, an open file of its own that does
// not block, so that the flags of the pipe's other holders stay as they
// are. Async-signal-safe.
void stopWaitingForReader(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    char path[] = "/proc/self/fd/N";
    path[sizeof path - 2] = static_cast<char>('0' + fd);
    const int loose = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (loose < 0) return;
    dup2(loose, fd);
    close(loose);
}

}  // namespace

void requestRunStop() {
    if (raised.exchange(true)) return;
    // Before the request shows, so that nothing that sees it then waits on
    // a stalled standard output.
    const int error = errno;
    stopWaitingForReader(STDOUT_FILENO);
    stopWaitingForReader(STDERR_FILENO);
    errno = error;
    stopRequested.store(true, std::memory_order_release);
    wake->ring();
}

bool runStopRequested() { return stopRequested.load(std::memory_order_acquire); }

int runStopDescriptor() { return wake->descriptor(); }

}  // namespace vorn
