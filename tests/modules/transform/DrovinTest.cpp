// Drovin under torvask: records read by Ambrel from a file written here go
// through cuts on vector, string, scalar and formula properties; AnTally
// modules behind "pass" and "fail" note which records arrive.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

// Five records, id 1 to 5.
void writeRecords(zarntest::FlowRun& run) {
    // The nine declarations fix the order in which each record's values must be passed in the loop
    // below, because file.value takes untyped pointers with no property name, so the two lists
    // have to stay aligned.
    zarntest::EventFile file;
    file.declare("id", vorn_vector_int);
    file.declare("bla", vorn_vector_int);
    file.declare("tags", vorn_vector_string);
    file.declare("sh", vorn_vector_short);
    file.declare("big", vorn_vector_int);
    file.declare("f", vorn_vector_float);
    file.declare("u", vorn_vector_uint64);
    file.declare("scalar", vorn_double);
    file.declare("long", vorn_vector_short);
    // Only record 1 carries this list: its size of 40000 is more than a short can hold, and its
    // one 7 sits at index 39000, so "long s> 35000" and "long = 7" check that counts are not
    // truncated and that an element far into the list is still seen.
    std::vector<short> longList(40000, 0);
    longList[39000] = 7;
    // Record 1 holds the extreme values (short and int bounds, a NaN float, 1 << 63) and record 5
    // is empty in every vector; id and scalar are not fields here because the loop derives both
    // from k.
    struct Record {
        std::vector<int> bla;
        std::vector<std::string> tags;
        std::vector<short> sh;
        std::vector<int> big;
        std::vector<float> f;
        std::vector<unsigned long> u;
        std::vector<short> longList;
    } records[] = {
        {{2, 3}, {"xaby", "z"}, {32767, -32768}, {INT_MAX, INT_MIN}, {1.5f, std::nanf("")}, {5, 1ul << 63}, longList},
        {{2, 4}, {}, {}, {}, {}, {}, {}},
        {{1, 1, 2}, {"abc"}, {1}, {5}, {2.5f}, {1}, {7}},
        {{3, -2, 7}, {"ab", "ab", "cd"}, {3, -2, 7}, {0, 0}, {0.25f, 0.5f}, {3, 3}, {1, 2, 3}},
        {{}, {}, {}, {}, {}, {}, {}},
    };
    for (int k = 0; k < 5; ++k) {
        Record& r = records[k];
        std::vector<int> id = {k + 1};
        double scalar = k + 1;
        // The pointers go in the declaration order; scalar is a plain double and not a vector.
        for (const void* value : std::vector<const void*>{&id, &r.bla, &r.tags, &r.sh, &r.big, &r.f, &r.u, &scalar,
                                                          &r.longList})
            file.value(value);
        file.endRecord();
    }
    // The file is written into the run's directory under the name that kReader gives Ambrel.
    file.save(run.path("events.fevent"));
}

// passed and failed list the expected record ids, each one preceded by a blank, because
// expectTallies appends them directly after the "A" of a tally line; an empty string means that no
// record reaches that tally.
struct Cut {
    std::string text;
    std::string passed;
    std::string failed;
};

// The reader's Tavrel output, "src Tavrel", is the default source of every gate.
const char* const kReader = "Ambrel src\n\tfilename \"events.fevent\"\n";

// Drovin "cut<n>" fed by `source`, its cut given by `cutLine` (an input
// line, or nothing), with a tally behind each of its outputs.
std::string gate(const std::string& n, const std::string& source, const std::string& cutLine) {
    // cutLine is spliced in as it stands, so it must either be empty or end in a newline, or else
    // the AnTally header would run onto it.
    return "Drovin cut" + n + "\n\tfevent " + source + "\n" + cutLine + "AnTally pass" + n + "\n\tfevent cut" + n +
           " pass\n" + "AnTally fail" + n + "\n\tfevent cut" + n + " fail\n";
}

// A Drovin per cut, fed by the reader (or by `source`), with a tally
// behind each of its outputs.
std::string cutFlow(const std::vector<Cut>& cuts, const std::string& source = "src Tavrel") {
    // Gates are numbered by their position in cuts, which gives the names cut0, pass0, fail0, then
    // cut1 and so on; expectTallies relies on this.
    std::string flow = kReader;
    for (size_t i = 0; i < cuts.size(); ++i)
        flow += gate(std::to_string(i), source, "\tcut \"" + cuts[i].text + "\"\n");
    return flow;
}

