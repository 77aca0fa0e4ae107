// Display, run by torvask on flow files: prefix, value and suffix.

#include "FlowRun.h"

namespace {

using namespace zarntest;

using TextSinksTest = FlowRunTest;

// Two counts on a Display with these prefix and suffix literals.
std::string displayFlow(const std::string& prefix, const std::string& suffix) {
    std::string display = "Display display\n\tdata counter count\n";
    if (!prefix.empty()) display += "\tprefix \"" + prefix + "\"\n";
    if (suffix != "-") display += "\tsuffix \"" + suffix + "\"\n";
    return stepper("2", "0") + module("Counter", "counter", {"step stepper step"}) + display + "\n";
}

TEST_F(TextSinksTest, DisplayWritesPrefixValueAndSuffix) {
    const struct {
        const char* prefix;
        const char* suffix;  // "-" leaves the default
        const char* shown;
    } cases[] = {
        {"", "-", "0\n1\n"},
        {"Value:\\t", "-", "Value:\t0\nValue:\t1\n"},
        {"", "", "01"},
        {"<", ">\\n", "<0>\n<1>\n"},
        {"abc\\", " \\x\\\\n\\n", "abc\\0 \\x\\\\n\nabc\\1 \\x\\\\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("prefix ") + c.prefix + ", suffix " + c.suffix);
        ChildResult result = runFlow(displayFlow(c.prefix, c.suffix));
        EXPECT_EQ(std::string("Stepper running: 2, 0\n") + c.shown + "Stop()\n", runSection(result.out));
    }
}

}  // namespace
