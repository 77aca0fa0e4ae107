// Orrimac under torvask: the features of pulses given directly, and of
// pulse properties of event records (one per channel for a list of
// pulses), added to the records that it sends on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Aida;

// Feature names that PuShow prints, in this order, for the tests that show no id.
const std::string kNames = "\tnames \"max_min_ped max_pos int_min_ped\"\n";

using zarntest::expectEndedWell;

// Settings of Orrimac o (flow lines), the pulses sent to it, the lines
// that the settings print and the features shown for each pulse.
struct DirectCase {
    std::string settings;
    std::string pulses;
    std::vector<std::string> printed;
    std::vector<std::string> shown;
};

TEST(Orrimac, FeaturesOfPulsesGivenDirectly) {
    // First case worked: the pedestal is (10+10)/2=10 and the largest sample 50 sits at index 2,
    // so max_min_ped=50-10=40 and int_min_ped=90-4*10=50. With inverse, the smallest sample 20 at
    // index 2 gives 20-100=-80 and 300-4*100=-100. With max_len 0 no sample is searched, so the
    // maximum stays 0 at index 0, giving 0-5=-5, while the integral still covers both samples:
    // 11-2*5=1. With ped_len 0 the pedestal is 0, so 3,8 shows the raw 8 and the sum 11.
    const DirectCase cases[] = {
        {"\tped_len \"2\"\n", "10,10,50,20", {"2"}, {"max_min_ped=40 max_pos=2 int_min_ped=50"}},
        {"\tinverse \"1\"\n\tped_len \"2\"\n", "100,100,20,80", {"2"}, {"max_min_ped=-80 max_pos=2 int_min_ped=-100"}},
        {"", "5,9,9", {}, {"max_min_ped=6.7 max_pos=1 int_min_ped=16.1"}},
        {"", "0,0,0", {}, {"max_min_ped=0 max_pos=0 int_min_ped=0"}},
        {"\tped_len \"0\"\n", "3,8", {"0"}, {"max_min_ped=8 max_pos=1 int_min_ped=11"}},
        // The pedestal is divided by ped_len even for a shorter pulse.
        {"", "1,2,3,4", {}, {"max_min_ped=3 max_pos=3 int_min_ped=6"}},
        {"\tmax_len \"0\"\n\tped_len \"1\"\n", "5,6", {"0", "1"}, {"max_min_ped=-5 max_pos=0 int_min_ped=1"}},
        {"\tmax_len \"0\"\n\tped_len \"1\"\n\tinverse \"1\"\n", "5,6", {"0", "1"},
         {"max_min_ped=1e+32 max_pos=0 int_min_ped=1"}},
        {"\tmax_len \"2\"\n\tped_len \"0\"\n", "1,5,9", {"2", "0"}, {"max_min_ped=5 max_pos=1 int_min_ped=15"}},
        // Samples are unsigned 16-bit numbers.
        {"\tped_len \"0\"\n", "7,-1", {"0"}, {"max_min_ped=65535 max_pos=1 int_min_ped=65542"}},
        {"\tmax_len \"-1\"\n\tped_len \"0\"\n", "1,2", {"65535", "0"}, {"max_min_ped=2 max_pos=1 int_min_ped=3"}},
        // Each pulse replaces the results of the one before.
        {"\tped_len \"0\"\n", "1,3 4,2",
         {"0"},
         {"max_min_ped=3 max_pos=1 int_min_ped=4", "max_min_ped=4 max_pos=0 int_min_ped=6"}},
    };
    for (const DirectCase& c : cases) {
        zarntest::FlowRun run(zarntest::testAidaRun());
        // The pulse source feeds o's signal input, and PuShow reads the feature records that o
        // sends on its fevent output. The settings are spliced in after the signal line, so an
        // empty string adds no setting lines at all.
        const std::string flow = "PuPulses src\n\tpulses \"" + c.pulses + "\"\n" +
                                 "Orrimac o\n\tsignal src pulse\n" + c.settings +
                                 "PuShow show\n\tfevent o fevent\n" + kNames;
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(Aida::None));
        expectEndedWell(result);
        std::vector<std::string> lines = zarntest::splitLines(result.out);
        std::vector<std::string> printed;
        std::vector<std::string> shown;
        for (const std::string& line : lines) {
            // Settings echo their values as lines made only of digits. The empty check is needed
            // because find_first_not_of on an empty line also returns npos. A max_len of -1 is
            // echoed as 65535.
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) printed.push_back(line);
            // rfind from position 0 only tests the prefix; substr then cuts off the six characters
            // of "show: ".
            if (line.rfind("show: ", 0) == 0) shown.push_back(line.substr(6));
        }
        // The settings and pulses are streamed on failure so the failing case can be told apart.
        EXPECT_EQ(c.printed, printed) << c.settings << c.pulses;
        EXPECT_EQ(c.shown, shown) << c.settings << c.pulses;
        // Each run must log exactly one instantiation line, and the only line containing weg must
        // be the one from Orrimac.
        EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "o instantiated").size());
        EXPECT_EQ(std::vector<std::string>{"Orrimac weg"},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "weg"));
    }
}

