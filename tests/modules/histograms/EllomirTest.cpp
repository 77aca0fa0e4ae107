// Ellomir under torvask with the test AIDA system: histograms filled by
// Histo and a data point set made by MbTree are emptied from the tree's
// current folder down, and nothing else changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "FlowRun.h"

namespace {

// Histograms in /Box, /Box/sub and /Keep, each filled with three values,
// and a data point set in /Box. When the values are sent, "tree" makes
// `folder` the current one, "clear" empties, "after" prints the current
// folder and "dump" writes the tree.
std::string clearFlow(const std::string& folder) {
    return "SendLists src\n"
           "\tvalues \"1 2 3\"\n"
           "Histo a\n\tfill src value\n\tpath \"/Box\"\n"
           "Histo b\n\tfill src value\n\tpath \"/Box/sub\"\n"
           "Histo keep\n\tfill src value\n\tpath \"/Keep\"\n"
           "MbTree tree\n"
           "\tpoints \"/Box/points\"\n"
           "\tfolder \"" + folder + "\"\n"
           "\tcd src done\n"
           "Ellomir clear\n\tclear src done\n"
           "MbTree after\n\tpwd src done\n"
           "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";
}

TEST(Ellomir, EmptiesHistogramsAndPointSetsFromTheCurrentFolderDown) {
    struct Case {
        std::string folder;
        bool keepCleared;
        bool boxCleared;
    } cases[] = {{"/Box", false, true}, {"/", true, true}, {"/Keep", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        zarntest::FlowRun run(zarntest::testAidaRun());
        const std::string flow = clearFlow(c.folder);
        zarntest::ChildResult result = run.runFlow(flow);
        zarntest::expectEndedWell(result);
        EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "clear instantiated").size());
        EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "clear initialized.").size());
        EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "clear deleted").size());
        // The current folder ends where it started.
        EXPECT_EQ(std::vector<std::string>{"after: pwd " + c.folder},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "after: "));
        zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
        const int box = c.boxCleared ? 0 : 3;
        EXPECT_EQ(box, tree.at("/Box/a").entries);
        EXPECT_EQ(box, tree.at("/Box/sub/b").entries);
        EXPECT_EQ(c.keepCleared ? 0 : 3, tree.at("/Keep/keep").entries);
        const zarntest::AidaObject& points = tree.at("/Box/points");
        EXPECT_EQ(c.boxCleared ? "dimension=1 size=0" : "dimension=1 size=2", points.binning);
        // Emptied, not removed: names, binnings and annotations stay.
        EXPECT_EQ("bins=100 lower=0 upper=100", tree.at("/Box/a").binning);
        EXPECT_EQ("", tree.at("/Box/a").note("Title-X"));
        EXPECT_TRUE(tree.hasFolder("/Box/sub"));
        run.expectRunsWithoutTestAida(flow);
    }
}

TEST(Ellomir, ClearsWithoutAPlotterButSaysNotInitialized) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    zarntest::ChildResult result = run.runFlow(clearFlow("/"), run.options.withEnv({"ONX_ARGS=-noplotter"}));
    zarntest::expectEndedWell(result);
    EXPECT_EQ(0u, zarntest::linesMatching(result.out, zarntest::Match::Part, "clear initialized.").size());
    // Histo makes no histograms without a plotter; the point set is there.
    EXPECT_EQ("dimension=1 size=0", zarntest::parseAidaDump(run.dump()).at("/Box/points").binning);
}

}  // namespace
