// SIGTERM, SIGINT and SIGHUP sent to a running torvask, and the SIGPIPE of a
// standard output whose reader has gone: the run is aborted and torn down
// (Pashtin's child ended, Lorvick's file whole, Notify's command ended with
// what it started), and the process then ends by that signal; a second
// signal cuts the children's grace short, and a third ends the process at
// once, after the children. The end of -t's interaction only stops the
// run: the item under way finishes. The terminal's job signals reach the
// children, which lead groups of their own: a hangup, Ctrl-\, Ctrl-Z and
// `fg`. Whatever ends torvask, nothing of the children's groups is left, as
// /proc tells.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "ChildProcess.h"
#include "Terminal.h"
#include "ThreadProbes.h"

namespace {

const std::string kBuild = ZARN_BUILD_DIR;

// An endless Stepper, a step each `interval` seconds, counts into Felmira,
// whose records Lorvick writes to events.fevent, and into Pashtin, whose
// child writes its id to child.pid and then only sleeps.
std::string countingFlow(const std::string& interval) {
    return "Stepper stepper\n\tsteps \"0\"\n\tinterval \"" + interval + "\"\n\n"
           "Counter counter\n\tstep stepper step\n\n"
           "Felmira parse\n\tstring counter count\n\tregex \"([0-9]+)\"\n\tproperties \"* count\"\n\n"
           "Lorvick writer\n\tfevent parse fevent\n\tfilename \"events.fevent\"\n\n"
           "Pashtin pashtin\n\tcommand \"sh child.sh\"\n\tstring counter count\n\n";
}

// Pashtin's command for the tests of what is left: it writes torvask's id
// and its own, which is its group's, and waits for a sleeper it started.
const char kWaitingChild[] = "echo $PPID > torvask.pid\necho $$ > child.pid\nsleep 1000 &\nwait\n";

// Reads the file back to its end.
const std::string kReplay =
    "Ambrel reader\n\tfilename \"events.fevent\"\n\n"
    "Display total\n\tdata reader eof\n\tprefix \"records read: \"\n";

// The state letter of process `pid` in /proc ('R', 'S', 'T', ...); 'Z'
// for a zombie and '\0' when it has gone.
char stateOf(pid_t pid) {
    std::string stat = zarntest::readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '\0';
}

// Whether `pid` is a live process (a zombie is not).
bool alive(pid_t pid) {
    char state = stateOf(pid);
    return state != '\0' && state != 'Z';
}

// Whether every process of `group` that runs is stopped ('T'), and one is.
bool groupStopped(pid_t group) {
    std::vector<std::string> members = zarntest::runningInGroup(group);
    for (const std::string& member : members)
        if (member.find(" T ") == std::string::npos) return false;
    return !members.empty();
}

// Whether no process of `group` is stopped.
bool groupGoesOn(pid_t group) {
    for (const std::string& member : zarntest::runningInGroup(group))
        if (member.find(" T ") != std::string::npos) return false;
    return true;
}

// The processor time that `pid` has used, in clock ticks.
long cpuTicks(pid_t pid) {
    std::string stat = zarntest::readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    // State, then ten fields up to utime and stime.
    for (int i = 0; i < 11; ++i) fields >> field;
    fields >> user >> system;
    return user + system;
}

// Waits until `condition` holds; false after `seconds`.
template <typename Condition>
bool eventually(Condition condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// While it lives, children start with `sig` at `action`. Signals reach
// the child as from a terminal only when it is at its default: a
// background job inherits SIGINT ignored, and the test process may ignore
// SIGPIPE; torvask keeps what it inherits ignored, and so does bash.
class StartingDisposition {
public:
    StartingDisposition(int sig, sighandler_t action) : sig(sig) { previous = signal(sig, action); }
    ~StartingDisposition() { signal(sig, previous); }
    StartingDisposition(const StartingDisposition&) = delete;
    StartingDisposition& operator=(const StartingDisposition&) = delete;

private:
    int sig;
    sighandler_t previous;
};

class DefaultSigint : public StartingDisposition {
public:
    DefaultSigint() : StartingDisposition(SIGINT, SIG_DFL) {}
};

class SignalTest : public ::testing::Test, protected zarntest::RunDirs {
protected:
    void SetUp() override {
        zarntest::writeFile(work + "/flow.mivet", countingFlow("0.005"));
        zarntest::writeFile(work + "/replay.mivet", kReplay);
    }

    void TearDown() override {
        if (childPid > 0 && alive(childPid)) kill(childPid, SIGKILL);
    }

    std::vector<std::string> env() const { return {"ZARN_INSTALL=" + kBuild + "/lib"}; }

    // Waits until Pashtin's child has written its id and some records are
    // on their way.
    bool waitForChild(zarntest::Child& torvask) {
        if (!torvask.waitForOutput("Stepper running", 60)) return false;
        childPid = waitForPid("child.pid");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return childPid > 0;
    }

    // The id that a child writes, with a line feed, to `file` in the
    // working directory; -1 when none comes within a minute.
    pid_t waitForPid(const std::string& file) {
        for (int i = 0; i < 6000; ++i) {
            std::string text = zarntest::readFile(work + "/" + file);
            if (!text.empty() && text.back() == '\n') return std::stoi(text);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Expects that Pashtin's child is gone and that events.fevent reads
    // back whole, with at least one record.
    void expectChildGoneAndFileWhole() {
        EXPECT_FALSE(alive(childPid)) << "Pashtin's child " << childPid << " survived";
        zarntest::ChildResult replay =
            zarntest::run(kBuild + "/bin/torvask", {"-a", "", "replay.mivet"}, env(), work, capture);
        EXPECT_EQ(0, replay.exitStatus);
        EXPECT_EQ("", replay.err);
        size_t read = replay.out.find("records read: ");
        ASSERT_NE(std::string::npos, read) << replay.out;
        EXPECT_LT(0, std::stoi(replay.out.substr(read + 14)));
    }

    pid_t childPid = -1;
};

struct Case {
    const char* name;
    int sig;
    bool threadMode;
};

// Tests and their failures are named by the case alone.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FirstSignalTest : public SignalTest, public ::testing::WithParamInterface<Case> {};

TEST_P(FirstSignalTest, TearsTheRunDownThenEndsByTheSignal) {
    const Case& c = GetParam();
    zarntest::writeFile(work + "/child.sh", "echo $$ > child.pid\nexec sleep 1000\n");
    DefaultSigint sigint;
    std::vector<std::string> args{"flow.mivet"};
    if (c.threadMode) args.insert(args.begin(), "-t");
    zarntest::ChildResult result;
    {
        // With -t the interaction waits for a line that never comes.
        zarntest::Child torvask(kBuild + "/bin/torvask", args, env(), work, capture, zarntest::Input::Pipe);
        ASSERT_TRUE(waitForChild(torvask));
        torvask.sendSignal(c.sig);
        result = torvask.wait(60);
    }
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(c.sig, result.termSignal);
    EXPECT_EQ(-1, result.exitStatus);
    for (const char* line : {"Delete manager\n", "pashtin deleted\n", "writer closed.\n", "Delete manager done\n"})
        EXPECT_NE(std::string::npos, result.out.find(line)) << line;
    EXPECT_EQ(std::string::npos, result.out.find("Stop()\n", result.out.find("Delete manager\n")))
        << "the driver was still running at the deletion";
    expectChildGoneAndFileWhole();
}

INSTANTIATE_TEST_SUITE_P(Signals, FirstSignalTest,
                         ::testing::Values(Case{"TermForeground", SIGTERM, false}, Case{"IntForeground", SIGINT, false},
                                           Case{"HupForeground", SIGHUP, false}, Case{"TermThreadMode", SIGTERM, true},
                                           Case{"IntThreadMode", SIGINT, true}, Case{"HupThreadMode", SIGHUP, true}),
                         zarntest::CaseName());

// `torvask flow.mivet 2>&1 | grep -m 3 ...`: once grep has its three lines
// and ends, the next line torvask prints raises SIGPIPE on the thread that
// prints it. The run is torn down, the lines of the teardown fail without
// ending it early, and the shell sees the status of a process that SIGPIPE
// ended. The reader begins once Pashtin's child has written its id.
class BrokenOutputTest : public SignalTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BrokenOutputTest, TearsTheRunDownThenEndsBySigpipe) {
    zarntest::writeFile(work + "/child.sh", "echo $$ > child.pid\nexec sleep 1000\n");
    // No pause between steps: the lines fill the output's buffer at once.
    zarntest::writeFile(work + "/flow.mivet",
                        countingFlow("0") + "Display show\n\tdata counter count\n\tprefix \"count \"\n");
    const std::string options = GetParam().threadMode ? "-t " : "";
    const std::string pipeline =
        "set -o pipefail; '" + kBuild + "/bin/torvask' " + options +
        "flow.mivet 2>&1 | { until [ -s child.pid ]; do sleep 0.01; done; grep -m 3 '^count '; }";
    StartingDisposition sigpipe(SIGPIPE, SIG_DFL);
    // With -t the interaction waits for a line that never comes.
    zarntest::Child shell("/bin/bash", {"-c", pipeline}, env(), work, capture, zarntest::Input::Pipe);
    zarntest::ChildResult result = shell.wait(60);
    childPid = waitForPid("child.pid");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(128 + SIGPIPE, result.exitStatus);
    EXPECT_EQ("count 0\ncount 1\ncount 2\n", result.out);
    expectChildGoneAndFileWhole();
}

INSTANTIATE_TEST_SUITE_P(Signals, BrokenOutputTest,
                         ::testing::Values(Case{"Foreground", SIGPIPE, false}, Case{"ThreadMode", SIGPIPE, true}),
                         zarntest::CaseName());

// Under nohup SIGHUP comes ignored, and torvask leaves it so: a SIGHUP and
// then a SIGTERM end the run by SIGTERM (a pending SIGHUP would be taken
// first, having the lower number).
TEST_F(SignalTest, AnInheritedIgnoredSighupStaysIgnored) {
    zarntest::writeFile(work + "/child.sh", "echo $$ > child.pid\nexec sleep 1000\n");
    std::unique_ptr<zarntest::Child> torvask;
    {
        StartingDisposition nohup(SIGHUP, SIG_IGN);
        torvask = std::make_unique<zarntest::Child>(kBuild + "/bin/torvask", std::vector<std::string>{"flow.mivet"},
                                                    env(), work, capture);
    }
    ASSERT_TRUE(waitForChild(*torvask));
    torvask->sendSignal(SIGHUP);
    torvask->sendSignal(SIGTERM);
    zarntest::ChildResult result = torvask->wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_FALSE(alive(childPid));
}

// Notify's command runs a script that starts a sleeper and waits for it:
// the end of -t's interaction lets it run on, and a signal ends the command
// and the sleeper, and the run.
class NotifyStopTest : public SignalTest, public ::testing::WithParamInterface<Case> {};

TEST_P(NotifyStopTest, TheCommandAndWhatItStartedAreEnded) {
    const Case& c = GetParam();
    zarntest::writeFile(work + "/notify.mivet",
                        "Stepper stepper\n\tsteps \"2\"\n\tinterval \"0\"\n\n"
                        "Notify notify\n\ttrigger stepper step\n\tcommand \"sh notify.sh\"\n");
    zarntest::writeFile(work + "/notify.sh", "echo $$ > script.pid\nsleep 1000 &\necho $! > sleeper.pid\nwait\n");
    DefaultSigint sigint;
    std::vector<std::string> args{"notify.mivet"};
    if (c.threadMode) args.insert(args.begin(), "-t");
    zarntest::Child torvask(kBuild + "/bin/torvask", args, env(), work, capture, zarntest::Input::Pipe);
    pid_t script = waitForPid("script.pid");
    ASSERT_GT(script, 0);
    pid_t sleeper = waitForPid("sleeper.pid");
    ASSERT_GT(sleeper, 0);
    if (c.threadMode) {
        torvask.closeInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    torvask.sendSignal(c.sig);
    zarntest::ChildResult result = torvask.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(c.sig, result.termSignal);
    EXPECT_EQ(-1, result.exitStatus);
    EXPECT_FALSE(alive(script)) << "the command's script survived";
    EXPECT_FALSE(alive(sleeper)) << "what the command started survived";
    EXPECT_EQ("notify: Ended command 'sh notify.sh': the run stops\n", result.err);
    EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
    if (alive(sleeper)) kill(sleeper, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, NotifyStopTest,
                         ::testing::Values(Case{"TermForeground", SIGTERM, false},
                                           Case{"TermAfterTheInteraction", SIGTERM, true}),
                         zarntest::CaseName());

// The end of the interaction (standard input at its end) stops the driver;
// the trigger under way still runs its command to the end and prints.
TEST_F(SignalTest, TheEndOfTheInteractionLetsTheCommandFinish) {
    zarntest::writeFile(work + "/notify.mivet",
                        "Stepper stepper\n\tsteps \"1\"\n\n"
                        "Notify notify\n\ttrigger stepper step\n\tmessage \"after\"\n"
                        "\tcommand \"+sleep 1; echo done\"\n");
    zarntest::ChildResult result = zarntest::run(kBuild + "/bin/torvask", {"-t", "notify.mivet"}, env(), work, capture);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.err);
    EXPECT_NE(std::string::npos, result.out.find("done\nafter\033[0m\n")) << result.out;
}

// The child ignores SIGTERM, so Pashtin's teardown would wait two seconds
// for it before it kills it; a second signal in that time has it killed at
// once, and the teardown is done.
TEST_F(SignalTest, ASecondSignalCutsTheChildrensGraceShort) {
    zarntest::writeFile(work + "/child.sh", "trap '' TERM\necho $$ > child.pid\nexec sleep 1000\n");
    DefaultSigint sigint;
    zarntest::Child torvask(kBuild + "/bin/torvask", {"flow.mivet"}, env(), work, capture);
    ASSERT_TRUE(waitForChild(torvask));
    torvask.sendSignal(SIGTERM);
    ASSERT_TRUE(torvask.waitForOutput("Delete manager\n", 60));
    auto second = std::chrono::steady_clock::now();
    torvask.sendSignal(SIGINT);
    zarntest::ChildResult result = torvask.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - second, std::chrono::milliseconds(1500));
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
    expectChildGoneAndFileWhole();
}

// The teardown's lines wait for a standard output that nobody reads: the
// second signal kills the command that ignores SIGTERM, and the third ends
// the process.
TEST_F(SignalTest, AThirdSignalEndsATeardownThatCannotFinish) {
    zarntest::writeFile(work + "/child.sh", std::string("trap '' TERM\n") + kWaitingChild);
    zarntest::writeFile(work + "/flow.mivet",
                        countingFlow("0") + "Display show\n\tdata counter count\n\tprefix \"count \"\n");
    ASSERT_EQ(0, mkfifo((work + "/unread").c_str(), 0600));
    zarntest::Child torvask("/bin/sh", {"-c", "exec \"$0\" flow.mivet > unread", kBuild + "/bin/torvask"}, env(),
                            work, capture);
    vorn::Descriptor unread(open((work + "/unread").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    childPid = waitForPid("child.pid");
    ASSERT_GT(childPid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 3; ++i) {
        torvask.sendSignal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    zarntest::ChildResult result = torvask.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(childPid));
}

// Two SIGTERMs 3 ms apart: the second comes while the teardown waits for a
// command that ignores SIGTERM, as does what it started; they are killed,
// and the teardown is done.
TEST_F(SignalTest, TwoSigtermsAFewMillisecondsApartLeaveNothing) {
    zarntest::writeFile(work + "/child.sh", std::string("trap '' TERM\n") + kWaitingChild);
    zarntest::Child torvask(kBuild + "/bin/torvask", {"flow.mivet"}, env(), work, capture);
    ASSERT_TRUE(waitForChild(torvask));
    torvask.sendSignal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    torvask.sendSignal(SIGTERM);
    zarntest::ChildResult result = torvask.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(childPid));
}

// `timeout -s TERM 0.6 torvask` signals torvask and then its own process
// group, torvask included: two SIGTERMs at once. Ten runs on one
// processor; after none is anything of Pashtin's command left.
TEST_F(SignalTest, TimeoutOnOneProcessorLeavesNothing) {
    zarntest::writeFile(work + "/child.sh", kWaitingChild);
    zarntest::writeFile(work + "/pashtin.mivet",
                        "Stepper stepper\n\tsteps \"0\"\n\tinterval \"0.005\"\n\n"
                        "Counter counter\n\tstep stepper step\n\n"
                        "Pashtin pashtin\n\tcommand \"sh child.sh\"\n\tstring counter count\n");
    cpu_set_t allowed;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed)) ++cpu;
    int started = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        unlink((work + "/child.pid").c_str());
        zarntest::ChildResult result =
            zarntest::run("/usr/bin/taskset",
                          {"-c", std::to_string(cpu), "timeout", "-s", "TERM", "0.6", kBuild + "/bin/torvask",
                           "pashtin.mivet"},
                          env(), work, capture);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(124, result.exitStatus) << result.err;
        EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
        std::string group = zarntest::readFile(work + "/child.pid");
        if (group.empty()) continue;
        ++started;
        EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(std::stoi(group)));
    }
    EXPECT_LT(0, started) << "Pashtin's command never started within the time";
}

