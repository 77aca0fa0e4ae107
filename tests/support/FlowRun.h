#ifndef ZARN_TESTS_SUPPORT_FLOWRUN_H
#define ZARN_TESTS_SUPPORT_FLOWRUN_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

// The one way the tests run torvask on a flow text, and read what it printed.
// Use:
// - FlowRunTest as the fixture (or FlowRun as an object inside a test): it
//   runs flows in a private working folder. RunOptions say how (AIDA
//   system, test plug-ins, standard input, time limit, shell limits,
//   variables); a fixture gives its defaults to the constructor, a run that
//   differs passes its own, e.g. runFlow(flow, options.limitedBy("ulimit -f 4")).
// - expectEndedWell to check that a run ended well (or the option checkEnd).
// - linesMatching and countLines to pick lines, joinLines to make them text
//   again; runSection (the Stepper's run) and section to cut the part of the
//   output that a driver's run printed.
// The test's thread only.
namespace zarntest {

// One class line of a flow file and its input lines; each input is what
// follows the line's tab, e.g. "steps \"3\"" or "step stepper step".
std::string module(const std::string& className, const std::string& instance,
                   std::initializer_list<std::string> inputs);
// A Stepper named "stepper" with these literal steps and interval.
std::string stepper(const std::string& steps, const std::string& interval);
// A TrScript instance named "script" reading script.txt: the flow's driver.
std::string scriptDriver();
// `count` numbers "first first+1 ..." separated by blanks.
std::string ramp(int count, int first = 0);

// How a line matches a pattern: the whole line, its beginning, or any part.
enum class Match { Whole, Start, Part };
// The lines of `text` (without their line feeds) that match one of
// `patterns` as `how` says, in order.
std::vector<std::string> linesMatching(const std::string& text, Match how, std::initializer_list<std::string> patterns);
std::vector<std::string> linesMatching(const std::string& text, Match how, const std::string& pattern);
// How many lines of `text` match `pattern` as `how` says.
int countLines(const std::string& text, Match how, const std::string& pattern);
// The lines as one text, each with its line feed.
std::string joinLines(const std::vector<std::string>& lines);
// How often `piece` occurs in `text`.
int countText(const std::string& text, const std::string& piece);

// Whether a cut keeps the lines it begins and ends with.
enum class Edges { Kept, Dropped };
// The part of `out` from the first line that begins with `first` through
// the next line `last`; with Edges::Dropped only the lines between them.
// The whole of `out` when there is no such part.
std::string section(const std::string& out, const std::string& first, Edges edges = Edges::Kept,
                    const std::string& last = "Stop()");
// The Stepper's run: from "Stepper running: ..." through "Stop()".
std::string runSection(const std::string& out, Edges edges = Edges::Kept);
// What the TrScript driver's run printed: the lines between "--- run" and
// "--- end".
std::string runOf(const std::string& out);
// What torvask printed before the TrScript driver's run: loading and
// connecting.
std::string loadOf(const std::string& out);

// The run ended by itself with status 0 and without a sanitizer report.
void expectEndedWell(const ChildResult& result);

// The build's torvask.
std::string torvask();

// Whether the hard stack limit lets a run's `ulimit -s` reach `kib` KiB
// (0: unlimited). Where the user's shell fixed it lower, a case that needs
// more cannot be set up and is skipped.
bool stackLimitReachable(unsigned long kib);

// Which AIDA system a run loads: torvask's default (no -a), none, the
// built-in one, or the test system (its exit dump goes to exit-dump.txt).
enum class Aida { Default, None, Castrine, Test };

// How torvask runs a flow. The defaults: no AIDA system, the build's and
// the test plug-ins, standard input from /dev/null, 120 s, no check.
struct RunOptions {
    Aida aida = Aida::None;
    // With -t: torvask reads standard input while the flow runs.
    bool threadMode = false;
    // ZARN_INSTALL names the test plug-ins after the build's.
    bool testPlugins = true;
    Input input = Input::DevNull;
    // A run still going after this long is killed (ChildResult::timedOut).
    double seconds = 120;
    // Where the flow text is written, below the working folder.
    std::string flowFile = "flow.mivet";
    // Shell commands (e.g. "ulimit -f 4") that a bash runs before it becomes
    // torvask, so that they bind this run alone.
    std::string limits;
    // Variables ("NAME=value") added to the run's environment.
    std::vector<std::string> env;
    // runFlow checks the end with expectEndedWell.
    bool checkEnd = false;

    // Copies with one option changed.
    RunOptions with(Aida system) const;
    RunOptions withEnv(const std::vector<std::string>& variables) const;
    RunOptions inThreadMode() const;
    RunOptions withoutTestPlugins() const;
    RunOptions piped() const;
    RunOptions within(double limit) const;
    RunOptions at(const std::string& path) const;
    // A run under limits may end any way: no check.
    RunOptions limitedBy(const std::string& shellLimits) const;
    RunOptions endingWell() const;
};

// The options of the AIDA module tests: the test AIDA system.
RunOptions testAidaRun();

// Runs torvask on flow texts in a private working folder ("work" below a
// scratch folder that is removed with this object), the flow's files
// beside it. `options` are the defaults of the runs.
class FlowRun : public RunDirs {
public:
    explicit FlowRun(RunOptions defaults = {}) : options(std::move(defaults)) {}

    // Writes `flow` at the options' flow file and runs torvask on it to its end.
    ChildResult runFlow(const std::string& flow) { return runFlow(flow, options); }
    ChildResult runFlow(const std::string& flow, const RunOptions& how);
    // The same, started; the caller feeds it (Input::Pipe) and waits.
    std::unique_ptr<Child> startFlow(const std::string& flow) { return startFlow(flow, options); }
    std::unique_ptr<Child> startFlow(const std::string& flow, const RunOptions& how);
    // Writes `script` as script.txt, the TrScript driver's script, then runs
    // `flow` with the options.
    ChildResult runScript(const std::string& flow, const std::string& script = "");
    // Runs torvask with exactly these arguments, and the options' plug-ins,
    // time limit and variables plus `env`.
    ChildResult runTorvask(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    // Runs `flow` with the built-in AIDA system and with none: each run
    // ends well and leaves no AIDA dump.
    void expectRunsWithoutTestAida(const std::string& flow);

    // A file of the working folder: its path, writing it, reading it ("" when missing).
    std::string path(const std::string& name) const { return work + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    // A private folder beside the working folder, made on first use.
    std::string folder(const std::string& name) const;
    // The entries of the working folder, sorted, without the flow file.
    std::vector<std::string> entries() const;
    // The dump that the test AIDA system wrote at exit, and a file of the
    // working folder (AnDump writes dump.txt).
    std::string exitDump() const { return read("exit-dump.txt"); }
    std::string dump(const std::string& name = "dump.txt") const { return read(name); }
    // Waits until file `name` holds at least `lines` lines; false after `seconds`.
    bool waitForLines(const std::string& name, size_t lines, double seconds) const;
    // Waits until file `name` holds exactly `text`; false after `seconds`.
    bool waitForFile(const std::string& name, const std::string& text, double seconds) const;

    RunOptions options;

private:
    std::unique_ptr<Child> start(const std::vector<std::string>& args, const RunOptions& how);
};

// FlowRun as a fixture: each test has its own working folder.
class FlowRunTest : public ::testing::Test, public FlowRun {
protected:
    explicit FlowRunTest(RunOptions defaults = {}) : FlowRun(std::move(defaults)) {}
};

}  // namespace zarntest

#endif
