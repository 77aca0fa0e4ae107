// torvask run as a process: options, flow file choice, missing classes,
// the AIDA system's lines and the threaded run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

// Built from the compile-time ZARN_BUILD_DIR, so each test starts the torvask binary of this
// build.
const std::string kTorvask = std::string(ZARN_BUILD_DIR) + "/bin/torvask";
// Every refused option expects its own message followed by exactly this text on stderr.
const std::string kUsage = "Usage:\ntorvask [-ti] [-a <AIDA system>] <filename>\n";

// The manager's and the built-in AIDA system's lines before the flow loads.
const std::string kCastrineStart =
    "New manager\n"
    "Mesgrave: Loading AIDA system Castrine\n"
    "creating main factory\n"
    "Castrine::Castrine\n"
    "IAnalysisFactory found\n"
    "New manager done\n";

// What showPlotter prints with the built-in AIDA system.
const std::string kCastrineShow =
    "creating plotterfactory\n"
    "VornPlotterFactory::VornPlotterFactory\n"
    "creating plotter\n"
    "VornPlotter::VornPlotter()\n"
    "VornPlotterRegion::VornPlotterRegion()\n";

// A driver counting to `steps` into a receiver that prints each number.
std::string countFlow(int steps) {
    // countFlow(2) yields four lines with the steps value quoted as "2"; the kCount constants
    // below spell out the output of exactly that flow, so changing the step count in a test means
    // changing them too.
    return "TkCount count\n"
           "\tsteps \"" + std::to_string(steps) + "\"\n"
           "TkShow show\n"
           "\tvalue count count\n";
}

// Lines of a run of countFlow(2), from loading the flow to its end.
const std::string kCountLoad =
    "Loading: TkCount\n"
    "count instantiated\n"
    "Loading: TkShow\n"
    "show instantiated\n";
// One step, begin and end triple per step (0 and 1 for two steps), then done; in a plain run the
// receiver ends each item before the driver's next step.
const std::string kCountRun =
    "count: step 0\n"
    "show: begin 0\n"
    "show: end 0\n"
    "count: step 1\n"
    "show: begin 1\n"
    "show: end 1\n"
    "count: done\n";
// The expected order deletes show, loaded second, before count.
const std::string kCountEnd =
    "Delete manager\n"
    "show deleted\n"
    "count deleted\n"
    "Delete manager done\n";

// An endless driver feeding a receiver that takes `delay` microseconds.
std::string loopFlow(int delay) {
    // The delay line follows the value line, each tab-indented under show; loopFlow(500) keeps the
    // receiver busy per item, while loopFlow(0) lets it run as fast as it can.
    return "TkLoop loop\n"
           "TkShow show\n"
           "\tvalue loop count\n"
           "\tdelay \"" + std::to_string(delay) + "\"\n";
}

// Fixture that launches torvask as a child; work, capture and scratch are the RunDirs members that
// the helpers and tests pass on.
class TorvaskTest : public ::testing::Test, protected zarntest::RunDirs {
protected:
    std::vector<std::string> env(const std::vector<std::string>& more = {}) const {
        // ZARN_INSTALL pointing at ZARN_TEST_PLUGINS is always the first variable; a test's extra
        // variables follow it.
        std::vector<std::string> all{"ZARN_INSTALL=" + std::string(ZARN_TEST_PLUGINS)};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // Runs torvask to its end with no time limit; tests that need a limit or a piped stdin call
    // zarntest::run or Child directly.
    zarntest::ChildResult torvask(const std::vector<std::string>& args, const std::vector<std::string>& more = {}) {
        return zarntest::run(kTorvask, args, env(more), work, capture);
    }

    // Flow files go into work, the same directory handed to the child, so a bare file name as
    // operand is found there.
    void writeFlow(const std::string& name, const std::string& text) { zarntest::writeFile(work + "/" + name, text); }
};

// Drops the "Unloading: <name>" lines that the plug-in handles print when
// the process ends; their order is the catalogue's business.
std::string withoutUnloading(const std::string& text) {
    std::string kept;
    for (const std::string& line : zarntest::splitLines(text))
        if (line.rfind("Unloading: ", 0) != 0) kept += line + "\n";
    return kept;
}

TEST_F(TorvaskTest, RefusedOptionsEndBeforeAnyManager) {
    // Cases put the refused option first or after accepted ones; when two refused options appear,
    // only the first is reported, e.g. -p before -f names only -p.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-f"}, "Option '-f' obsolete.\n"},
        {{"-p", "x"}, "Option '-p' was replaced by '-a'.\n"},
        {{"-t", "-f", "flow.mivet"}, "Option '-f' obsolete.\n"},
        {{"-p", "-f"}, "Option '-p' was replaced by '-a'.\n"},
        {{"-a", "Castrine", "-f"}, "Option '-f' obsolete.\n"},
    };
    for (const Case& c : cases) {
        zarntest::ChildResult result = torvask(c.args);
        // Traces only the first argument, so the two -p cases carry the same label.
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(1, result.exitStatus);
        // Empty stdout shows the process ended before "New manager" was printed.
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.message + kUsage, result.err);
    }
}