// A Notify command that has stopped (as one that reads the terminal does)
// acts on the SIGTERM that ends it only once continued: Ctrl-C ends it by
// its TERM trap, well before the grace after which it would be killed
// without it (within a second but on a machine that is very busy).
TEST_F(SignalTest, AStoppedCommandIsEndedByItsTrap) {
    zarntest::writeFile(work + "/notify.mivet",
                        "Stepper stepper\n\tsteps \"1\"\n\tinterval \"0\"\n\n"
                        "Notify notify\n\ttrigger stepper step\n\tcommand \"sh notify.sh\"\n");
    zarntest::writeFile(work + "/notify.sh",
                        "trap 'echo trapped > trapped.txt; exit 0' TERM\necho $$ > script.pid\nkill -STOP $$\n"
                        "sleep 1000\n");
    DefaultSigint sigint;
    zarntest::Child torvask(kBuild + "/bin/torvask", {"notify.mivet"}, env(), work, capture);
    pid_t script = waitForPid("script.pid");
    ASSERT_GT(script, 0);
    ASSERT_TRUE(eventually([script] { return stateOf(script) == 'T'; }, 30));
    torvask.sendSignal(SIGINT);
    EXPECT_TRUE(eventually([this] { return zarntest::readFile(work + "/trapped.txt") == "trapped\n"; }, 1.5));
    zarntest::ChildResult result = torvask.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SIGINT, result.termSignal);
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(script));
}

