#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Descriptor.h"

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

bool closesOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

int openNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Descriptor, ClosesWhenDestroyedResetOrAssignedOver) {
    int destroyed = openNull();
    { vorn::Descriptor holder(destroyed); }
    EXPECT_FALSE(isOpen(destroyed));

    int first = openNull(), second = openNull();
    vorn::Descriptor target(first), source(second);
    target = std::move(source);
    EXPECT_FALSE(isOpen(first));
    EXPECT_EQ(target.get(), second);
    EXPECT_EQ(source.get(), -1);
    EXPECT_TRUE(isOpen(second));

    // The cleanup after a failed call leaves that call's errno for the message.
    errno = ENOSPC;
    target.reset();
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(isOpen(second));
}

TEST(Descriptor, ReleaseHandsOverWithoutClosing) {
    int fd = openNull();
    int released;
    {
        vorn::Descriptor holder(fd);
        released = holder.release();
        EXPECT_FALSE(holder);
    }
    EXPECT_EQ(released, fd);
    EXPECT_TRUE(isOpen(fd));
    close(fd);
}

TEST(Descriptor, CloseSaysWhetherItSucceeded) {
    vorn::Descriptor held(openNull());
    EXPECT_TRUE(held.close());
    EXPECT_EQ(held.get(), -1);
    EXPECT_TRUE(held.close());

    int fd = openNull();
    vorn::Descriptor stale(fd);
    close(fd);  // behind the holder's back, so that its close fails
    EXPECT_FALSE(stale.close());
    EXPECT_EQ(stale.get(), -1);
}

// Pashtin's command reads its input pipe blocking while the module writes
// the other end without waiting.
TEST(Descriptor, NonBlockingTouchesOnlyTheEndGiven) {
    vorn::Pipe pipe;
    ASSERT_TRUE(vorn::openPipe(pipe, vorn::PipeEnds::anywhere));
    ASSERT_TRUE(vorn::setNonBlocking(pipe.readEnd));
    char byte;
    EXPECT_EQ(read(pipe.readEnd.get(), &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(fcntl(pipe.writeEnd.get(), F_GETFL) & O_NONBLOCK, 0);
    ASSERT_TRUE(vorn::setNonBlocking(pipe.readEnd, false));
    EXPECT_EQ(fcntl(pipe.readEnd.get(), F_GETFL) & O_NONBLOCK, 0);

    vorn::Descriptor none;
    EXPECT_FALSE(vorn::setNonBlocking(none));
    EXPECT_EQ(errno, EBADF);
}

// With the standard descriptors closed, pipe2 hands out 0 and 1; a child
// moving its ends onto them would then close one end with the other.
TEST(Descriptor, PipeEndsLieAboveStandardErrorWhenAsked) {
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    vorn::Pipe above, anywhere;
    bool aboveOpened = vorn::openPipe(above, vorn::PipeEnds::aboveStandard);
    bool anywhereOpened = vorn::openPipe(anywhere, vorn::PipeEnds::anywhere);
    int anywhereRead = anywhere.readEnd.get();
    anywhere = vorn::Pipe();
    for (int fd = 0; fd < 3; ++fd) {
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    ASSERT_TRUE(aboveOpened);
    EXPECT_GT(above.readEnd.get(), STDERR_FILENO);
    EXPECT_GT(above.writeEnd.get(), STDERR_FILENO);
    EXPECT_TRUE(closesOnExec(above.readEnd.get()));
    EXPECT_TRUE(closesOnExec(above.writeEnd.get()));
    ASSERT_TRUE(anywhereOpened);
    EXPECT_EQ(anywhereRead, 0);
}

}  // namespace