TEST_F(TorvaskTest, PlainRunPrintsTheAidaSystemLinesAroundTheFlow) {
    writeFlow("count.mivet", countFlow(2));
    zarntest::ChildResult result = torvask({"count.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.err);
    // The AIDA start lines come before loading, and kCastrineShow sits between loading and the
    // run.
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCountEnd, withoutUnloading(result.out));
}

TEST_F(TorvaskTest, InteractAfterForegroundRun) {
    writeFlow("count.mivet", countFlow(2));
    zarntest::ChildResult result = torvask({"-i", "count.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    // With -i the plotter lines appear a second time after the run, and the prompt comes before
    // deletion.
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCastrineShow + "Hit return to exit\n" +
                  kCountEnd,
              withoutUnloading(result.out));
}

TEST_F(TorvaskTest, OnlyTheFirstOperandIsRun) {
    writeFlow("a.mivet", countFlow(2));
    writeFlow("b.mivet", "TkLoop loop\n");
    zarntest::ChildResult result = torvask({"a.mivet", "b.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    // b.mivet holds an endless TkLoop; since only count's lines appear and the process ends, the
    // second operand is never loaded.
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCountEnd, withoutUnloading(result.out));
}

TEST_F(TorvaskTest, DefaultFlowFileComesFromZarnBase) {
    // The default file is looked up under the Base subfolder of ZARN_BASE; a different, endless
    // gaussian.mivet in the working directory shows the base copy wins.
    ASSERT_EQ(0, system(("mkdir -p " + scratch + "/base/Base").c_str()));
    zarntest::writeFile(scratch + "/base/Base/gaussian.mivet", countFlow(2));
    writeFlow("gaussian.mivet", "TkLoop loop\n");
    zarntest::ChildResult result = torvask({}, {"ZARN_BASE=" + scratch + "/base"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCountEnd, withoutUnloading(result.out));
}

TEST_F(TorvaskTest, DefaultFlowFileWithoutZarnBaseIsInTheWorkingDirectory) {
    // The same default name, gaussian.mivet, is read from the working directory here.
    writeFlow("gaussian.mivet", countFlow(2));
    zarntest::ChildResult result = torvask({});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCountEnd, withoutUnloading(result.out));
}

TEST_F(TorvaskTest, MissingFlowFileStillRunsAndEndsWithStatusOne) {
    zarntest::ChildResult result = torvask({"nothere.mivet"});
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Configuration file nothere.mivet not found.\n", result.err);
    // Even without a flow the manager is built, the plotter shown and the manager deleted; only
    // the exit status and the stderr line report the missing file.
    EXPECT_EQ(kCastrineStart + kCastrineShow + "Delete manager\nDelete manager done\n", withoutUnloading(result.out));

    // With ZARN_BASE set, the message names the full path ZARN_BASE + /Base/gaussian.mivet.
    zarntest::ChildResult base = torvask({}, {"ZARN_BASE=/nonexistent/x"});
    EXPECT_EQ(1, base.exitStatus);
    EXPECT_EQ("Configuration file /nonexistent/x/Base/gaussian.mivet not found.\n", base.err);
}

TEST_F(TorvaskTest, MissingClassesAreListedSortedAndTheRestRuns) {
    // Foo is used twice and Bar once, yet each missing class is listed once and sorted, Bar before
    // Foo, though Foo comes first in the file; count and show still load and run.
    writeFlow("flow.mivet", countFlow(2) + "Foo foo\n\tx \"1\"\nBar bar\nFoo foo2\n");
    zarntest::ChildResult result = torvask({"flow.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(kCastrineStart + kCountLoad +
                  "The following classes could not be found:\n"
                  "    Bar\n"
                  "    Foo\n" +
                  kCastrineShow + kCountRun + kCountEnd,
              withoutUnloading(result.out));
}

TEST_F(TorvaskTest, EmptyAidaNameLoadsNothingAndShowsNoPlotter) {
    writeFlow("count.mivet", countFlow(2));
    // An empty name after -a gives no AIDA lines and no plotter, and even with -i no prompt
    // appears.
    zarntest::ChildResult result = torvask({"-i", "-a", "", "count.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("New manager\nNew manager done\n" + kCountLoad + kCountRun + kCountEnd, withoutUnloading(result.out));
    EXPECT_EQ("", result.err);
}

TEST_F(TorvaskTest, UnknownAidaSystemIsReportedAndTheFlowRuns) {
    writeFlow("count.mivet", countFlow(2));
    zarntest::ChildResult result = torvask({"-a", "NoSuchAida", "count.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("AIDA system NoSuchAida not found!\n", result.err);
    std::vector<std::string> lines = zarntest::splitLines(withoutUnloading(result.out));
    // lines[0] is "New manager"; the loader's line at index 2 varies, so it is only checked for
    // naming the system.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ("Mesgrave: Loading AIDA system NoSuchAida", lines[1]);
    // The loader's own text for the last file tried.
    EXPECT_NE(std::string::npos, lines[2].find("NoSuchAida"));
    // This line is printed even though the system was not found.
    EXPECT_EQ("IAnalysisFactory found", lines[3]);
    EXPECT_EQ("New manager done", lines[4]);
    // Checked in the raw output, so the run's last line and the first deletion line must be
    // adjacent there.
    EXPECT_NE(std::string::npos, result.out.find(kCountRun + kCountEnd));
}

TEST_F(TorvaskTest, UnknownOptionGetsGetoptsDiagnosticAndIsIgnored) {
    writeFlow("count.mivet", countFlow(2));
    zarntest::ChildResult result = torvask({"-z", "count.mivet"});
    EXPECT_EQ(0, result.exitStatus);
    // Only the quoted-option part of getopt's message is matched; apart from it the option changes
    // nothing.
    EXPECT_NE(std::string::npos, result.err.find("invalid option -- 'z'"));
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + kCountRun + kCountEnd, withoutUnloading(result.out));
}

// Every "begin n" of the receiver is followed by its "end n" before anything
// else of the flow, and nothing of the flow comes after "Delete manager"
// except the deletions.
void expectWholeItemsBeforeDeletion(const std::string& out) {
    std::vector<std::string> lines = zarntest::splitLines(out);
    // Only lines before the first "Delete manager" are checked for pairing.
    auto deleting = std::find(lines.begin(), lines.end(), "Delete manager");
    ASSERT_NE(lines.end(), deleting);
    std::string open;
    for (auto line = lines.begin(); line != deleting; ++line) {
        // substr(12) and substr(10) cut exactly "show: begin " and "show: end ", e.g. "7" from
        // "show: begin 7".
        if (line->rfind("show: begin ", 0) == 0) {
            // A begin while another item is open means two items overlapped.
            EXPECT_EQ("", open) << "item " << open << " not finished";
            open = line->substr(12);
        } else if (line->rfind("show: end ", 0) == 0) {
            EXPECT_EQ(open, line->substr(10));
            open.clear();
        }
    }
    EXPECT_EQ("", open) << "item " << open << " still running at deletion";
    std::vector<std::string> tail(deleting, lines.end());
    // Once Unloading lines are removed, only these four lines may follow deletion, with show
    // deleted before loop.
    std::vector<std::string> expected{"Delete manager", "show deleted", "loop deleted", "Delete manager done"};
    tail.erase(std::remove_if(tail.begin(), tail.end(),
                              [](const std::string& l) { return l.rfind("Unloading: ", 0) == 0; }),
               tail.end());
    EXPECT_EQ(expected, tail);
}

TEST_F(TorvaskTest, ThreadModeWithInputAtItsEndNeverHangs) {
    writeFlow("loop.mivet", loopFlow(0));
    // Each AIDA choice runs fifteen times, because a hang at thread shutdown may show in only some
    // runs.
    for (const std::string& aida : {std::string("Castrine"), std::string("")}) {
        for (int run = 0; run < 15; ++run) {
            SCOPED_TRACE("AIDA system '" + aida + "', run " + std::to_string(run));
            zarntest::ChildResult result =
                zarntest::run(kTorvask, {"-t", "-a", aida, "loop.mivet"}, env(), work, capture, 60);
            ASSERT_FALSE(result.timedOut);
            EXPECT_EQ(0, result.exitStatus);
            EXPECT_EQ("", result.err);
            EXPECT_NE(std::string::npos, result.out.find("loop: started\n"));
            EXPECT_NE(std::string::npos, result.out.find("loop: stopped\n"));
            bool interacted = result.out.find("Hit return to exit\n") != std::string::npos;
            // The prompt appears only with an AIDA system, matching the run without a plotter.
            EXPECT_EQ(!aida.empty(), interacted);
            expectWholeItemsBeforeDeletion(result.out);
        }
    }
}

TEST_F(TorvaskTest, ThreadModeRunsUntilTheLineThenFinishesTheItemAndDeletes) {
    writeFlow("loop.mivet", loopFlow(500));
    // A piped stdin lets the test decide when the user answers; the 500 microsecond delay keeps
    // items in flight while the prompt waits.
    zarntest::Child child(kTorvask, {"-t", "loop.mivet"}, env(), work, capture, zarntest::Input::Pipe);
    ASSERT_TRUE(child.started());
    // The flow runs while the plotter waits for the user.
    ASSERT_TRUE(child.waitForOutput("show: end 20\n", 60));
    EXPECT_TRUE(child.waitForOutput("Hit return to exit\n", 60));
    // The line feed answers the prompt; the loop must then be asked to stop and finish its current
    // item before the manager is deleted.
    child.send("\n");
    zarntest::ChildResult result = child.wait(60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.err);
    size_t requested = result.out.find("loop: stop requested\n");
    ASSERT_NE(std::string::npos, requested);
    // The stop request has to be logged before the loop reports it has stopped.
    EXPECT_LT(requested, result.out.find("loop: stopped\n"));
    expectWholeItemsBeforeDeletion(result.out);
}

TEST_F(TorvaskTest, ThreadModeWithAFiniteFlowEndsWhenTheUserDoes) {
    writeFlow("count.mivet", countFlow(2));
    zarntest::Child child(kTorvask, {"-t", "count.mivet"}, env(), work, capture, zarntest::Input::Pipe);
    // Waiting for "count: done" first means the flow has finished before the answer is sent.
    ASSERT_TRUE(child.waitForOutput("count: done\n", 60));
    child.send("\n");
    zarntest::ChildResult result = child.wait(60);
    EXPECT_EQ(0, result.exitStatus);
    // The two threads' lines interleave; each thread's own keep their order.
    std::string flow, main;
    for (const std::string& line : zarntest::splitLines(withoutUnloading(result.out))) {
        // Lines are sorted by the prefix of the flow's modules; everything else counts as the main
        // thread's.
        bool fromFlow = line.rfind("count: ", 0) == 0 || line.rfind("show: ", 0) == 0;
        (fromFlow ? flow : main) += line + "\n";
    }
    EXPECT_EQ(kCountRun, flow);
    // With the flow's lines moved out, the prompt directly follows the plotter lines on the main
    // thread.
    EXPECT_EQ(kCastrineStart + kCountLoad + kCastrineShow + "Hit return to exit\n" + kCountEnd, main);
}

// A first module that keeps its running flag after Start() (a receiver
// put first) is stopped when the interaction ends, though its thread has
// ended long before, and so before the manager goes.
TEST_F(TorvaskTest, ThreadModeStopsTheManagerAfterTheInteractionEvenWhenTheFlowHasEnded) {
    // A flow of only a receiver, so TkShow is the first module.
    writeFlow("show.mivet", "TkShow show\n");
    for (const std::string& aida : {std::string("Castrine"), std::string("")}) {
        SCOPED_TRACE("AIDA system '" + aida + "'");
        zarntest::ChildResult result = torvask({"-t", "-a", aida, "show.mivet"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(0, result.exitStatus);
        const std::string out = withoutUnloading(result.out);
        // There must be exactly one Stop(), followed by nothing but the deletion lines.
        size_t stop = out.find("Stop()\n");
        ASSERT_NE(std::string::npos, stop) << out;
        EXPECT_EQ(std::string::npos, out.find("Stop()\n", stop + 1)) << out;
        EXPECT_EQ(out.substr(stop), "Stop()\n" + std::string("Delete manager\nshow deleted\nDelete manager done\n"));
    }
}

}  // namespace