// Each tally must print exactly one line containing "pass<n>: " or "fail<n>: ", so the expected
// list has a single element; "pass1: " does not occur inside "pass11: ", so the indices do not
// collide.
void expectTallies(const zarntest::ChildResult& result, const std::vector<Cut>& cuts) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    for (size_t i = 0; i < cuts.size(); ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(std::vector<std::string>{"pass" + n + ": A" + cuts[i].passed},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "pass" + n + ": "))
            << cuts[i].text;
        EXPECT_EQ(std::vector<std::string>{"fail" + n + ": A" + cuts[i].failed},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "fail" + n + ": "))
            << cuts[i].text;
    }
}

TEST(Drovin, CutsOnVectorsPassAndFailRecords) {
    // bla holds {2,3}, {2,4}, {1,1,2}, {3,-2,7} and {}: for "bla = 1 3 6", records 1, 3 and 4 each
    // contain one of the listed values, and for "bla d> 8" only record 4 has a spread above 8 (7 -
    // (-2) = 9). "s<" and "s=" compare sizes (2, 2, 3, 3, 0), and "d= 0" is passed only by the
    // empty record 5.
    const std::vector<Cut> cuts = {
        {"bla = 1 3 6", " 1 3 4", " 2 5"},
        {"bla < 0", " 4", " 1 2 3 5"},
        {"bla > 6.5", " 4", " 1 2 3 5"},
        {"bla m= 2", " 1 2 3", " 4 5"},
        {"bla d> 8", " 4", " 1 2 3 5"},
        {"bla d= 0", " 5", " 1 2 3 4"},
        {"bla s< 3", " 1 2 5", " 3 4"},
        {"bla s= 3 0", " 3 4 5", " 1 2"},
        {"bla = 0", "", " 1 2 3 4 5"},
        {"bla =", "", " 1 2 3 4 5"},
        {"scalar > 0", "", " 1 2 3 4 5"},
        {"tags grep ab", " 1 3 4", " 2 5"},
        {"tags grep", "", " 1 2 3 4 5"},
        {"tags m= 2", " 1 4", " 2 3 5"},
        {"tags s> 0", " 1 3 4", " 2 5"},
        {"f > 1", " 1 3", " 2 4 5"},
        {"f m= 2", " 1 4", " 2 3 5"},
        {"u = 3", " 4", " 1 2 3 5"},
    };
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeRecords(run);
    zarntest::ChildResult result = run.runFlow(cutFlow(cuts));
    expectTallies(result, cuts);
    run.expectRunsWithoutTestAida(cutFlow(cuts));
}

TEST(Drovin, CountsAndSpreadsNeitherTruncateNorOverflow) {
    // The spreads exceed their element types: 32767 - (-32768) = 65535 for sh, INT_MAX - INT_MIN =
    // 4294967295 for big, and 2^63 - 5 (about 9.22e18) for u, so any truncation or wraparound
    // would fail record 1.
    const std::vector<Cut> cuts = {
        {"sh d> 65000", " 1", " 2 3 4 5"},
        {"big d> 4e9", " 1", " 2 3 4 5"},
        {"u d> 9e18", " 1", " 2 3 4 5"},
        {"long s> 35000", " 1", " 2 3 4 5"},
        {"long = 7", " 1 3", " 2 4 5"},
        {"long m= 2", " 1", " 2 3 4 5"},
    };
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeRecords(run);
    zarntest::ChildResult result = run.runFlow(cutFlow(cuts));
    expectTallies(result, cuts);
}

