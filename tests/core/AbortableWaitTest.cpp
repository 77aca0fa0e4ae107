#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AbortableWait.h"
#include "Descriptor.h"
#include "RunStop.h"

namespace {

using vorn::WaitClock;
using vorn::WaitEnd;
using vorn::WriteEnd;

vorn::Pipe newPipe() {
    vorn::Pipe pipe;
    EXPECT_TRUE(vorn::openPipe(pipe, vorn::PipeEnds::anywhere));
    return pipe;
}

// Fills a pipe until it takes no more.
void fill(const vorn::Pipe& pipe) {
    EXPECT_TRUE(vorn::setNonBlocking(pipe.writeEnd));
    const std::string block(65536, 'x');
    while (write(pipe.writeEnd.get(), block.data(), block.size()) > 0) {
    }
    EXPECT_TRUE(vorn::setNonBlocking(pipe.writeEnd, false));
}

// Runs `body` in a child process, whose exit status it returns (-1 when it
// ended otherwise): the abort, once raised, stays raised for the whole
// process. An alarm ends a child that hangs.
int inChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        _exit(body());
    }
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AbortableWait, ReadyTimedOutAndReaped) {
    vorn::Pipe pipe = newPipe();
    ASSERT_EQ(1, write(pipe.writeEnd.get(), "x", 1));
    short seen = 0;
    EXPECT_EQ(WaitEnd::ready, vorn::waitForDescriptor(pipe.readEnd.get(), POLLIN, vorn::kNoDeadline, &seen));
    EXPECT_TRUE(seen & POLLIN);

    vorn::Pipe empty = newPipe();
    const WaitClock::time_point start = WaitClock::now();
    const WaitClock::time_point deadline = start + std::chrono::milliseconds(50);
    EXPECT_EQ(WaitEnd::timedOut, vorn::waitForDescriptor(empty.readEnd.get(), POLLIN, deadline));
    EXPECT_GE(WaitClock::now(), deadline);
    EXPECT_EQ(WaitEnd::timedOut, vorn::sleepUntil(WaitClock::now() + std::chrono::milliseconds(10)));

    const pid_t child = fork();
    if (child == 0) {
        usleep(50000);
        _exit(3);
    }
    int status = 0;
    EXPECT_EQ(WaitEnd::ready, vorn::waitForChild(child, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_EQ(-1, waitpid(child, nullptr, WNOHANG)) << "the child was not reaped";
}

// A blocking pipe whose reader takes its time gets every byte, in order.
TEST(AbortableWait, WritesWholeThroughASlowReader) {
    vorn::Pipe pipe = newPipe();
    std::string sent(1 << 20, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
    std::string got;
    std::thread reader([&] {
        char chunk[10000];
        ssize_t count;
        while ((count = read(pipe.readEnd.get(), chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<size_t>(count));
            usleep(100);
        }
    });
    EXPECT_EQ(WriteEnd::written, vorn::writeAll(pipe.writeEnd.get(), sent.data(), sent.size()));
    pipe.writeEnd.reset();
    reader.join();
    EXPECT_TRUE(got == sent);
}

TEST(AbortableWait, ABellEndsTheWaitOnIt) {
    vorn::Bell bell;
    ASSERT_TRUE(bell.valid());
    EXPECT_GT(bell.descriptor(), STDERR_FILENO);
    std::thread ringer([&] {
        usleep(20000);
        bell.ring();
    });
    EXPECT_EQ(WaitEnd::ready, vorn::waitForDescriptor(bell.descriptor(), POLLIN));
    ringer.join();
    EXPECT_EQ(WaitEnd::ready, vorn::waitForDescriptor(bell.descriptor(), POLLIN)) << "rung stays rung";
}

// Of several descriptors the ones that report are told apart; the others
// keep what they were asked.
TEST(AbortableWait, SeveralDescriptorsAtOnce) {
    vorn::Pipe quiet = newPipe(), full = newPipe(), talking = newPipe();
    fill(full);
    std::thread talker([&] {
        usleep(20000);
        EXPECT_EQ(1, write(talking.writeEnd.get(), "x", 1));
    });
    pollfd watched[4] = {{quiet.readEnd.get(), POLLIN, 0},
                         {full.writeEnd.get(), POLLOUT, 0},
                         {-1, POLLIN, 0},
                         {talking.readEnd.get(), POLLIN, 0}};
    EXPECT_EQ(WaitEnd::ready, vorn::waitForDescriptors(watched, 4));
    talker.join();
    EXPECT_EQ(0, watched[0].revents | watched[1].revents | watched[2].revents);
    EXPECT_TRUE(watched[3].revents & POLLIN);
    EXPECT_EQ(POLLIN, watched[3].events);
    const WaitClock::time_point deadline = WaitClock::now() + std::chrono::milliseconds(30);
    EXPECT_EQ(WaitEnd::timedOut, vorn::waitForDescriptors(watched, 2, deadline));
    EXPECT_GE(WaitClock::now(), deadline);
}

// The end of a child is seen without reaping it, within a deadline or not.
TEST(AbortableWait, AChildsEndLeavesItForItsOwnerToReap) {
    const pid_t child = fork();
    if (child == 0) {
        usleep(100000);
        _exit(4);
    }
    EXPECT_EQ(WaitEnd::timedOut, vorn::waitForChildEnd(child, WaitClock::now() + std::chrono::milliseconds(10)));
    EXPECT_EQ(WaitEnd::ready, vorn::waitForChildEnd(child));
    EXPECT_EQ(WaitEnd::ready, vorn::waitForChildEnd(child, WaitClock::now())) << "ended stays ended";
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, WNOHANG)) << "the child was reaped";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
}

// Which wait of a run failed to end as it should, 0 when none.
enum Failure { none, blockedWaitNotAborted, readyWaitNotAborted, sleepNotAborted, childWaitNotAborted,
               writeNotAborted, outputStillBlocks };

// The abort comes from another thread while a read waits without end;
// afterwards every wait returns at once, ready or not, and a standard
// output that is a full pipe no longer blocks a write.
TEST(AbortableWait, TheAbortEndsEveryWaitAtOnce) {
    const int failure = inChild([] {
        vorn::Pipe never = newPipe();
        std::thread aborter([] {
            usleep(50000);
            vorn::requestRunStop();
        });
        const WaitEnd blocked = vorn::waitForDescriptor(never.readEnd.get(), POLLIN);
        aborter.join();
        if (blocked != WaitEnd::aborted) return blockedWaitNotAborted;

        vorn::Pipe ready = newPipe();
        if (write(ready.writeEnd.get(), "x", 1) != 1 ||
            vorn::waitForDescriptor(ready.readEnd.get(), POLLIN) != WaitEnd::aborted)
            return readyWaitNotAborted;
        if (vorn::sleepUntil(WaitClock::now() + std::chrono::hours(1)) != WaitEnd::aborted) return sleepNotAborted;

        const pid_t sleeper = fork();
        if (sleeper == 0) {
            pause();
            _exit(0);
        }
        int status = 0;
        const WaitEnd child = vorn::waitForChild(sleeper, status);
        kill(sleeper, SIGKILL);
        waitpid(sleeper, nullptr, 0);
        if (child != WaitEnd::aborted) return childWaitNotAborted;

        vorn::Pipe full = newPipe();
        fill(full);
        if (vorn::writeAll(full.writeEnd.get(), "y", 1) != WriteEnd::aborted) return writeNotAborted;
        return none;
    });
    EXPECT_EQ(none, failure);
}

// Standard output into a full pipe: the abort lets the next write fail at
// once instead of waiting for the reader for good.
TEST(AbortableWait, TheAbortLetsAStalledStandardOutputGo) {
    vorn::Pipe full = newPipe();
    fill(full);
    const int failure = inChild([&] {
        dup2(full.writeEnd.get(), STDOUT_FILENO);
        vorn::requestRunStop();
        const std::string line(8192, 'z');
        if (write(STDOUT_FILENO, line.data(), line.size()) >= 0 || errno != EAGAIN) return outputStillBlocks;
        return none;
    });
    EXPECT_EQ(none, failure);
    EXPECT_FALSE(fcntl(full.writeEnd.get(), F_GETFL) & O_NONBLOCK) << "the pipe's other holders were changed";
}

}  // namespace
