/*
 * Runs torvask on a flow text in the test's working directory and slices its output. run writes
 * the script and flow files, then runs the program found through torvask() with the environment
 * from installWithTestPlugins(). It fails the test on a nonzero exit or on runtime-error or
 * sanitizer reports. runOf and loadOf split the output at the "--- run" line.
 */
#include "TransformFlow.h"

namespace zarntest {

ChildResult TransformFlowTest::run(const std::string& flow, const std::string& script) {
    writeFile(work + "/script.txt", script);
    writeFile(work + "/flow.mivet", flow);
    ChildResult result =
        zarntest::run(torvask(), {"-a", "", "flow.mivet"}, {installWithTestPlugins()}, work, capture, 120);
    EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    return result;
}

std::string scriptDriver() { return module("TrScript", "script", {"script \"script.txt\""}); }

std::string runOf(const std::string& out) {
    const std::string begin = "--- run\n", end = "--- end\n";
    size_t from = out.find(begin);
    // Example: for output "load\n--- run\nx\n--- end\n" the result is "x\n". A missing marker
    // returns the output with a tag in front.
    if (from == std::string::npos) return "(no run) " + out;
    from += begin.size();
    size_t to = out.find(end, from);
    if (to == std::string::npos) return "(no end) " + out.substr(from);
    return out.substr(from, to - from);
}

std::string loadOf(const std::string& out) { return out.substr(0, out.find("--- run\n")); }

}  // namespace zarntest
