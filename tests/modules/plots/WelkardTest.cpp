// Welkard under torvask with the test AIDA system: pulses as data point
// sets from connections and event records, the channel grid, the echoed
// selections and the plotter; and the same flows with the built-in AIDA
// system (which offers no data point sets) and without any.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

// Dump taken when src signals done; the tests parse the data point sets from it.
const std::string kDumpAtEnd = "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";

// The points "v+0-0" of `values`, one line each, as a data point set dumps them.
std::string points(const std::vector<std::string>& values) {
    // points({"1.5", "-2"}) gives "  point 0 1.5+0-0" and "  point 1 -2+0-0": the index, the
    // value, then zero plus and minus errors.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += "  point " + std::to_string(i) + " " + values[i] + "+0-0\n";
    return text;
}

// The set keeps only the last pulse, 5 to 14 in the dump. Its size follows each pulse's length
// without a new object, unlike Sarnith's binning.
TEST(Welkard, EachPulseBecomesTheDataPointSetOfItsChannel) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tpulses \"" + zarntest::ramp(1000) + "; " + zarntest::ramp(10, 5) + "\"\n"
        "Welkard w\n"
        "\tsignal src pulse\n" + kDumpAtEnd;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "w initialized.").size()) << result.out;
    const std::string dump = run.dump();
    const zarntest::AidaDump parsed = zarntest::parseAidaDump(dump);
    EXPECT_EQ("IDataPointSet /Signals/w title=\"w\" dimension=1 size=10\n" +
                  points({"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}),
              parsed.blockOf("/Signals/w"));
    // Pulse lengths never recreate the set.
    EXPECT_TRUE(parsed.below("/.Trash/").empty());
    // The plotter log matches Sarnith's: created, cleared, shown, the two info parameters set, and
    // one plot of /Signals/w.
    std::vector<std::string> viewer;
    for (const std::string& line : parsed.log)
        if (line.find("SignalViewer") != std::string::npos) viewer.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "plotter \"SignalViewer\" created",
                  "region \"SignalViewer\" 0 clear",
                  "plotter \"SignalViewer\" show",
                  "region \"SignalViewer\" 0 parameter infosRegionVisible=TRUE",
                  "region \"SignalViewer\" 0 parameter plotter.infosStyle.options=fit_parameters",
                  "region \"SignalViewer\" 0 plot /Signals/w options=\"\"",
              }),
              viewer);
    run.expectRunsWithoutTestAida(flow);
}

// w fixes channel 1 of two, so w_x00 stays empty. named has no pulse source and an empty signal,
// yet it still builds its three objects. wired takes channel 5 from the connection, the last of
// its six objects.
TEST(Welkard, GridNamesObjectsAfterTheInstanceAndEchoesEverySelection) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tpulses \"1.5 -2\"\n"
        "\tchannels \"5\"\n"
        "Welkard w\n"
        "\tsignal src pulse\n"
        "\ttitle \"Pulses\"\n"
        "\tdimension \"2\"\n"
        "\tchannel \"1\"\n"
        "\tinfos \"FW-Max=0\"\n"
        "\tfw_values \"fw\"\n"
        "Welkard named\n"
        "\tdimension \"3\"\n"
        "\tchannel \"chan\"\n"
        "\tsignal \"\"\n"
        "Welkard wired\n"
        "\tsignal src pulse\n"
        "\tdimension \"6\"\n"
        "\tchannel src channel\n" + kDumpAtEnd;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Each selection given as a value is echoed with " selected.", and the empty signal gives a
    // bare " selected.". Connections such as signal src pulse or channel src channel are not
    // echoed.
    EXPECT_EQ((std::vector<std::string>{"1 selected.", "fw selected.", "chan selected.", " selected."}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, " selected."));
    const std::string dump = run.dump();
    const zarntest::AidaDump parsed = zarntest::parseAidaDump(dump);
    EXPECT_EQ("IDataPointSet /Signals/Pulses/w_x00 title=\"w_x00\" dimension=1 size=0\n",
              parsed.blockOf("/Signals/Pulses/w_x00"));
    EXPECT_EQ("IDataPointSet /Signals/Pulses/w_x01 title=\"w_x01\" dimension=1 size=2\n" + points({"1.5", "-2"}),
              parsed.blockOf("/Signals/Pulses/w_x01"));
    EXPECT_EQ(3u, parsed.below("/Signals/named/").size());
    EXPECT_EQ("IDataPointSet /Signals/wired/wired_x05 title=\"wired_x05\" dimension=1 size=2\n" +
                  points({"1.5", "-2"}),
              parsed.blockOf("/Signals/wired/wired_x05"));
    run.expectRunsWithoutTestAida(flow);
}

