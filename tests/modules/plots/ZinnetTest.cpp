// Zinnet under torvask with the test AIDA system: points from plain
// numbers and from lists, errors, sorting, appending, running x numbers,
// element types, mixed properties, paths and the trash folder, Reset,
// formulas and a record replaced without an announcement; and the same
// flows with the built-in AIDA system and without any.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Aida;

// Record reader named src, reading the file that the write helpers save.
const std::string kReader = "Ambrel src\n\tfilename \"events.fevent\"\n";
// Dump for record flows, taken at eof.
const std::string kDumpAtEof = "AnDump dump\n\tat src eof\n\tfile \"dump.txt\"\n";
// Dump for SendLists and MaRecords flows, taken at done.
const std::string kDumpAtDone = "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";

std::string zinnet(const std::string& name, const std::string& lines) {
    // Connects the fevent input to src's Tavrel output before the module's own lines.
    return "Zinnet " + name + "\n\tfevent src Tavrel\n" + lines;
}

// Header of a two-dimensional data point set: graphHeader("app", 3) gives title="app" dimension=2
// size=3.
std::string graphHeader(const std::string& title, int size) {
    return "title=\"" + title + "\" dimension=2 size=" + std::to_string(size);
}

// Three records of the doubles t, v and dv and the int w.
void writePlainRecords(zarntest::FlowRun& run) {
    // Record i, for i from 1 to 3, holds t = i, v = 10 * i, dv = 0.5 * i and w = i, so record 3 is
    // 3, 30, 1.5 and 3.
    zarntest::EventFile file;
    file.declare("t", vorn_double);
    file.declare("v", vorn_double);
    file.declare("dv", vorn_double);
    file.declare("w", vorn_int);
    for (int i = 1; i <= 3; ++i) {
        double t = i, v = 10.0 * i, dv = 0.5 * i;
        int w = i;
        file.value(&t);
        file.value(&v);
        file.value(&dv);
        file.value(&w);
        file.endRecord();
    }
    file.save(run.path("events.fevent"));
}

// The first x and y property gives the value and the next ones the errors. One error property is
// symmetric: v 10 with dv 0.5 gives 10+0.5-0.5. Two give the upper then the lower error: asym's y
// 30 with dv 1.5 and w 3 gives 30+1.5-3. extra leaves no mark, and the option other leaves asym
// replacing its points each record.
TEST(Zinnet, PlainNumbersGiveOnePointPerRecord) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    writePlainRecords(run);
    const std::string flow =
        kReader +
        zinnet("app", "\txprops \"t\"\n\typrops \"v dv\"\n\toptions \"append\"\n") +
        zinnet("last", "\txprops \"t\"\n\typrops \"v dv\"\n") +
        zinnet("asym", "\txprops \"t dv\"\n\typrops \"v dv w extra\"\n\toptions \"other\"\n") +
        zinnet("count", "\typrops \"v\"\n\toptions \"append sort\"\n\toptions \"\"\n") + kDumpAtEof;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "app initialized.").size());
    EXPECT_EQ(0u, zarntest::linesMatching(result.out, zarntest::Match::Part, "app instantiated").size());
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    const zarntest::AidaObject& app = dump.at("/Graphs/app");
    EXPECT_EQ(graphHeader("app", 3), app.header);
    EXPECT_EQ(std::vector<std::string>{"annotation RootOpt=AL*"}, app.linesOf("annotation"));
    EXPECT_EQ((std::vector<std::string>{"point 0 1+0-0 10+0.5-0.5", "point 1 2+0-0 20+1-1", "point 2 3+0-0 30+1.5-1.5"}),
              app.linesOf("point"));
    // Without "append" each record replaces the points.
    EXPECT_EQ(std::vector<std::string>{"point 0 3+0-0 30+1.5-1.5"}, dump.at("/Graphs/last").linesOf("point"));
    EXPECT_EQ(std::vector<std::string>{"point 0 3+1.5-1.5 30+1.5-3"}, dump.at("/Graphs/asym").linesOf("point"));
    // Without an x property x counts on from the last point; options stay set.
    EXPECT_EQ((std::vector<std::string>{"point 0 0+0-0 10+0-0", "point 1 1+0-0 20+0-0", "point 2 2+0-0 30+0-0"}),
              dump.at("/Graphs/count").linesOf("point"));
    run.expectRunsWithoutTestAida(flow);
}

