/*
 * Runs torvask on a flow text in the test's working directory and cuts its output into parts. run
 * writes script.txt and flow.mivet there, runs the program and fails the test on a nonzero exit or
 * on "runtime error" or "Sanitizer" in standard error. module and scriptDriver build flow text.
 * runOf, loadOf and countOf split the output at the "--- run" and "--- end" lines.
 */
#include "TrFlow.h"

namespace tr {

tk::ChildResult TrFlowTest::run(const std::string& flow, const std::string& script) {
    tk::writeFile(work + "/script.txt", script);
    tk::writeFile(work + "/flow.mivet", flow);
    std::string build = ZARN_BUILD_DIR;
    // ZARN_INSTALL lists the build's lib folder, then the test plug-ins, separated by a colon.
    std::vector<std::string> env = {"ZARN_INSTALL=" + build + "/lib:" + ZARN_TEST_PLUGINS};
    tk::ChildResult result = tk::run(build + "/bin/torvask", {"-a", "", "flow.mivet"}, env, work, capture, 120);
    EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    return result;
}

std::string scriptDriver() { return module("TrScript", "script", {"script \"script.txt\""}); }

std::string module(const std::string& className, const std::string& instance,
                   std::initializer_list<std::string> inputs) {
    // Example: module("A", "a", {"x 1"}) gives "A a\n\tx 1\n\n", a header line, one tab-indented
    // line per input, then an empty line.
    std::string text = className + " " + instance + "\n";
    for (const std::string& input : inputs) text += "\t" + input + "\n";
    return text + "\n";
}

std::string runOf(const std::string& out) {
    const std::string begin = "--- run\n", end = "--- end\n";
    size_t from = out.find(begin);
    // Without the markers the whole output comes back with a "(no run) " or "(no end) " tag, so a
    // failed comparison still shows what was printed.
    if (from == std::string::npos) return "(no run) " + out;
    from += begin.size();
    size_t to = out.find(end, from);
    if (to == std::string::npos) return "(no end) " + out.substr(from);
    return out.substr(from, to - from);
}

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search resumes after each match, so overlaps are not counted: "aaa" holds "aa" once.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// Without "--- run", find gives npos and substr returns the whole output.
std::string loadOf(const std::string& out) { return out.substr(0, out.find("--- run\n")); }

}  // namespace tr
