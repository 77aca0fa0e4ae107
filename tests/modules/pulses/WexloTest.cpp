// Wexlo under torvask: pulses given directly and taken from event records
// are written to numbered files until the limit, channels are selected by
// another property, and files that cannot be written are reported.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Aida;

using zarntest::expectEndedWell;

// True when the path names an existing entry of any kind. The tests use it to check that a
// numbered file past the last expected one was never created.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string direct(const std::string& pulses, const std::string& settings) {
    // Builds a flow text: a PuPulses module named src holding the given pulses, then a Wexlo named
    // w whose signal input is src's pulse output, then the caller's settings lines, each
    // tab-indented and ending in a line feed.
    return "PuPulses src\n\tpulses \"" + pulses + "\"\n" + "Wexlo w\n\tsignal src pulse\n" + settings;
}

TEST(Wexlo, PulsesAreWrittenUntilTheLimit) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // Three pulses and a limit of 2. Samples in a pulse are split by commas and pulses by spaces,
    // so "7,-1" is one pulse of two samples.
    zarntest::ChildResult result =
        run.runFlow(direct("1,2 7,-1 3", "\tfilename \"pulse\"\n\tnum_dumps \"2\"\n"), run.options.with(Aida::None));
    expectEndedWell(result);
    // Each file has one line per sample, as its index, a tab and the value.
    EXPECT_EQ("0\t1\n1\t2\n", zarntest::readFile(run.path("pulse000.dat")));
    // The sample -1 is written as 65535, so samples come out as unsigned 16-bit values.
    EXPECT_EQ("0\t7\n1\t65535\n", zarntest::readFile(run.path("pulse001.dat")));
    EXPECT_FALSE(exists(run.path("pulse002.dat")));
    EXPECT_EQ(std::vector<std::string>{"w: written 2 files."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "w: "));
    // Exactly one instantiation line and one "weg" line are expected for the single Wexlo in the
    // flow.
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "w instantiated").size());
    EXPECT_EQ(std::vector<std::string>{"Wexlo weg"}, zarntest::linesMatching(result.out, zarntest::Match::Part, "weg"));
}

TEST(Wexlo, WithoutALimitNothingIsWrittenAndEmptyPulsesAreIgnored) {
    // The limit is given as 0 once and left out once; both runs must give the same result.
    for (const std::string& settings : {std::string("\tnum_dumps \"0\"\n"), std::string()}) {
        zarntest::FlowRun run(zarntest::testAidaRun());
        zarntest::ChildResult result =
            run.runFlow(direct("- 1 2", settings + "\tfilename \"p\"\n"), run.options.with(Aida::None));
        expectEndedWell(result);
        // The summary line is expected twice, with a count of 0 both times.
        EXPECT_EQ((std::vector<std::string>{"w: written 0 files.", "w: written 0 files."}),
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "w: "));
        EXPECT_FALSE(exists(run.path("p000.dat")));
    }
}

TEST(Wexlo, NumbersGrowToFourDigits) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    std::string pulses = "9";
    // 1001 pulses of one sample each, the same number as the limit.
    for (int i = 1; i < 1001; ++i) pulses += " 9";
    zarntest::ChildResult result =
        run.runFlow(direct(pulses, "\tnum_dumps \"1001\"\n\tfilename \"p\"\n"), run.options.with(Aida::None));
    expectEndedWell(result);
    // Numbers are padded to three digits; p1000 shows that a four-digit number is written unpadded
    // instead of being cut or wrapped.
    EXPECT_EQ("0\t9\n", zarntest::readFile(run.path("p999.dat")));
    EXPECT_EQ("0\t9\n", zarntest::readFile(run.path("p1000.dat")));
    EXPECT_FALSE(exists(run.path("p1001.dat")));
    // With exactly as many pulses as the limit, no "w: " line is printed at all, unlike the run
    // with three pulses and a limit of 2.
    EXPECT_EQ(std::vector<std::string>{}, zarntest::linesMatching(result.out, zarntest::Match::Part, "w: "));
}

TEST(Wexlo, FilesThatCannotBeWrittenAreReportedAndUseTheirNumber) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // Links v's second file name to /dev/full, where the open works but the write fails.
    ASSERT_EQ(0, symlink("/dev/full", run.path("full001.dat").c_str()));
    // The directory missing does not exist, so each open of w fails. v writes through the link
    // made above.
    const std::string flow =
        "PuPulses src\n\tpulses \"1 2 3 4\"\n"
        "Wexlo w\n\tsignal src pulse\n\tnum_dumps \"9\"\n\tfilename \"missing/p\"\n"
        "Wexlo v\n\tsignal src pulse\n\tnum_dumps \"2\"\n\tfilename \"full\"\n";
    zarntest::ChildResult result = run.runFlow(flow, run.options.with(Aida::None));
    expectEndedWell(result);
    // Four pulses give four messages numbered 000 to 003: a failed file still takes its number,
    // and the limit of 9 is never reached.
    EXPECT_EQ((std::vector<std::string>{"w: Couldn't open missing/p000.dat", "w: Couldn't open missing/p001.dat",
                                        "w: Couldn't open missing/p002.dat", "w: Couldn't open missing/p003.dat"}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "w: "));
    // The failed write is reported, yet the summary still counts 2 files.
    EXPECT_EQ((std::vector<std::string>{"v: Couldn't write full001.dat", "v: written 2 files.", "v: written 2 files."}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "v: "));
    EXPECT_EQ("0\t1\n", zarntest::readFile(run.path("full000.dat")));
}