// Two equal records of lists.
void writeListRecords(zarntest::FlowRun& run) {
    // Sixteen properties, from paired lists with their errors to lists of each element type and
    // one plain double v. Both records are equal, so modules that replace their points look as
    // they would after one record.
    zarntest::EventFile file;
    file.declare("x", vorn_vector_double);
    file.declare("y", vorn_vector_double);
    file.declare("e1", vorn_vector_double);
    file.declare("e2", vorn_vector_double);
    file.declare("x6", vorn_vector_double);
    file.declare("y4", vorn_vector_double);
    file.declare("xs", vorn_vector_double);
    file.declare("ys", vorn_vector_double);
    file.declare("e3", vorn_vector_double);
    file.declare("vs", vorn_vector_short);
    file.declare("vstr", vorn_vector_string);
    file.declare("vb", vorn_vector_bool);
    file.declare("vu", vorn_vector_uint64);
    file.declare("vf", vorn_vector_float);
    file.declare("vi", vorn_vector_int);
    file.declare("v", vorn_double);
    std::vector<double> x = {1, 2, 3, 4, 5}, y = {10, 20, 30, 40, 50}, e1 = {1, 1, 1, 1, 1}, e2 = {2, 2, 2, 2, 2};
    std::vector<double> x6 = {1, 2, 3, 4, 5, 6}, y4 = {7, 8, 9, 10};
    std::vector<double> xs = {3, 1, 2, 1}, ys = {10, 20, 30, 40}, e3 = {0.1};
    std::vector<short> vs = {-1, 2, 3};
    std::vector<std::string> vstr = {"1.5", "abc", "2e1"};
    std::vector<bool> vb = {true, false, true};
    std::vector<unsigned long> vu = {1ul << 40, 7};
    std::vector<float> vf = {0.25f, -1.5f};
    std::vector<int> vi = {-3, 4};
    double v = 9;
    // Each record hands over the sixteen values in declaration order.
    for (int record = 0; record < 2; ++record) {
        for (const void* value : std::vector<const void*>{&x, &y, &e1, &e2, &x6, &y4, &xs, &ys, &e3, &vs, &vstr, &vb,
                                                         &vu, &vf, &vi, &v})
            file.value(value);
        file.endRecord();
    }
    file.save(run.path("events.fevent"));
}

