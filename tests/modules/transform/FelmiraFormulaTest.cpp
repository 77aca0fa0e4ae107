// Felmira filling the record of formulas that Vossik announced (the flow of
// docs/modules.md), with receivers that take announcements as data: the
// formulas they compute for an announcement are not kept for the first
// record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "FlowRun.h"

namespace {

TEST(FelmiraFormula, FirstRecordComputesItsFormulasAfresh) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    zarntest::ChildResult result = run.runFlow(
        "Stepper stepper\n\tsteps \"3\"\n\tinterval \"0\"\n"
        "Counter counter\n\tstep stepper step\n"
        "Vossik formulas\n\tinputs \"twice\"\n\ttwice \"twice = 2 * count\"\n"
        "Felmira parse\n\tfevent formulas Tavrel\n\tstring counter count\n\tregex \"([0-9]+)\"\n"
        "\tproperties \"* count\"\n"
        "Graph g\n\txval \"count\"\n\tyval \"twice\"\n\tstepsize \"0\"\n\ttavrel parse fevent\n"
        "PlWindows w_g\n\tindex g index\n\tgraph g graph\n"
        "Display show\n\tdata parse fevent\n"
        "Quenby q\n\tlayout \"ITuple m = { double twice, count }\"\n\tfevent parse fevent\n"
        "AnDump dump\n\tat stepper step\n\tfile \"dump.txt\"\n");
    zarntest::expectEndedWell(result);
    EXPECT_EQ("w_g: 0 | 0\n"
              "count:\t   0 \ntwice:\t   0 \n"
              "w_g: 0 | 0 2\n"
              "count:\t   1 \ntwice:\t   2 \n"
              "w_g: 0 | 0 2 4\n"
              "count:\t   2 \ntwice:\t   4 \n",
              zarntest::joinLines(zarntest::linesMatching(zarntest::runSection(result.out), zarntest::Match::Start, {"w_g:", "count:", "twice:"})));
    EXPECT_EQ(std::vector<std::string>{}, zarntest::linesMatching(result.out, zarntest::Match::Part, "mismatch"));
    // The announcement is a row of its own.
    EXPECT_EQ("ITuple /FEventTuple title=\"Title: Tavrel\" rows=4 columns=ITuple m = { double twice, double count }\n"
              "  row 0 m=[0 rows]\n"
              "  row 1 m=[1 rows]\n"
              "    m row 0 twice=0 count=0\n"
              "  row 2 m=[1 rows]\n"
              "    m row 0 twice=2 count=1\n"
              "  row 3 m=[1 rows]\n"
              "    m row 0 twice=4 count=2\n",
              zarntest::parseAidaDump(run.dump()).blockOf("/FEventTuple"));
}

}  // namespace