// One record is written. The first pulse goes to channel 2 and the second to channel 0. The third
// has no channel and is dropped, so multi_x01 stays empty. one, an int list with no channel, fills
// the single set /Signals/one with 7 and 8.
TEST(Welkard, PulsesAndChannelsFromRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    zarntest::EventFile file;
    file.declare("pulses", vorn_vector_vector_float);
    file.declare("chan", vorn_vector_short);
    file.declare("one", vorn_vector_int);
    std::vector<std::vector<float> > pulses = {{0.5f, 1.5f}, {2, 3, 4}, {9}};
    std::vector<short> chan = {2, 0};
    std::vector<int> one = {7, 8};
    file.value(&pulses);
    file.value(&chan);
    file.value(&one);
    file.endRecord();
    file.save(run.path("events.fevent"));
    const std::string flow =
        "Ambrel src\n\tfilename \"events.fevent\"\n"
        "Welkard multi\n\ttavrel src Tavrel\n\tsignal \"pulses\"\n\tchannel \"chan\"\n\tdimension \"3\"\n"
        "Welkard one\n\ttavrel src Tavrel\n\tsignal \"one\"\n"
        "AnDump dump\n\tat src eof\n\tfile \"dump.txt\"\n";
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ((std::vector<std::string>{"pulses selected.", "chan selected.", "one selected."}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, " selected."));
    const std::string dump = run.dump();
    const zarntest::AidaDump parsed = zarntest::parseAidaDump(dump);
    EXPECT_EQ("IDataPointSet /Signals/multi/multi_x00 title=\"multi_x00\" dimension=1 size=3\n" +
                  points({"2", "3", "4"}),
              parsed.blockOf("/Signals/multi/multi_x00"));
    EXPECT_EQ("IDataPointSet /Signals/multi/multi_x01 title=\"multi_x01\" dimension=1 size=0\n",
              parsed.blockOf("/Signals/multi/multi_x01"));
    EXPECT_EQ("IDataPointSet /Signals/multi/multi_x02 title=\"multi_x02\" dimension=1 size=2\n" +
                  points({"0.5", "1.5"}),
              parsed.blockOf("/Signals/multi/multi_x02"));
    EXPECT_EQ("IDataPointSet /Signals/one title=\"one\" dimension=1 size=2\n" + points({"7", "8"}),
              parsed.blockOf("/Signals/one"));
    run.expectRunsWithoutTestAida(flow);
}

// Under the built-in AIDA system the module is created and deleted but never reports its Init, and
// this flow takes no dump.
TEST(Welkard, BuiltInAidaSystemOffersNoDataPointSets) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    zarntest::ChildResult result = run.runFlow("SendLists src\n\tpulses \"1 2\"\nWelkard w\n\tsignal src pulse\n",
                                               run.options.with(zarntest::Aida::Castrine));
    zarntest::expectEndedWell(result);
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "w instantiated").size());
    EXPECT_EQ(0u, zarntest::linesMatching(result.out, zarntest::Match::Part, "w initialized.").size());
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "w deleted").size());
}

// s has infos but no signal. Setting infos on either module replaces the objects Init made.
TEST(Welkard, InfosRecreateTheSetAsSarnithsDo) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tpulses \"1.5 -2\"\n"
        "Sarnith s\n"
        "\tinfos \"A=0\"\n"
        "Welkard w\n"
        "\tsignal src pulse\n"
        "\tinfos \"A=0\"\n" + kDumpAtEnd;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    const zarntest::AidaDump parsed = zarntest::parseAidaDump(run.dump());
    // The objects made by Init went to the trash; the new set takes the pulses.
    EXPECT_EQ((std::vector<std::string>{"/.Trash/s", "/.Trash/w"}), parsed.below("/.Trash/"));
    EXPECT_EQ("IDataPointSet /Signals/w title=\"w\" dimension=1 size=2\n" + points({"1.5", "-2"}),
              parsed.blockOf("/Signals/w"));
}

}  // namespace