// fewer pairs 6 x values with 4 y values and gets 4 points, the length of the shorter list.
// noxappend counts x on from the previous record, 0 to 3 and then 4 to 7, over its 8 appended
// points.
TEST(Zinnet, ListsGiveOnePointPerElement) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeListRecords(run);
    const std::string flow =
        kReader +
        zinnet("five", "\txprops \"x\"\n\typrops \"y e1 e2\"\n") +
        zinnet("fewer", "\txprops \"x6\"\n\typrops \"y4\"\n") +
        zinnet("sorted", "\txprops \"xs\"\n\typrops \"ys\"\n\toptions \"sort\"\n") +
        zinnet("shorterr", "\txprops \"xs e3\"\n\typrops \"ys e3\"\n") +
        zinnet("nox", "\typrops \"ys\"\n") +
        zinnet("noxappend", "\typrops \"ys\"\n\toptions \"append\"\n") +
        zinnet("types", "\txprops \"vs\"\n\typrops \"vstr vb\"\n") +
        zinnet("types2", "\txprops \"vu\"\n\typrops \"vf vi\"\n") + kDumpAtEof;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    EXPECT_EQ((std::vector<std::string>{"point 0 1+0-0 10+1-2", "point 1 2+0-0 20+1-2", "point 2 3+0-0 30+1-2",
                                        "point 3 4+0-0 40+1-2", "point 4 5+0-0 50+1-2"}),
              dump.at("/Graphs/five").linesOf("point"));
    EXPECT_EQ(graphHeader("fewer", 4), dump.at("/Graphs/fewer").header);
    // Equal x values keep their order in the record.
    EXPECT_EQ((std::vector<std::string>{"point 0 1+0-0 20+0-0", "point 1 1+0-0 40+0-0", "point 2 2+0-0 30+0-0",
                                        "point 3 3+0-0 10+0-0"}),
              dump.at("/Graphs/sorted").linesOf("point"));
    // Error lists shorter than the values give the last points no error.
    EXPECT_EQ((std::vector<std::string>{"point 0 3+0.1-0.1 10+0.1-0.1", "point 1 1+0-0 20+0-0", "point 2 2+0-0 30+0-0",
                                        "point 3 1+0-0 40+0-0"}),
              dump.at("/Graphs/shorterr").linesOf("point"));
    EXPECT_EQ((std::vector<std::string>{"point 0 0+0-0 10+0-0", "point 1 1+0-0 20+0-0", "point 2 2+0-0 30+0-0",
                                        "point 3 3+0-0 40+0-0"}),
              dump.at("/Graphs/nox").linesOf("point"));
    const zarntest::AidaObject& appended = dump.at("/Graphs/noxappend");
    EXPECT_EQ(graphHeader("noxappend", 8), appended.header);
    EXPECT_EQ("point 4 4+0-0 10+0-0", appended.linesOf("point").at(4));
    EXPECT_EQ("point 7 7+0-0 40+0-0", appended.linesOf("point").at(7));
    // Texts are read as the number they begin with; bools as 0 and 1.
    EXPECT_EQ((std::vector<std::string>{"point 0 -1+0-0 1.5+1-1", "point 1 2+0-0 0+0-0", "point 2 3+0-0 20+1-1"}),
              dump.at("/Graphs/types").linesOf("point"));
    // The uint64 value 1ul << 40 = 1099511627776 prints as 1.09951e+12. The int errors -3 and 4
    // are used as they come, so the first point reads 0.25+-3--3.
    EXPECT_EQ((std::vector<std::string>{"point 0 1.09951e+12+0-0 0.25+-3--3", "point 1 7+0-0 -1.5+4-4"}),
              dump.at("/Graphs/types2").linesOf("point"));
    run.expectRunsWithoutTestAida(flow);
}

// listx pairs a list x with the plain v, and plainx does the reverse. Both print the
// mixed-property error. listx keeps no points, while plainx, like missing with its absent y, gets
// one point at x 9 with y 0.
TEST(Zinnet, MixedPropertiesAreRefusedAndMissingOnesAdded) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeListRecords(run);
    const std::string flow =
        kReader +
        zinnet("listx", "\txprops \"x\"\n\typrops \"v\"\n") +
        zinnet("plainx", "\txprops \"v\"\n\typrops \"x\"\n") +
        zinnet("missing", "\txprops \"v\"\n\typrops \"nothere\"\n") +
        "EfSink sink\n\tfevent src Tavrel\n" + kDumpAtEof;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    const std::string mixed = ": Error: All properties must be vectors or all properties must be plain, but not mixed!";
    EXPECT_EQ((std::vector<std::string>{"listx" + mixed, "plainx" + mixed}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, mixed));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    EXPECT_EQ(graphHeader("listx", 0), dump.at("/Graphs/listx").header);
    EXPECT_EQ(std::vector<std::string>{"point 0 9+0-0 0+0-0"}, dump.at("/Graphs/plainx").linesOf("point"));
    EXPECT_EQ(std::vector<std::string>{"point 0 9+0-0 0+0-0"}, dump.at("/Graphs/missing").linesOf("point"));
    // The record gained the missing property, empty, before the sink saw it.
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "sink:   nothere type 18 bins 0").size())
        << result.out;
    run.expectRunsWithoutTestAida(flow);
}

