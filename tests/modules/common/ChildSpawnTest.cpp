// Ending a child started by spawnChild: the child and everything it
// started go, whether they end at SIGTERM or ignore it, a stopped one by
// its own trap, and the child is reaped. The record of child groups passes
// a signal on to every group.

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildGroups.h"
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

// Starts `script` with sh in a group of its own and returns once it has
// printed its first line, which is `ready`.
pid_t startScript(const char* script, int& output) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    char shell[] = "sh", option[] = "-c";
    char* argv[] = {shell, option, const_cast<char*>(script), nullptr};
    pid_t child = -1;
    int error = vorn::spawnChild(child, "/bin/sh", argv, -1, ends[1]);
    close(ends[1]);
    output = ends[0];
    EXPECT_EQ(0, error);
    EXPECT_EQ("ready", readLine(output));
    return error == 0 ? child : -1;
}

// Whether the members of `group` that run all satisfy `state` (one or more).
bool everyMember(pid_t group, const std::function<bool(char)>& state) {
    std::vector<std::string> members = runningInGroup(group);
    for (const std::string& member : members)
        if (!state(member.at(member.find(' ') + 1))) return false;
    return !members.empty();
}

bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A stopped process acts on SIGTERM only once continued: ending the child
// continues it, and its trap runs at once instead of the kill after the
// grace.
TEST(ChildSpawnTest, AStoppedChildIsEndedByItsTrap) {
    int output = -1;
    pid_t child = startScript("trap 'echo trapped; exit 0' TERM; echo ready; kill -STOP $$; sleep 1000", output);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(eventually([child] { return everyMember(child, [](char state) { return state == 'T'; }); }));
    auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(vorn::endChild(child));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, vorn::kChildGrace);
    EXPECT_EQ("trapped", readLine(output));
    close(output);
}

// A signal to the recorded groups reaches every child and what it started.
TEST(ChildSpawnTest, TheRecordedGroupsGetTheJobSignals) {
    int outputs[2];
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = startScript("sleep 1000 & echo ready; wait", outputs[i]);
        ASSERT_GT(children[i], 0);
    }
    vorn::signalChildGroups(SIGSTOP);
    for (pid_t child : children)
        EXPECT_TRUE(eventually([child] { return everyMember(child, [](char state) { return state == 'T'; }); }));
    vorn::signalChildGroups(SIGCONT);
    for (pid_t child : children)
        EXPECT_TRUE(eventually([child] { return everyMember(child, [](char state) { return state != 'T'; }); }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(vorn::endChild(children[i]));
        EXPECT_EQ(std::vector<std::string>(), runningInGroup(children[i]));
        close(outputs[i]);
    }
}

}  // namespace
