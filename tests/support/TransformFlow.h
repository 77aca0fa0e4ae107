#ifndef ZARN_TESTS_SUPPORT_TRANSFORMFLOW_H
#define ZARN_TESTS_SUPPORT_TRANSFORMFLOW_H

#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "FlowRun.h"

namespace zarntest {

// Runs torvask as a process on a flow text in a private working directory,
// with the build's plug-ins and the Tr* test plug-ins on ZARN_INSTALL and
// no AIDA system. Each test has its own scratch directory.
class TransformFlowTest : public ::testing::Test, protected RunDirs {
protected:
    // Writes `script` as script.txt and `flow` as flow.mivet, then runs it.
    ChildResult run(const std::string& flow, const std::string& script = "");
};

// A TrScript instance named "script" reading script.txt: the flow's driver.
std::string scriptDriver();
// What the driver's run printed: the lines between "--- run" and "--- end".
std::string runOf(const std::string& out);
// What torvask printed before the driver's run: loading and connecting.
std::string loadOf(const std::string& out);

}  // namespace zarntest

#endif