TEST(Drovin, CutsThatCannotApplyBlockWithTheirMessages) {
    // String operators on tags, grep on ints, an unknown operator and a property that does not
    // exist all block every record; what differs between them is how often each complaint is
    // printed, which the checks below pin down.
    const std::vector<Cut> cuts = {
        {"tags = 1", "", " 1 2 3 4 5"},
        {"tags d< 5 6", "", " 1 2 3 4 5"},
        {"bla grep 1", "", " 1 2 3 4 5"},
        {"bla ~ 3", "", " 1 2 3 4 5"},
        {"gone > 1", "", " 1 2 3 4 5"},
    };
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeRecords(run);
    zarntest::ChildResult result = run.runFlow(cutFlow(cuts));
    expectTallies(result, cuts);
    // The operator complaint is printed once per record, 5 in all; cut1 prints it 10 times, twice
    // per record, as its cut has two values.
    EXPECT_EQ(
        5u,
        zarntest::linesMatching(result.out, zarntest::Match::Part, "cut0: operation not valid for strings.").size());
    EXPECT_EQ(
        10u,
        zarntest::linesMatching(result.out, zarntest::Match::Part, "cut1: operation not valid for strings.").size());
    EXPECT_EQ(
        5u,
        zarntest::linesMatching(result.out, zarntest::Match::Part, "cut2: grep not applicable for non-strings").size());
    // An operator that is not understood is reported only once, not once per record.
    EXPECT_EQ(std::vector<std::string>{"cut3: I don't understand '~'. Blocking."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "cut3: "));
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "FlowProperty gone not found.").size());
    EXPECT_EQ(std::vector<std::string>{"cut4: Cut property gone not found. Blocking."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "cut4: "));
}

// Until a cut is set (and with an empty one) the cut's path is empty: the
// first record looks it up, which the record reports, and the gate blocks.
TEST(Drovin, WithoutACutTheEmptyPathIsLookedUpAndEveryRecordFails) {
    // The double blank in these messages is where an empty property name lands.
    const std::vector<std::string> lookedUp = {"FlowProperty  not found.", "cut0: Cut property  not found. Blocking."};
    const std::string notUnderstood = "cut0: I don't understand ''. Blocking.";
    // Three cases: no cut line at all, an empty cut and a blank cut; the last two first report
    // that they cannot understand '' and then perform the same lookup of the empty name.
    const struct {
        const char* cutLine;
        std::vector<std::string> lines;
    } cases[] = {
        {"", lookedUp},
        {"\tcut \"\"\n", {notUnderstood, lookedUp[0], lookedUp[1]}},
        {"\tcut \"  \"\n", {notUnderstood, lookedUp[0], lookedUp[1]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cutLine);
        zarntest::FlowRun run(zarntest::testAidaRun());
        writeRecords(run);
        zarntest::ChildResult result = run.runFlow(kReader + gate("0", "src Tavrel", c.cutLine));
        // The cut line serves only as the failure message here; every record fails.
        expectTallies(result, {{c.cutLine, "", " 1 2 3 4 5"}});
        std::vector<std::string> lines;
        for (const std::string& line : zarntest::splitLines(result.out))
            if (line.find("not found.") != std::string::npos || line.rfind("cut0: ", 0) == 0) lines.push_back(line);
        EXPECT_EQ(c.lines, lines);
    }
}

// twice = bla * 2 gives {4,6}, {4,8}, {2,2,4}, {6,-4,14} and {}: only record 4 has a value above
// 10 (14), and records 1 to 3 each contain a 4.
TEST(Drovin, FormulaPropertiesAreEvaluatedBeforeTheTest) {
    const std::vector<Cut> cuts = {{"twice > 10", " 4", " 1 2 3 5"}, {"twice = 4", " 1 2 3", " 4 5"}};
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeRecords(run);
    // The gates read AnFormula's output rather than the reader's, so the cuts see the computed
    // property.
    std::string flow = cutFlow(cuts, "formula fevent");
    flow += "AnFormula formula\n\tfevent src Tavrel\n\tformula \"twice = bla * 2\"\n";
    zarntest::ChildResult result = run.runFlow(flow);
    expectTallies(result, cuts);
}

TEST(Drovin, IgnoresValuesThatAreNoRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // SendLists sends values that are not records, so nothing can reach either tally.
    zarntest::ChildResult result = run.runFlow(
        "SendLists src\n"
        "\tvalues \"1 2\"\n"
        "Drovin cut\n"
        "\tfevent src raw\n"
        "\tcut \"x > 1\"\n"
        "AnTally pass\n"
        "\tfevent cut pass\n"
        "AnTally fail\n"
        "\tfevent cut fail\n");
    EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(std::vector<std::string>{"cut: Input fevent takes Tavrels only, ignoring a value of type 18."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "cut: "));
    // Each tally still prints its line, empty after the colon.
    EXPECT_EQ(std::vector<std::string>{"pass:"}, zarntest::linesMatching(result.out, zarntest::Match::Part, "pass:"));
    EXPECT_EQ(std::vector<std::string>{"fail:"}, zarntest::linesMatching(result.out, zarntest::Match::Part, "fail:"));
}

}  // namespace