// z moves twice, so its Init graph and the one at /A/B/g both go to the trash, and the emptied
// /A/B goes too. bad's path ends with a slash and names no graph, so it is refused and /D is not
// created. rel's relative sub/r lands at /sub/r.
TEST(Zinnet, PathsMoveGraphsToTheTrashAndRemoveEmptiedFolders) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "Zinnet z\n"
        "\tpath \"/A/B/g\"\n"
        "\tpath \"/C/g\"\n"
        "Zinnet bad\n"
        "\tpath \"/D/\"\n"
        "Zinnet rel\n"
        "\tpath \"sub/r\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(std::vector<std::string>{"bad: Path \"/D/\" names no graph; keeping /Graphs/bad."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "bad: "));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    EXPECT_EQ(graphHeader("g", 0), dump.at("/C/g").header);
    EXPECT_EQ(std::vector<std::string>{"annotation RootOpt=AL*"}, dump.at("/C/g").linesOf("annotation"));
    EXPECT_TRUE(dump.has("/.Trash/z"));
    EXPECT_TRUE(dump.has("/.Trash/g"));
    EXPECT_TRUE(dump.hasFolder("/A"));
    EXPECT_FALSE(dump.hasFolder("/A/B"));
    EXPECT_TRUE(dump.has("/Graphs/bad"));
    EXPECT_FALSE(dump.hasFolder("/D"));
    EXPECT_TRUE(dump.has("/sub/r"));
    // Each module plots its first graph in its own plotter at Init.
    for (const char* graph : {"/Graphs/z", "/Graphs/bad", "/Graphs/rel"})
        EXPECT_EQ(1u, zarntest::linesMatching(run.dump(), zarntest::Match::Part,
                                              std::string(" plot ") + graph + " options=\"\"")
                          .size())
            << graph;
    // Deleting the modules moves their graphs to the trash and removes the emptied folders.
    zarntest::AidaDump atExit = zarntest::parseAidaDump(run.exitDump());
    // The trash already holds a g, so the graph from /C/g arrives as g~1. /C, /sub and /Graphs are
    // emptied and removed, while /A, left over from the first move, is still there.
    EXPECT_TRUE(atExit.has("/.Trash/g~1"));
    EXPECT_TRUE(atExit.has("/.Trash/bad"));
    EXPECT_TRUE(atExit.has("/.Trash/r"));
    EXPECT_FALSE(atExit.hasFolder("/C"));
    EXPECT_FALSE(atExit.hasFolder("/sub"));
    EXPECT_FALSE(atExit.hasFolder("/Graphs"));
    EXPECT_TRUE(atExit.hasFolder("/A"));
    run.expectRunsWithoutTestAida(flow);
}

TEST(Zinnet, ResetRemovesThePointsAndPlotsAgain) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    writePlainRecords(run);
    const std::string flow =
        "EfControl ctl\n"
        "\tscript \"start:src reset:z\"\n" +
        kReader + zinnet("z", "\txprops \"t\"\n\typrops \"v\"\n\toptions \"append\"\n") + kDumpAtEof;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // The dump at eof holds all three appended points, while the graph trashed at exit is empty,
    // so the reset cleared them after the records. The four later plots show up as one log line
    // ending in (x4).
    EXPECT_EQ(graphHeader("z", 3), zarntest::parseAidaDump(run.dump()).at("/Graphs/z").header);
    zarntest::AidaDump atExit = zarntest::parseAidaDump(run.exitDump());
    EXPECT_EQ(graphHeader("z", 0), atExit.at("/.Trash/z").header);
    // Init plots the graph, then each of the three records and the reset.
    EXPECT_EQ((std::vector<std::string>{"log region \"HistogramViewer\" 0 plot /Graphs/z options=\"\"",
                                        "log region \"HistogramViewer\" 0 plot /Graphs/z options=\"\" (x4)"}),
              zarntest::linesMatching(run.exitDump(), zarntest::Match::Part, " plot "));
    run.expectRunsWithoutTestAida(flow);
}