// Records with a list of pulses, the channel numbers of the pulses (also
// as unsigned 64-bit numbers) and a single pulse.
void writeRecords(zarntest::FlowRun& run) {
    zarntest::EventFile file;
    file.declare("pulses", vorn_vector_vector_short);
    file.declare("Channel", vorn_vector_int);
    file.declare("Wide", vorn_vector_uint64);
    file.declare("single", vorn_vector_short);
    struct Record {
        std::vector<std::vector<short> > pulses;
        std::vector<int> channel;
        std::vector<unsigned long> wide;
        std::vector<short> single;
    } records[] = {
        {{{1}, {2}, {3}}, {3, 17, 17}, {3, 17, 17}, {5, 6}},
        {{{4}, {5}}, {17}, {17}, {}},
    };
    for (Record& r : records) {
        // For each record, one value is given per property in the order the properties were
        // declared, and endRecord then closes the record.
        file.value(&r.pulses);
        file.value(&r.channel);
        file.value(&r.wide);
        file.value(&r.single);
        file.endRecord();
    }
    file.save(run.path("events.fevent"));
}

struct RecordCase {
    // Settings lines appended after w's tavrel and filename lines.
    std::string lines;
    // The sample of each file written, in file order.
    std::vector<std::string> files;
    // The expected "w: " lines, followed by the expected lines ending in "not found.".
    std::vector<std::string> messages;
};

TEST(Wexlo, PulsePropertiesAreWrittenPerSelectedChannel) {
    const RecordCase cases[] = {
        // The literal that selects the property writes no file itself.
        {"\tnum_dumps \"9\"\n\tsignal \"pulses\"\n\tselect \"Channel 17\"\n", {"0\t2\n", "0\t3\n", "0\t4\n"}, {}},
        {"\tsignal \"pulses\"\n\tnum_dumps \"9\"\n", {"0\t1\n", "0\t2\n", "0\t3\n", "0\t4\n", "0\t5\n"}, {}},
        // Only lists of short, int, float and double select channels.
        {"\tsignal \"pulses\"\n\tnum_dumps \"9\"\n\tselect \"Wide 17\"\n",
         {"0\t1\n", "0\t2\n", "0\t3\n", "0\t4\n", "0\t5\n"},
         {}},
        {"\tsignal \"pulses\"\n\tnum_dumps \"9\"\n\tselect \"Nope 1\"\n",
         {"0\t1\n", "0\t2\n", "0\t3\n", "0\t4\n", "0\t5\n"},
         {"FlowProperty Nope not found."}},
        {"\tsignal \"pulses\"\n\tnum_dumps \"9\"\n\tselect \"Channel\"\n",
         {"0\t1\n", "0\t2\n", "0\t3\n", "0\t4\n", "0\t5\n"},
         {"w: Selection 'Channel' needs a property and a value, nothing selected."}},
        // A single pulse is not selected; an empty one is not written.
        {"\tsignal \"single\"\n\tnum_dumps \"9\"\n\tselect \"Channel 17\"\n", {"0\t5\n1\t6\n"}, {}},
        {"\tsignal \"nope\"\n\tnum_dumps \"9\"\n", {}, {"FlowProperty nope not found."}},
    };
    for (const RecordCase& c : cases) {
        zarntest::FlowRun run(zarntest::testAidaRun());
        writeRecords(run);
        const std::string flow = "Ambrel src\n\tfilename \"events.fevent\"\n"
                                 "Wexlo w\n\ttavrel src Tavrel\n\tfilename \"p\"\n" + c.lines;
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(Aida::None));
        expectEndedWell(result);
        std::vector<std::string> files;
        // Only p000 to p009 are checked. No case expects more than five files.
        for (int i = 0; i < 10; ++i) {
            std::string path = run.path("p00" + std::to_string(i) + ".dat");
            if (exists(path)) files.push_back(zarntest::readFile(path));
        }
        EXPECT_EQ(c.files, files) << c.lines;
        std::vector<std::string> messages = zarntest::linesMatching(result.out, zarntest::Match::Part, "w: ");
        // Messages are appended in the same order as RecordCase::messages.
        for (const std::string& line : zarntest::linesMatching(result.out, zarntest::Match::Part, "not found."))
            messages.push_back(line);
        EXPECT_EQ(c.messages, messages) << c.lines;
    }
}

TEST(Wexlo, RecordInputIgnoresValuesThatAreNoRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tvalues \"1 2 3\"\n"
        "Wexlo w\n"
        "\ttavrel src raw\n"
        "\tsignal \"x\"\n"
        "\tnum_dumps \"5\"\n";
    // The same run is repeated under each of the three Aida modes, and every mode must give the
    // same single message.
    for (Aida aida : {Aida::Test, Aida::Castrine, Aida::None}) {
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(aida));
        expectEndedWell(result);
        EXPECT_EQ(std::vector<std::string>{"w: Input tavrel takes Tavrels only, ignoring a value of type 18."},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "w: "));
        EXPECT_FALSE(exists(run.path("000.dat")));
    }
}

}  // namespace
