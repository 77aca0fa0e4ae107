#ifndef ZARN_CORE_DESCRIPTOR_H
#define ZARN_CORE_DESCRIPTOR_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

// The one owner of an open file descriptor (a file, a pipe end, a socket):
// it closes the descriptor when it is destroyed, assigned or reset, so no
// path out of a function leaves one open. Move-only; an empty holder holds
// -1. Closing on the way out keeps errno, so a failure's cause survives the
// cleanup. Header-only, so that every library can use it, Tavrel.so too.
//
// Threads: one thread at a time. A descriptor that another thread may still
// be reading or polling is not closed under it: its owner stops that thread
// first.
class Descriptor {
public:
    Descriptor() noexcept : fd_(-1) {}
    // Takes `fd` (a negative value means none), as open and pipe return it.
    explicit Descriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    // Closes what this holds, then holds what `other` held.
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // The descriptor, still owned here; -1 when empty.
    int get() const noexcept { return fd_; }
    // True while a descriptor is held.
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Hands the descriptor over without closing it; empty afterwards.
    int release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes what this holds, ignoring the result, and takes `fd`.
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0) {
            int error = errno;
            ::close(fd_);
            errno = error;
        }
        fd_ = fd < 0 ? -1 : fd;
    }
    // Closes now and says whether the close succeeded (true when empty): a
    // writer learns here that its data may not have reached the file. Empty
    // afterwards either way, for the descriptor is gone even when close fails.
    bool close() noexcept { return fd_ < 0 || ::close(release()) == 0; }

private:
    int fd_;
};

// Both ends of a pipe.
struct Pipe {
    Descriptor readEnd;
    Descriptor writeEnd;
};

// Where the ends of a new pipe may lie.
enum class PipeEnds {
    anywhere,
    // Neither end is 0, 1 or 2, so a child's moves onto its standard
    // descriptors never clobber one end with the other.
    aboveStandard,
};

// Moves `end` above standard error, close-on-exec, where it lies on 0, 1
// or 2; false, with errno set and `end` empty, when no descriptor is free
// there.
inline bool keepAboveStandard(Descriptor& end) {
    if (end.get() > STDERR_FILENO) return true;
    end.reset(fcntl(end.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    return static_cast<bool>(end);
}

// Makes reads and writes on `end` return at once where they would wait
// (O_NONBLOCK on its open file, which the other end of a pipe does not
// share), or, with `on` false, wait again. False, with errno set, when it
// fails.
inline bool setNonBlocking(const Descriptor& end, bool on = true) {
    int flags = fcntl(end.get(), F_GETFL);
    return flags >= 0 && fcntl(end.get(), F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

// Opens a pipe whose ends are both close-on-exec into `pipe`, closing what
// it held. False, with errno set and both ends empty, when it fails.
inline bool openPipe(Pipe& pipe, PipeEnds where) {
    int ends[2] = {-1, -1};
    bool opened = pipe2(ends, O_CLOEXEC) == 0;
    pipe.readEnd.reset(ends[0]);
    pipe.writeEnd.reset(ends[1]);
    if (opened && (where == PipeEnds::anywhere ||
                   (keepAboveStandard(pipe.readEnd) && keepAboveStandard(pipe.writeEnd))))
        return true;
    pipe.readEnd.reset();
    pipe.writeEnd.reset();
    return false;
}

}  // namespace vorn

#endif
