#include "TransformFlow.h"

namespace tr {

tk::ChildResult TrFlowTest::run(const std::string& flow, const std::string& script) {
    tk::writeFile(work + "/script.txt", script);
    tk::writeFile(work + "/flow.mivet", flow);
    tk::ChildResult result =
        tk::run(fm::torvask(), {"-a", "", "flow.mivet"}, {fm::installWithTestPlugins()}, work, capture, 120);
    EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    return result;
}

std::string scriptDriver() { return module("TrScript", "script", {"script \"script.txt\""}); }

std::string runOf(const std::string& out) {
    const std::string begin = "--- run\n", end = "--- end\n";
    size_t from = out.find(begin);
    if (from == std::string::npos) return "(no run) " + out;
    from += begin.size();
    size_t to = out.find(end, from);
    if (to == std::string::npos) return "(no end) " + out.substr(from);
    return out.substr(from, to - from);
}

std::string loadOf(const std::string& out) { return out.substr(0, out.find("--- run\n")); }

}  // namespace tr
