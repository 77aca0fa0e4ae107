// Ending a child started by spawnChild: the child and everything it
// started go, whether they end at SIGTERM or ignore it, and the child is
// reaped.

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ChildSpawn.h"
#include "ThreadProbes.h"

namespace {

using namespace zarntest;

// Reads from `fd` until a line feed or its end.
std::string readLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

TEST(ChildSpawnTest, EndingAChildEndsItsWholeGroupAndReapsIt) {
    const struct {
        const char* what;
        const char* script;  // prints "ready" once everything it starts runs
    } cases[] = {
        {"waiting for a command", "sleep 1000 & echo ready; sleep 1000"},
        {"gone, its command left", "sleep 1000 & echo ready"},
        {"and its commands ignoring SIGTERM", "trap '' TERM; sleep 1000 & echo ready; sleep 1000"},
        {"starting a pipeline", "sleep 1000 | sleep 1000 & echo ready; wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int output[2];
        ASSERT_EQ(0, pipe2(output, O_CLOEXEC));
        char shell[] = "sh", option[] = "-c";
        char* argv[] = {shell, option, const_cast<char*>(c.script), nullptr};
        pid_t child = -1;
        ASSERT_EQ(0, vorn::spawnChild(child, "/bin/sh", argv, -1, output[1]));
        close(output[1]);
        EXPECT_EQ("ready", readLine(output[0]));
        close(output[0]);
        EXPECT_EQ(getpgid(child), child);
        EXPECT_TRUE(vorn::endChild(child));
        EXPECT_EQ(std::vector<std::string>(), runningInGroup(child));
        EXPECT_EQ(-1, waitpid(child, nullptr, WNOHANG));
        EXPECT_EQ(ECHILD, errno);
    }
}

}  // namespace
