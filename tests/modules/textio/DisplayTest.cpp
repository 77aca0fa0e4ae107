// Display, run by torvask on flow files: prefix, value and suffix, and a
// standard output whose reader stops reading.

#include <signal.h>
#include <sys/stat.h>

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

// Standard output is a FIFO that `sleep` holds open and never reads: once
// it is full, SIGTERM still ends the run, and the process ends by it.
TEST_F(TextSinksTest, ASignalEndsAWriteToAStalledStandardOutput) {
    ASSERT_EQ(0, mkfifo((work + "/out").c_str(), 0600));
    writeFile(work + "/flow.mivet", stepper("0", "0") + module("Counter", "counter", {"step stepper step"}) +
                                        module("Display", "display",
                                               {"data counter count", "prefix \"" + std::string(1000, 'p') + "\""}));
    // The reader, with its own capture folder: torvask's open of the FIFO
    // waits for it.
    Child reader("/bin/sh", {"-c", "exec sleep 600 < out"}, {}, work, scratch);
    Child torvask("/bin/sh", {"-c", "exec '" + zarntest::torvask() + "' -a '' flow.mivet > out"},
                  {std::string("ZARN_INSTALL=") + ZARN_BUILD_DIR + "/lib"}, work, capture);
    ASSERT_TRUE(waitForStalledFifo(work + "/out", 30));
    torvask.sendSignal(SIGTERM);
    ChildResult result = torvask.wait(10);
    ASSERT_FALSE(result.timedOut) << "the write waited on";
    EXPECT_EQ(SIGTERM, result.termSignal);
    EXPECT_EQ("", result.err);
}

}  // namespace