// torvask as the foreground job of a shell on a terminal, its output in
// out.txt, with Pashtin's command recording its ids; in the foreground and
// with -t, whose interaction reads the terminal.
class JobSignalTest : public SignalTest, public ::testing::WithParamInterface<Case> {
protected:
    // Types the command line that runs torvask, and then shows its status,
    // and waits for the ids.
    bool startInTerminal(zarntest::Terminal& terminal) {
        const std::string options = GetParam().threadMode ? "-t " : "";
        terminal.type("'" + kBuild + "/bin/torvask' " + options + "flow.mivet > out.txt 2>&1; echo \"status $?\"\n");
        childPid = waitForPid("child.pid");
        torvaskPid = waitForPid("torvask.pid");
        return childPid > 0 && torvaskPid > 0;
    }

    pid_t torvaskPid = -1;
};

// Closing the terminal hangs it up: the shell passes SIGHUP on to its job,
// and the system sends it again to the foreground group. One hangup: the
// teardown is done, the file whole, and nothing is left.
TEST_P(JobSignalTest, ClosingTheTerminalTearsDownAndLeavesNothing) {
    zarntest::writeFile(work + "/child.sh", kWaitingChild);
    zarntest::Terminal terminal(work, env());
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(startInTerminal(terminal));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(terminal.close(30));
    EXPECT_TRUE(eventually([this] { return !alive(torvaskPid); }, 30));
    std::string out = zarntest::readFile(work + "/out.txt");
    EXPECT_NE(std::string::npos, out.find("Delete manager done\n")) << out;
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(childPid));
    expectChildGoneAndFileWhole();
}