// Records with an id, a list of pulses (three channels in the first
// record, one in the second), a single pulse and a list of doubles.
void writeRecords(zarntest::FlowRun& run) {
    zarntest::EventFile file;
    file.declare("id", vorn_int);
    file.declare("pulses", vorn_vector_vector_short);
    file.declare("single", vorn_vector_short);
    file.declare("d", vorn_vector_double);
    struct Record {
        int id;
        std::vector<std::vector<short> > pulses;
        std::vector<short> single;
        std::vector<double> d;
    } records[] = {
        {1, {{10, 10, 50, 20}, {5, 9, 9}, {0, 0}}, {10, 10, 50, 20}, {1}},
        {2, {{1, 2}}, {4, 6}, {2}},
    };
    // Values follow the order of the declare calls, one per property, and endRecord closes each
    // record. The first record's single pulse equals its first channel, so both signals give 40, 2
    // and 50 there.
    for (Record& r : records) {
        file.value(&r.id);
        file.value(&r.pulses);
        file.value(&r.single);
        file.value(&r.d);
        file.endRecord();
    }
    file.save(run.path("events.fevent"));
}

// The property that o's signal reads, the lines shown for the leading A line and the two records,
// and an error line that must occur exactly once, or empty when none is checked.
struct RecordCase {
    std::string signal;
    std::vector<std::string> shown;
    std::string message;
};

TEST(Orrimac, FeaturesOfPulsePropertiesEnrichTheRecords) {
    // With ped_len 2, the second channel 5,9,9 has pedestal 7, which gives 9-7=2 at index 1 and
    // 23-3*7=2. Record 2's pulse 1,2 gives 2-1.5=0.5 and 3-2*1.5=0, and the single 4,6 gives 6-5=1
    // and 10-2*5=0. A list gives one value per channel. The leading A line, before either record,
    // shows empty lists or zeros.
    const RecordCase cases[] = {
        {"pulses",
         {"A id=0 max_min_ped= max_pos= int_min_ped=", "id=1 max_min_ped=40,2,0 max_pos=2,1,0 int_min_ped=50,2,0",
          "id=2 max_min_ped=0.5 max_pos=1 int_min_ped=0"},
         ""},
        {"single",
         {"A id=0 max_min_ped=0 max_pos=0 int_min_ped=0", "id=1 max_min_ped=40 max_pos=2 int_min_ped=50",
          "id=2 max_min_ped=1 max_pos=1 int_min_ped=0"},
         ""},
        {"nope",
         {"A id=0 max_min_ped= max_pos= int_min_ped=", "id=1 max_min_ped= max_pos= int_min_ped=",
          "id=2 max_min_ped= max_pos= int_min_ped="},
         "FlowProperty nope not found."},
        {"d",
         {"A id=0 max_min_ped= max_pos= int_min_ped=", "id=1 max_min_ped= max_pos= int_min_ped=",
          "id=2 max_min_ped= max_pos= int_min_ped="},
         "o: Property d of type 25 cannot reach input signal."},
    };
    for (const RecordCase& c : cases) {
        zarntest::FlowRun run(zarntest::testAidaRun());
        writeRecords(run);
        const std::string flow =
            "Ambrel src\n\tfilename \"events.fevent\"\n"
            "Orrimac o\n\ttavrel src Tavrel\n\tsignal \"" + c.signal + "\"\n\tped_len \"2\"\n"
            "PuShow show\n\tfevent o fevent\n\tnames \"id max_min_ped max_pos int_min_ped\"\n";
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(Aida::None));
        expectEndedWell(result);
        std::vector<std::string> shown;
        for (const std::string& line : zarntest::linesMatching(result.out, zarntest::Match::Part, "show: "))
            shown.push_back(line.substr(6));
        EXPECT_EQ(c.shown, shown) << c.signal;
        // Cases without an error line check only the shown lines.
        if (!c.message.empty()) {
            EXPECT_EQ(std::vector<std::string>{c.message},
                      zarntest::linesMatching(result.out, zarntest::Match::Part, c.message));
        }
    }
}

TEST(Orrimac, RecordInputIgnoresValuesThatAreNoRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tvalues \"1 2 3\"\n"
        "Orrimac o\n"
        "\ttavrel src raw\n"
        "PuShow show\n\tfevent o fevent\n" + kNames;
    // One run, and so one flow, is replayed under each AIDA choice. The warning and the absence of
    // show lines must be the same under all three.
    for (Aida aida : {Aida::Test, Aida::Castrine, Aida::None}) {
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(aida));
        expectEndedWell(result);
        // The warning names the input and the type of the rejected value, and nothing reaches
        // PuShow.
        EXPECT_EQ(std::vector<std::string>{"o: Input tavrel takes Tavrels only, ignoring a value of type 18."},
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "o: Input"));
        EXPECT_EQ(std::vector<std::string>{}, zarntest::linesMatching(result.out, zarntest::Match::Part, "show: "));
    }
}

}  // namespace
