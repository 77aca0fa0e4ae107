// Recipes that docs/modules.md gives, followed as a user follows them: the
// shell commands it names, then the flow under torvask.

#include "FlowRun.h"

namespace docs {
namespace {

// The recipes run as a user runs them: with the build's plug-ins only.
class GuideRecipe : public zarntest::FlowRunTest {
protected:
    GuideRecipe() : FlowRunTest(zarntest::RunOptions().withoutTestPlugins()) {}
};

// Felmira uses the first match of each string, and a file that Caldris sends
// is one string: one file per line gives one record per line.
TEST_F(GuideRecipe, FelmiraGetsOneRecordPerLineFromOneFilePerLine) {
    zarntest::writeFile(work + "/runs.txt", "run 1: energy 12.5\nrun 2: energy 7.25\nrun 3: energy 9\n");
    zarntest::writeFile(work + "/whole.list", "runs.txt\n");
    zarntest::ChildResult split =
        zarntest::run("/bin/sh", {"-c", "split -l 1 runs.txt line- && ls line-* > lines.list"}, {}, work, capture);
    ASSERT_EQ(0, split.exitStatus) << split.err;
    const struct {
        const char* list;
        const char* records;
    } cases[] = {
        {"whole.list", "run 1: energy 12.5\n"},
        {"lines.list", "run 1: energy 12.5\nrun 2: energy 7.25\nrun 3: energy 9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        zarntest::ChildResult result = runFlow(
            zarntest::module("Caldris", "reader", {"listfile \"" + std::string(c.list) + "\""}) +
            zarntest::module(
                "Felmira", "parse",
                {"string reader data", "regex \"run ([0-9]+): energy ([-0-9.]+)\"", "properties \"* run energy\""}) +
            zarntest::module("Gralmet", "render", {"fevent parse fevent", "format \"run %{run}: energy %{energy}\""}) +
            zarntest::module("Display", "show", {"data render string"}));
        EXPECT_EQ(0, result.exitStatus) << result.err;
        EXPECT_EQ(c.records,
                  zarntest::joinLines(zarntest::linesMatching(result.out, zarntest::Match::Start, {"run "})));
    }
}

}  // namespace
}  // namespace docs