// Ctrl-\ sends SIGQUIT to the foreground group: the children's groups end
// too, and torvask ends by SIGQUIT.
TEST_P(JobSignalTest, CtrlBackslashEndsTheChildrenAndQuits) {
    zarntest::writeFile(work + "/child.sh", kWaitingChild);
    zarntest::Terminal terminal(work, env());
    ASSERT_TRUE(terminal.started());
    terminal.type("ulimit -c 0\n");
    ASSERT_TRUE(startInTerminal(terminal));
    terminal.type("\x1c");
    EXPECT_TRUE(terminal.waitForScreen("status 131", 30)) << terminal.shown();
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(childPid));
}

// Ctrl-Z stops a busy command with torvask, and `fg` continues both.
TEST_P(JobSignalTest, CtrlZStopsTheChildrenAndFgContinuesThem) {
    zarntest::writeFile(work + "/child.sh",
                        "echo $PPID > torvask.pid\necho $$ > child.pid\nsleep 1000 &\nwhile :; do :; done\n");
    zarntest::Terminal terminal(work, env());
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(startInTerminal(terminal));
    terminal.type("\x1a");
    ASSERT_TRUE(eventually([this] { return stateOf(torvaskPid) == 'T' && groupStopped(childPid); }, 30))
        << terminal.shown();
    long used = cpuTicks(childPid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(used, cpuTicks(childPid)) << "the command ran on while stopped";
    // The shell ran the rest of the line at the stop; fg shows the status.
    terminal.type("fg; echo \"status $?\"\n");
    EXPECT_TRUE(eventually([this] { return stateOf(torvaskPid) != 'T' && groupGoesOn(childPid); }, 30));
    EXPECT_TRUE(eventually([this, used] { return cpuTicks(childPid) > used; }, 30));
    // Not Ctrl-C: bash drops the rest of a line whose job SIGINT ended.
    kill(torvaskPid, SIGTERM);
    EXPECT_TRUE(terminal.waitForScreen("status 143", 60)) << terminal.shown();
    EXPECT_EQ(std::vector<std::string>(), zarntest::runningInGroup(childPid));
}

INSTANTIATE_TEST_SUITE_P(Signals, JobSignalTest,
                         ::testing::Values(Case{"Foreground", 0, false}, Case{"ThreadMode", 0, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

// Pennoch waits for a reader of its FIFO while the flow thread runs; a
// signal ends that wait, and the run is torn down.
TEST_F(SignalTest, ASignalEndsTheWaitForAFifosReader) {
    ASSERT_EQ(0, mkfifo((work + "/fifo").c_str(), 0600));
    zarntest::writeFile(work + "/fifo.mivet",
                        "Stepper stepper\n\tsteps \"1\"\n\tinterval \"0\"\n\n"
                        "Counter counter\n\tstep stepper step\n\n"
                        "Pennoch pennoch\n\tdata counter count\n\tfilename \"fifo\"\n");
    zarntest::Child torvask(kBuild + "/bin/torvask", {"fifo.mivet"}, env(), work, capture);
    ASSERT_TRUE(torvask.waitForOutput("Stepper running", 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    torvask.sendSignal(SIGTERM);
    zarntest::ChildResult result = torvask.wait(20);
    ASSERT_FALSE(result.timedOut) << "the first signal did not end the wait";
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_EQ("could not open/create fifo\n", result.err);
    EXPECT_NE(std::string::npos, result.out.find("Pennoch weg\n"));
    EXPECT_NE(std::string::npos, result.out.find("Delete manager done\n"));
}
