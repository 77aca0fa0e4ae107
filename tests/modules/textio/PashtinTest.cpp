// Pashtin: a command piped into the flow, its lines delivered by the
// module's reader thread.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "InheritedSignals.h"
#include "ThreadProbes.h"
#include "FlowRun.h"

namespace {

using namespace zarntest;


// ThFeed's lines go to a Pashtin given these command literals in turn, and
// the command's lines to out.txt. Pashtin comes last, so that it is deleted
// (and its reader joined) before the Pennoch it delivers to.
std::string pipeFlow(std::initializer_list<std::string> commands) {
    std::string pashtin = "Pashtin pashtin\n";
    for (const std::string& command : commands) pashtin += "\tcommand \"" + command + "\"\n";
    pashtin += "\tstring feed line\n\n";
    return module("ThFeed", "feed", {}) +
           module("Pennoch", "pennoch", {"filename \"out.txt\"", "suffix \"\"", "data pashtin string"}) + pashtin;
}

// ThFeed's lines become the commands of a Pashtin, whose lines go to
// out.txt. A command given once the flow is wired loses none of its lines,
// even one that prints at once and ends.
std::string commandFlow() {
    return module("ThFeed", "feed", {}) +
           module("Pennoch", "pennoch", {"filename \"out.txt\"", "suffix \"\"", "data pashtin string"}) +
           module("Pashtin", "pashtin", {"command feed line"});
}

std::string moduleLines(const std::string& out) {
    return joinLines(linesMatching(out, Match::Start, {"pashtin", "pennoch", "Pennoch"}));
}

std::string runningLine(const std::string& command) { return "pashtin: Runnnning command \"" + command + "\"\n"; }

const char kLifeBefore[] = "pennoch instantiated\npashtin instantiated\npashtin initialized.\n";
const char kLifeAfter[] = "pashtin deleted\nPennoch weg\n";

class PashtinFlowTest : public FlowRunTest {
protected:
    PashtinFlowTest() : FlowRunTest(RunOptions().piped()) {}
};

TEST_F(PashtinFlowTest, EachStringComesBackAsALineOfTheCommand) {
    const struct {
        std::initializer_list<std::string> commands;
        const char* fed;
        const char* echoed;
    } cases[] = {
        {{"cat"}, "a\nbb\n\n", "a\nbb\n\n"},
        // Words are split at blanks and tabs, with no quoting.
        {{"sed  -u\ts/a/A/g"}, "banana\nxyz\n", "bAnAnA\nxyz\n"},
        {{"grep --line-buffered -v skip"}, "keep 1\nskip\nkeep 2\n", "keep 1\nkeep 2\n"},
        // A second command replaces the first at once.
        {{"sleep 30", "cat"}, "after restart\n", "after restart\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.commands.begin());
        removeTree(work);
        mkdir(work.c_str(), 0700);
        std::unique_ptr<Child> torvask = startFlow(pipeFlow(c.commands));
        torvask->send(c.fed);
        EXPECT_TRUE(waitForFile("out.txt", c.echoed, 30));
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        std::string running;
        for (const std::string& command : c.commands) running += runningLine(command);
        EXPECT_EQ(kLifeBefore + running + kLifeAfter, moduleLines(result.out));
    }
}

TEST_F(PashtinFlowTest, AMissingProgramIsReportedAndStringsAreDropped) {
    std::unique_ptr<Child> torvask = startFlow(pipeFlow({"zarn-no-such-program --now"}));
    torvask->send("dropped\n");
    torvask->closeInput();
    ChildResult result = torvask->wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("pashtin[Child]: Could not start process \"zarn-no-such-program\". No such file or directory\n",
              result.err);
    EXPECT_EQ(kLifeBefore + runningLine("zarn-no-such-program --now") + kLifeAfter, moduleLines(result.out));
    EXPECT_EQ("", read("out.txt"));
}

// An executable file without "#!" runs under /bin/sh with the file and the
// command's other words; no shell reads the command itself.
TEST_F(PashtinFlowTest, AnExecutableFileWithoutInterpreterLineRunsUnderTheShell) {
    const std::string script = "echo \"$0\" \"$@\"\n";
    mkdir((work + "/bin").c_str(), 0700);
    for (const char* file : {"/plain.sh", "/bin/on-path.sh"}) {
        writeFile(work + file, script);
        chmod((work + file).c_str(), 0700);
    }
    CommandPath path(work + "/bin:" + CommandPath::current());
    const struct {
        std::string command;
        std::string printed;
    } cases[] = {
        {"./plain.sh one $HOME ;two", "./plain.sh one $HOME ;two\n"},
        {work + "/plain.sh", work + "/plain.sh\n"},
        {"on-path.sh 'a b'", work + "/bin/on-path.sh 'a b'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        unlink((work + "/out.txt").c_str());
        std::unique_ptr<Child> torvask = startFlow(commandFlow());
        torvask->send(c.command + "\n");
        EXPECT_TRUE(waitForFile("out.txt", c.printed, 30));
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
    }
}

// The command starts with the signal state that torvask was started with:
// what torvask changes for itself (signals it blocks, ignores or handles)
// does not reach it, and what the user ignored and blocked does.
TEST_F(PashtinFlowTest, TheCommandStartsWithTheSignalsTorvaskStartedWith) {
    for (const Launch& launch : launches()) {
        SCOPED_TRACE(launch.what);
        unlink((work + "/out.txt").c_str());
        std::unique_ptr<Child> torvask;
        {
            SignalsAtLaunch state(launch.ignored, launch.blocked);
            torvask = startFlow(commandFlow());
        }
        torvask->send("grep -e SigBlk -e SigIgn /proc/self/status\n");
        const std::string lines =
            statusLine("SigBlk", launch.blocked) + statusLine("SigIgn", launch.ignored);
        EXPECT_TRUE(waitForFile("out.txt", lines, 30)) << read("out.txt");
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
    }
}

// Bytes waiting in the pipe that is standard input of process `pid`, and
// what the pipe holds at most; -1 each when it cannot be seen.
void pipeFill(int pid, int& waiting, int& capacity) {
    waiting = capacity = -1;
    int fd = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
    capacity = fcntl(fd, F_GETPIPE_SZ);
    close(fd);
}

// True once the pipe that is standard input of process `pid` is nearly
// full and has stayed as it is for half a second: its writer waits.
bool waitForWaitingWriter(int pid, double seconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    int seen = -1;
    Clock::time_point since = Clock::now();
    while (Clock::now() < deadline) {
        int waiting, capacity;
        pipeFill(pid, waiting, capacity);
        if (waiting != seen) {
            seen = waiting;
            since = Clock::now();
        } else if (waiting > capacity - PIPE_BUF && Clock::now() - since >= std::chrono::milliseconds(500)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// True once process `pid` has ended (a zombie that its new parent has not
// reaped yet counts as ended); false after `seconds`.
bool processEnds(int pid, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        size_t state = stat.rfind(") ");
        if (stat.empty() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The id that a command writes to the file at `path`; 0 when none comes
// within half a minute.
int commandPid(const std::string& path) {
    int pid = 0;
    for (int i = 0; i < 3000 && pid <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = std::atoi(readFile(path).c_str());
    }
    return pid;
}

// Starts `torvask -t` on a flow where an endless count goes to Pashtin's
// command `sh <script>`, which writes its id to command.pid, and to standard
// output as "count <n>". Once the command's input is full and the flow
// thread waits in the write, ends the interaction (standard input), which
// stops the run. `pid` is the command's id, 0 when none came.
std::unique_ptr<Child> stopWhileTheCommandIsFull(FlowRun& run, const std::string& script, int& pid) {
    auto torvask = run.startFlow(
        stepper("0", "0") + module("Counter", "counter", {"step stepper step"}) +
            module("Pashtin", "pashtin", {"command \"sh " + script + "\"", "string counter count"}) +
            module("Display", "display", {"data counter count", "prefix \"count \""}),
        run.options.with(Aida::Default).inThreadMode().withoutTestPlugins());
    pid = commandPid(run.path("command.pid"));
    EXPECT_TRUE(pid > 0 && waitForWaitingWriter(pid, 30));
    torvask->closeInput();
    return torvask;
}

// A command that reads only once told to: ending the interaction of -t
// stops the run, and the write under way waits for the command (an abort
// would give it up a second after the command last read). Once the command
// reads, every count up to the last one shown reaches it, whole.
TEST_F(PashtinFlowTest, AStoppedRunWaitsUntilTheCommandHasReadEverything) {
    // SIGTERM is ignored so that the teardown lets the command read to the
    // end of its input.
    writeFile(work + "/slow.sh",
              "trap '' TERM\necho $$ > command.pid\nwhile [ ! -e go ]; do sleep 0.05; done\nexec cat > got.txt\n");
    int slow;
    std::unique_ptr<Child> torvask = stopWhileTheCommandIsFull(*this, "slow.sh", slow);
    ASSERT_GT(slow, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(torvask->outputSoFar().find("Delete manager") == std::string::npos) << "the write was given up";
    writeFile(work + "/go", "");
    ChildResult result = torvask->wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.err);
    size_t last = result.out.rfind("count ");
    ASSERT_NE(std::string::npos, last);
    const int counted = std::atoi(result.out.c_str() + last + 6);
    EXPECT_LT(1000, counted);
    std::string expected;
    for (int n = 0; n <= counted; ++n) expected += std::to_string(n) + "\n";
    EXPECT_TRUE(read("got.txt") == expected) << "the command did not get every count up to " << counted;
}

// A command that never reads: once its pipe is full the flow thread waits in
// the write, also after the end of -t's interaction has stopped the run. A
// signal aborts it: the write gives up with one line and torvask ends, its
// command with it.
TEST_F(PashtinFlowTest, AnAbortedRunEndsThoughTheCommandDoesNotRead) {
    writeFile(work + "/hold.sh", "echo $$ > command.pid\nexec sleep 1000\n");
    int hold;
    std::unique_ptr<Child> torvask = stopWhileTheCommandIsFull(*this, "hold.sh", hold);
    ASSERT_GT(hold, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    torvask->sendSignal(SIGTERM);
    ChildResult result = torvask->wait(15);
    bool ended = processEnds(hold, 5);
    if (!ended) kill(hold, SIGKILL);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_TRUE(ended);
    EXPECT_EQ("pashtin: The run was stopped and command \"sh hold.sh\" does not read its input: what is left for it is "
              "dropped\n",
              result.err)
        << result.out;
    EXPECT_EQ(1, countLines(result.out, Match::Whole, "pashtin deleted"));
}

// The number in a file that a script wrote with one echo; 0 until then.
int pidIn(const std::string& text) { return !text.empty() && text.back() == '\n' ? std::atoi(text.c_str()) : 0; }

enum class Ending { runEnds, sigint, sigterm, interactionEnds };

// A script run by Pashtin starts a sleep, in the foreground or in the
// background. However torvask ends, the script and everything it started
// end with it, so nothing holds torvask's standard error open: `torvask ...
// 2>&1 | cat` ends. A run that ends without a signal waits for the script,
// which does not end, until Ctrl-C.
TEST_F(PashtinFlowTest, NothingTheCommandStartedOutlivesTorvask) {
    const struct {
        const char* what;
        Ending ending;
    } endings[] = {
        {"the run ends", Ending::runEnds},
        {"SIGINT", Ending::sigint},
        {"SIGTERM", Ending::sigterm},
        {"the interaction of -t ends", Ending::interactionEnds},
    };
    const struct {
        const char* what;
        const char* script;
    } scripts[] = {
        {"sleep in the foreground", "echo $$ > kid.pid\nsh -c 'echo $$ > sleep.pid; exec sleep 1000'\n"},
        {"sleep in the background", "echo $$ > kid.pid\nsleep 1000 &\necho $! > sleep.pid\nwait\n"},
    };
    const std::string pashtin = module("Pashtin", "pashtin", {"command \"sh kid.sh\""});
    // The run that ends by itself waits with Notify until the sleep runs.
    const std::string ownEnd =
        stepper("1", "0") + pashtin +
        module("Notify", "notify", {"trigger stepper step", "command \"while [ ! -s sleep.pid ]; do sleep 0.01; done\""});
    const std::string endless = stepper("0", "0.01") + pashtin;
    const std::string build = ZARN_BUILD_DIR;
    const std::string pipeline = "sh -c 'echo $$ > torvask.pid; exec \"$0\" \"$@\" 2>&1' \"$0\" \"$@\" | cat";
    for (const auto& e : endings)
        for (const auto& s : scripts) {
            SCOPED_TRACE(std::string(e.what) + ", " + s.what);
            removeTree(work);
            mkdir(work.c_str(), 0700);
            writeFile(work + "/kid.sh", s.script);
            writeFile(work + "/flow.mivet", e.ending == Ending::runEnds ? ownEnd : endless);
            const std::vector<std::string> options =
                e.ending == Ending::interactionEnds ? std::vector<std::string>{"-t"} : std::vector<std::string>{"-a", ""};
            std::vector<std::string> args = {"-c", pipeline, build + "/bin/torvask"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back("flow.mivet");
            Child shell("/bin/sh", args, {"ZARN_INSTALL=" + build + "/lib"}, work, capture, Input::Pipe);
            int torvask = 0, kid = 0, sleeping = 0;
            for (int i = 0; i < 3000 && (torvask == 0 || kid == 0 || sleeping == 0); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                torvask = pidIn(read("torvask.pid"));
                kid = pidIn(read("kid.pid"));
                sleeping = pidIn(read("sleep.pid"));
            }
            ASSERT_GT(sleeping, 0);
            if (e.ending == Ending::sigint) kill(torvask, SIGINT);
            if (e.ending == Ending::sigterm) kill(torvask, SIGTERM);
            if (e.ending == Ending::interactionEnds) shell.send("\n");
            if (e.ending == Ending::runEnds || e.ending == Ending::interactionEnds) {
                EXPECT_TRUE(shell.waitForOutput("waiting for command \"sh kid.sh\" to end (Ctrl-C ends it)\n", 30));
                kill(torvask, SIGINT);
            }
            ChildResult result = shell.wait(30);
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(std::vector<std::string>(), runningInGroup(kid));
            EXPECT_TRUE(processEnds(sleeping, 0));
            EXPECT_EQ(1, countLines(result.out, Match::Whole, "pashtin deleted")) << result.out;
            kill(-kid, SIGKILL);
        }
}

// The end of a run: the command's input is closed, and what it prints until
// it ends reaches the flow before the flow is taken apart.
using PashtinRunEndTest = FlowRunTest;

TEST_F(PashtinRunEndTest, EveryLineOfTheCommandArrivesWhenTheDriverDoesNotPause) {
    std::string flow = readFile(std::string(ZARN_SOURCE_DIR) + "/flows/pashtin.mivet");
    const std::string pause = "interval \"0.2\"";
    const size_t at = flow.find(pause);
    ASSERT_NE(std::string::npos, at);
    flow.replace(at, pause.size(), "interval \"0\"");
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ChildResult result = runFlow(flow);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        // Display's pieces and Notify's ticks, printed from two threads, may
        // cut into each other's lines: the numbered lines are looked for as
        // they stand after the prefix.
        EXPECT_EQ(4, countText(result.out, "from cat -n: ")) << result.out;
        size_t at = 0;
        for (int n = 1; n <= 4 && at != std::string::npos; ++n) {
            at = result.out.find("     " + std::to_string(n) + "\t" + std::to_string(n - 1) + "\n", at);
            EXPECT_NE(std::string::npos, at) << "line " << n << " of cat -n\n" << result.out;
        }
    }
}

// Caldris sends a file of five lines (and, when Pashtin is connected, the
// empty content it has read so far) to a filter that prints only once its
// input has ended.
TEST_F(PashtinRunEndTest, AFilterThatPrintsAtTheEndOfItsInputDeliversEveryLine) {
    writeFile(work + "/five.txt", "3\n1\n5\n2\n4");
    writeFile(work + "/list.txt", "five.txt\n");
    const struct {
        const char* command;
        const char* delivered;
    } cases[] = {
        {"sort", "\n1\n2\n3\n4\n5\n"},
        {"tr 0-9 a-j", "\nd\nb\nf\nc\ne\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        unlink((work + "/out.txt").c_str());
        ChildResult result = runFlow(
            module("Caldris", "caldris", {"listfile \"list.txt\""}) +
            module("Pashtin", "pashtin", {std::string("command \"") + c.command + "\"", "string caldris data"}) +
            module("Pennoch", "pennoch", {"filename \"out.txt\"", "suffix \"\"", "data pashtin string"}));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.delivered, read("out.txt"));
    }
}

// Two commands in a row, the second declared first: the end of the run
// finishes the first before it closes the second's input, so the lines that
// the first prints only at the end of its input pass the second too, in the
// foreground and with -t.
TEST_F(PashtinRunEndTest, ACommandFedByAnotherDeliversTheOthersLastLines) {
    const std::string flow = stepper("3", "0") + module("Counter", "counter", {"step stepper step"}) +
                             module("Pashtin", "b", {"command \"cat\"", "string a string"}) +
                             module("Pashtin", "a", {"command \"sort -r\"", "string counter count"}) +
                             module("Pennoch", "pennoch", {"filename \"out.txt\"", "suffix \"\"", "data b string"});
    for (bool threadMode : {false, true}) {
        SCOPED_TRACE(threadMode ? "-t" : "foreground");
        unlink((work + "/out.txt").c_str());
        std::unique_ptr<Child> torvask =
            startFlow(flow, threadMode ? options.with(Aida::Default).inThreadMode().piped() : options.piped());
        // With -t the interaction (the built-in AIDA system's, which waits for
        // its input to end) ends once the driver is done.
        EXPECT_TRUE(torvask->waitForOutput("Stop()\n", 60));
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        // a's lines keep their line feed, and b's input adds one.
        EXPECT_EQ("2\n\n1\n\n0\n\n", read("out.txt"));
    }
}

// The text of `file` once it holds `text`; what it holds after `seconds`
// otherwise.
std::string waitForText(const std::string& file, const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string now = readFile(file);
    while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = readFile(file);
    }
    return now;
}

// A command that does not end when its input ends is waited for, as a
// shell pipeline waits, with one line; a signal ends the wait, the command
// and torvask.
TEST_F(PashtinRunEndTest, ACommandThatDoesNotEndIsWaitedForUntilASignal) {
    writeFile(work + "/sleeper.sh", "echo $$ > command.pid\nexec sleep 600\n");
    std::unique_ptr<Child> torvask = startFlow(
        stepper("1", "0") + module("Pashtin", "pashtin", {"command \"sh sleeper.sh\""}), options.piped());
    const int sleeping = commandPid(work + "/command.pid");
    ASSERT_GT(sleeping, 0);
    const std::string waiting =
        "pashtin: The run has ended; waiting for command \"sh sleeper.sh\" to end (Ctrl-C ends it)\n";
    EXPECT_EQ(waiting, waitForText(capture + "/stderr", waiting, 30));
    EXPECT_EQ(std::string::npos, torvask->outputSoFar().find("pashtin deleted"));
    torvask->sendSignal(SIGTERM);
    ChildResult result = torvask->wait(15);
    const bool ended = processEnds(sleeping, 5);
    if (!ended) kill(sleeping, SIGKILL);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_TRUE(ended);
    EXPECT_EQ(waiting, result.err);
    EXPECT_EQ(1, countLines(result.out, Match::Whole, "Delete manager done"));
}

// The command's output comes back to its input through a Multiplex and
// doubles at every turn: the loop is cut with a line, and the run ends by
// itself, in the foreground and with -t. One step starts the loop: a second
// would enter the Multiplex from the flow thread while the reader is in it,
// which changes its output's type under the other thread (the README leaves
// such flows to the user). The flow thread's one entry may still overlap
// the reader's first, which ThreadSanitizer reports, so this suite stays out
// of the ThreadSanitizer run.
using CommandLoopTest = FlowRunTest;

TEST_F(CommandLoopTest, ALoopThroughPashtinsCommandIsCut) {
    const std::string flow = module("Stepper", "st", {"steps \"1\"", "interval \"0.1\""}) +
                             module("Multiplex", "x", {"inputs \"a b\"", "a st step", "b p string"}) +
                             module("Pashtin", "p", {"command \"cat\"", "string x out"}) +
                             module("Counter", "c", {"step p string"});
    const std::string cut = "p: The loop through command \"cat\" was cut: what its output sends back to its input is dropped\n";
    for (bool threadMode : {false, true}) {
        SCOPED_TRACE(threadMode ? "-t" : "foreground");
        std::unique_ptr<Child> torvask =
            startFlow(flow, threadMode ? options.with(Aida::Default).inThreadMode().piped() : options.piped());
        EXPECT_EQ(cut, waitForText(capture + "/stderr", cut, 60));
        // Ends the interaction of -t.
        torvask->closeInput();
        ChildResult result = torvask->wait(60);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(cut, result.err);
        EXPECT_EQ(1, countLines(result.out, Match::Whole, "Delete manager done"));
    }
}

// Pashtin's lines go to a Multiplier that is declared, and so connected,
// before it: its receivers are added while the command prints.
std::string receiversBehind(const std::string& command, int receivers) {
    std::string flow = module("Multiplier", "m", {"number p string"}) +
                       module("Pashtin", "p", {"command \"" + command + "\""});
    for (int i = 0; i < receivers; ++i) {
        const std::string n = std::to_string(i);
        flow += i % 2 == 0 ? module("Multiplier", "r" + n, {"number m product"})
                           : module("Display", "d" + n, {"data m product", "prefix \"d" + n + " \""});
    }
    return flow;
}

// A line that the command prints while the flow is being built reaches
// every receiver that the flow file connects.
TEST_F(PashtinRunEndTest, LinesWaitUntilTheFlowIsBuilt) {
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ChildResult result = runFlow(receiversBehind("echo 5", 40));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.err);
        for (int i = 1; i < 40; i += 2) EXPECT_EQ(1, countLines(result.out, Match::Whole, "d" + std::to_string(i) + " 5"));
    }
}

// A command that prints for ever while the flow is built, while it runs
// and while a signal ends it: no delivery runs along connections that are
// made or taken apart meanwhile.
TEST_F(PashtinRunEndTest, AnEndlessCommandDeliversOnlyWhileTheFlowStands) {
    const struct {
        const char* name;
        std::string flow;
    } cases[] = {
        {"a Multiplier with 40 receivers", receiversBehind("yes 5", 40)},
        {"six modules",
         module("Multiplier", "m", {"number p string"}) + module("Multiplier", "x", {"number m product"}) +
             module("Pashtin", "p", {"command \"yes 5\""}) +
             module("Display", "dp", {"data p string", "prefix \"dp \""}) +
             module("Display", "d1", {"data m product", "prefix \"d1 \""}) +
             module("Display", "dx", {"data x product", "prefix \"dx \""})},
    };
    for (const auto& c : cases)
        for (int run = 0; run < 50; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            std::unique_ptr<Child> torvask = startFlow(c.flow, options.piped());
            EXPECT_TRUE(torvask->waitForOutput("d1 5\n", 60));
            torvask->sendSignal(SIGTERM);
            ChildResult result = torvask->wait(60);
            ASSERT_FALSE(result.timedOut);
            EXPECT_EQ(SIGTERM, result.termSignal) << result.err.substr(0, 2000);
            EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err.substr(0, 4000);
            EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err.substr(0, 4000);
            EXPECT_EQ(1, countLines(result.out, Match::Whole, "Delete manager done"));
        }
}

TEST_F(PashtinFlowTest, AnEmptyCommandStartsNothing) {
    std::unique_ptr<Child> torvask = startFlow(pipeFlow({""}));
    torvask->send("dropped\n");
    torvask->closeInput();
    ChildResult result = torvask->wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(kLifeBefore + runningLine("") + kLifeAfter, moduleLines(result.out));
    EXPECT_EQ("", read("out.txt"));
}

// In-process: the module's threads, children and descriptors are seen from
// the test. The collector is declared first, so the module goes first.
class PashtinTest : public ::testing::Test {
protected:
    void SetUp() override {
        threadsBefore = threadCount();
        descriptorsBefore = descriptorCount();
        pashtin->AddReceiver(0, &collector, 0);
    }

    // Deletes the module: afterwards no child, thread or descriptor of it is left.
    void destroyAndCheckNothingIsLeft() {
        pashtin.destroy();
        EXPECT_EQ(std::vector<std::string>(), childrenOf(getpid()));
        EXPECT_EQ(threadsBefore, threadCountSettledAt(threadsBefore));
        EXPECT_EQ(descriptorsBefore, descriptorCount());
    }

    Collector collector;
    Instance pashtin{"Pashtin", "pashtin"};
    int threadsBefore = 0;
    int descriptorsBefore = 0;
};

TEST_F(PashtinTest, LinesArriveInOrderAndAnUnendedLastLineToo) {
    std::vector<std::string> counted;
    for (int i = 1; i <= 20000; ++i) counted.push_back(std::to_string(i) + "\n");
    const struct {
        const char* command;
        std::vector<std::string> lines;
    } cases[] = {
        {"seq 1 20000", counted},
        {"printf abc", {"abc"}},
        {"printf a\\nb\\n\\nc", {"a\n", "b\n", "\n", "c"}},
    };
    size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        pashtin.set("command", c.command);
        ASSERT_TRUE(collector.waitForCount(before + c.lines.size(), 30));
        std::vector<std::string> values = collector.values();
        EXPECT_EQ(c.lines, std::vector<std::string>(values.begin() + static_cast<long>(before), values.end()));
        before = values.size();
    }
    destroyAndCheckNothingIsLeft();
}

TEST_F(PashtinTest, LongLinesArriveInPiecesOfAtMost9999Characters) {
    pashtin.set("command", "cat");
    const struct {
        size_t length;  // without the line feed
        std::vector<size_t> pieces;
    } cases[] = {
        {9998, {9999}},
        {9999, {9999, 1}},
        {25000, {9999, 9999, 5003}},
    };
    size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string line(c.length, 'x');
        pashtin->SetInput("string", &line[0]);
        ASSERT_TRUE(collector.waitForCount(before + c.pieces.size(), 30));
        std::vector<std::string> values = collector.values();
        std::string joined;
        std::vector<size_t> sizes;
        for (size_t i = before; i < values.size(); ++i) {
            sizes.push_back(values[i].size());
            joined += values[i];
        }
        EXPECT_EQ(c.pieces, sizes);
        EXPECT_EQ(line + "\n", joined);
        before = values.size();
    }
    destroyAndCheckNothingIsLeft();
}

bool hasChildNamed(const std::string& name) {
    for (const std::string& child : childrenOf(getpid()))
        if (child.size() > name.size() && child.compare(child.size() - name.size() - 1, std::string::npos, " " + name) == 0)
            return true;
    return false;
}

TEST_F(PashtinTest, ANewCommandEndsAndReapsTheRunningOne) {
    pashtin.set("command", "sleep 30");
    ASSERT_TRUE(hasChildNamed("sleep"));
    pashtin.set("command", "cat");
    // The sleep is gone, not even a zombie; cat is the only child.
    std::vector<std::string> children = childrenOf(getpid());
    ASSERT_EQ(1u, children.size());
    EXPECT_TRUE(hasChildNamed("cat")) << children[0];
    std::string text = "still piped";
    pashtin->SetInput("string", &text[0]);
    ASSERT_TRUE(collector.waitForCount(1, 30));
    EXPECT_EQ(std::vector<std::string>{"still piped\n"}, collector.values());
    pashtin->Reset();
    children = childrenOf(getpid());
    EXPECT_EQ(1u, children.size());
    destroyAndCheckNothingIsLeft();
}

TEST_F(PashtinTest, AFailedStartLeavesNothingRunning) {
    pashtin.set("command", "/nonexistent/zarn-program");
    EXPECT_EQ(std::vector<std::string>(), childrenOf(getpid()));
    EXPECT_EQ(threadsBefore, threadCountSettledAt(threadsBefore));
    std::string text = "dropped";
    pashtin->SetInput("string", &text[0]);
    // A directory is found but cannot be run.
    pashtin.set("command", "/");
    EXPECT_EQ(std::vector<std::string>(), childrenOf(getpid()));
    EXPECT_EQ(0u, collector.count());
    destroyAndCheckNothingIsLeft();
}

TEST_F(PashtinTest, ACommandThatIgnoresSIGTERMIsKilled) {
    ScratchDir dir;
    std::string script = dir.path() + "/stubborn";
    writeFile(script, "#!/bin/sh\ntrap '' TERM\necho ready\nwhile :; do sleep 1; done\n");
    chmod(script.c_str(), 0700);
    pashtin.set("command", script);
    ASSERT_TRUE(collector.waitForCount(1, 30));
    EXPECT_EQ(std::vector<std::string>{"ready\n"}, collector.values());
    destroyAndCheckNothingIsLeft();
}

// Descriptors of this process, even those without close-on-exec, stay
// here: ls sees its pipes, standard error and the directory it lists.
TEST_F(PashtinTest, TheChildGetsOnlyItsPipesAndStandardError) {
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    pashtin.set("command", "ls /proc/self/fd");
    ASSERT_TRUE(collector.waitForCount(4, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ((std::vector<std::string>{"0\n", "1\n", "2\n", "3\n"}), collector.values());
    close(leaked);
    destroyAndCheckNothingIsLeft();
}

// head reads one line and ends: what follows is dropped without SIGPIPE
// ending this process and without the module waiting on a full pipe.
TEST_F(PashtinTest, ACommandThatStopsReadingNeitherBlocksNorKills) {
    pashtin.set("command", "head -n 1");
    std::string first = "first";
    pashtin->SetInput("string", &first[0]);
    ASSERT_TRUE(collector.waitForCount(1, 30));
    std::string big(10000, 'y');
    for (int i = 0; i < 200; ++i) pashtin->SetInput("string", &big[0]);
    EXPECT_EQ(std::vector<std::string>{"first\n"}, collector.values());
    destroyAndCheckNothingIsLeft();
}

// A write that waits for a command that does not read ends when another
// thread restarts the command; what is sent afterwards reaches the command.
TEST_F(PashtinTest, ARestartEndsAWriteThatWaitsForTheCommand) {
    pashtin.set("command", "sleep 1000");
    std::atomic<bool> written(false);
    std::thread writer([&] {
        std::string big(1 << 20, 'z');
        pashtin->SetInput("string", &big[0]);
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(written) << "the write did not wait for the command";
    pashtin->Reset();
    writer.join();
    pashtin.set("command", "cat");
    std::string text = "after";
    pashtin->SetInput("string", &text[0]);
    ASSERT_TRUE(collector.waitForCount(1, 30));
    EXPECT_EQ(std::vector<std::string>{"after\n"}, collector.values());
    destroyAndCheckNothingIsLeft();
}

TEST_F(PashtinTest, AReceiverMayRestartTheCommandFromTheReaderThread) {
    Corvane* module = pashtin.get();
    collector.onValue = [module](const std::string& line) {
        std::string next = "echo second";
        if (line == "first\n") module->SetInput("command", &next[0]);
    };
    pashtin.set("command", "echo first");
    ASSERT_TRUE(collector.waitForCount(2, 30));
    EXPECT_EQ((std::vector<std::string>{"first\n", "second\n"}), collector.values());
    destroyAndCheckNothingIsLeft();
}

TEST_F(PashtinTest, ConnectionsMayChangeWhileLinesArrive) {
    collector.keep = false;
    Collector second;
    second.keep = false;
    pashtin.set("command", "yes");
    ASSERT_TRUE(collector.waitForCount(1, 30));
    for (int i = 0; i < 500; ++i) {
        pashtin->AddReceiver(0, &second, 0);
        std::this_thread::yield();
        pashtin->RemoveReceiver(0, &second, 0);
    }
    size_t seen = collector.count();
    EXPECT_TRUE(collector.waitForCount(seen + 1000, 30));
    destroyAndCheckNothingIsLeft();
}

}  // namespace