// Records of MaRecords: lists x and y (and, through AnFormula, twice = 2x).
TEST(Zinnet, FormulasAreEvaluatedAndReplacedRecordsLookedUpAgain) {
    // MaRecords sends records built from xs and ys. The expected points show a second record with
    // each number one larger: x 1.5 2.5 8 and y 11 21 31. Without append, the formula case keeps
    // the last record, and twice = 2x gives 3 5 16. With swap and append, both records' points
    // appear, so x and y were found again in the replacing record.
    struct Case {
        const char* what;
        std::string driver;
        std::string zinnet;
        std::vector<std::string> points;
    } cases[] = {
        {"formula", "",
         "AnFormula formula\n\tfevent src fevent\n\tformula \"twice = x * 2\"\n"
         "Zinnet z\n\tfevent formula fevent\n\txprops \"x\"\n\typrops \"twice\"\n",
         {"point 0 1.5+0-0 3+0-0", "point 1 2.5+0-0 5+0-0", "point 2 8+0-0 16+0-0"}},
        {"record replaced", "\tswap \"1\"\n",
         "Zinnet z\n\tfevent src fevent\n\txprops \"x\"\n\typrops \"y\"\n\toptions \"append\"\n",
         {"point 0 0.5+0-0 10+0-0", "point 1 1.5+0-0 20+0-0", "point 2 7+0-0 30+0-0", "point 3 1.5+0-0 11+0-0",
          "point 4 2.5+0-0 21+0-0", "point 5 8+0-0 31+0-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zarntest::FlowRun run(zarntest::testAidaRun());
        const std::string flow = "MaRecords src\n\txs \"0.5 1.5 7\"\n\tys \"10 20 30\"\n" + c.driver + c.zinnet +
                                 kDumpAtDone;
        zarntest::ChildResult result = run.runFlow(flow);
        zarntest::expectEndedWell(result);
        EXPECT_EQ(c.points, zarntest::parseAidaDump(run.dump()).at("/Graphs/z").linesOf("point"));
        run.expectRunsWithoutTestAida(flow);
    }
}

TEST(Zinnet, RecordInputIgnoresValuesThatAreNoRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tvalues \"1 2 3\"\n"
        "Zinnet z\n"
        "\tfevent src raw\n"
        "\typrops \"x\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Plain values reach the fevent input on raw. They are refused once, and the graph stays at
    // size 0.
    EXPECT_EQ(std::vector<std::string>{"z: Input fevent takes Tavrels only, ignoring a value of type 18."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "z: Input"));
    EXPECT_EQ(graphHeader("z", 0), zarntest::parseAidaDump(run.dump()).at("/Graphs/z").header);
    run.expectRunsWithoutTestAida(flow);
}

// The built-in AIDA system offers no data point sets: Zinnet stops before
// its graph and says nothing but its end. Its properties are looked up all
// the same, so the records gain the missing ones as with a graph.
TEST(Zinnet, WithoutDataPointSetsOnlyTheEndIsLoggedAndMissingPropertiesAdded) {
    // This runs under the built-in system and under none, and neither run takes a dump. Only the
    // deletion line may mention z. The sink must list both nope, from xprops, and nothere, from
    // yprops, as empty properties.
    for (Aida aida : {Aida::Castrine, Aida::None}) {
        SCOPED_TRACE(aida == Aida::Castrine ? "Castrine" : "no AIDA system");
        zarntest::FlowRun run(zarntest::testAidaRun());
        writePlainRecords(run);
        zarntest::ChildResult result = run.runFlow(
            kReader + zinnet("z", "\txprops \"nope\"\n\typrops \"v nothere\"\n") + "EfSink sink\n\tfevent src Tavrel\n",
            run.options.with(aida));
        zarntest::expectEndedWell(result);
        EXPECT_EQ(std::vector<std::string>{"z deleted"},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "z "));
        EXPECT_EQ(std::vector<std::string>{"sink:   nope type 18 bins 0 min 0000000000000000 max 0000000000000000"},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "sink:   nope type"));
        EXPECT_EQ(1u,
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "sink:   nothere type 18 bins 0").size())
            << result.out;
    }
}

}  // namespace
