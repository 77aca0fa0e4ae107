#ifndef ZARN_TESTS_SUPPORT_FLOWRUN_H
#define ZARN_TESTS_SUPPORT_FLOWRUN_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zarntest {

// One class line of a flow file and its input lines; each input is what
// follows the line's tab, e.g. "steps \"3\"" or "step stepper step".
std::string module(const std::string& className, const std::string& instance,
                   std::initializer_list<std::string> inputs);
// A Stepper named "stepper" with these literal steps and interval.
std::string stepper(const std::string& steps, const std::string& interval);

// The run's part of a standard output: from the line "Stepper running: ..."
// through the "Stop()" line; the whole output when there is no such part.
std::string runSection(const std::string& out);
// How often `line` (without its line feed) stands as a whole line in `text`.
int countLines(const std::string& text, const std::string& line);
// How often `piece` occurs in `text`.
int countText(const std::string& text, const std::string& piece);
// The part of a standard output from the line `first` (without its line
// feed) through the next "Stop()" line; the whole output when there is no
// such part.
std::string section(const std::string& out, const std::string& first);

// The build's torvask.
std::string torvask();
// The variable "ZARN_INSTALL=..." that finds the build's plug-ins and the
// test plug-ins.
std::string installWithTestPlugins();

// Runs torvask as a process on flow texts, in a private working directory,
// with ZARN_INSTALL naming the build's plug-ins. Each test has its own
// scratch directory.
class FlowRunTest : public ::testing::Test, protected RunDirs {
protected:
    // Writes `flow` as flow.mivet in the working directory and runs
    // `torvask <options> flow.mivet` with standard input from /dev/null.
    // Without options no AIDA system is loaded.
    ChildResult runFlow(const std::string& flow, const std::vector<std::string>& options = {"-a", ""});
    // The same, started with a pipe for standard input; the caller waits.
    std::unique_ptr<Child> startFlow(const std::string& flow, const std::vector<std::string>& options);
    // Runs torvask with exactly these arguments and extra variables.
    ChildResult runTorvask(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

    // A file of the working directory; "" when missing.
    std::string workFile(const std::string& name) const;
    // Waits until `name` holds at least `lines` lines; false after `seconds`.
    bool waitForLines(const std::string& name, size_t lines, double seconds) const;
};

// Runs torvask on flow texts like FlowRunTest, with the test plug-ins
// found too.
class RoutingFlowTest : public FlowRunTest {
protected:
    // Writes `flow` at `path` below the working directory and starts
    // `torvask -a "" <path>` there.
    std::unique_ptr<Child> start(const std::string& flow, const std::string& path = "flow.mivet") {
        writeFile(work + "/" + path, flow);
        return std::make_unique<Child>(torvask(), std::vector<std::string>{"-a", "", path},
                                       std::vector<std::string>{installWithTestPlugins()}, work, capture);
    }
    // Like start, and waits for the end of the run.
    ChildResult run(const std::string& flow, const std::string& path = "flow.mivet") {
        return start(flow, path)->wait(60);
    }
    // Writes a file below the working directory.
    void file(const std::string& path, const std::string& text) { writeFile(work + "/" + path, text); }
};

}  // namespace zarntest

#endif
