// Lorvick writes, Ambrel reads, both under torvask: values of every
// property type come back exactly, and the recorder's layout, size cap,
// property choice, close input and checks on unfit events hold.

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Bytes;

// Fixture whose record and replay each start one torvask flow in a child process, so a test first
// records a file and then reads it back from disk.
class RoundTripTest : public zarntest::FlowRunTest {
protected:
    RoundTripTest() : FlowRunTest(zarntest::RunOptions().endingWell()) {}

    // Records `events` events of the driver's property set `set` to
    // `file`; more input lines for the recorder in `recorder`.
    zarntest::ChildResult record(const std::string& set, int events, const std::string& file,
                                 const std::string& recorder = "", const std::string& driver = "") {
        // The driver's lines go after its events line and the recorder's lines after its filename
        // line, so either block can add inputs. The sink direct takes the same fevent output as
        // the recorder and prints what was sent.
        return runFlow(
            "EfDriver gen\n"
            "\tset \"" +
            set +
            "\"\n"
            "\tevents \"" +
            std::to_string(events) + "\"\n" + driver +
            "Lorvick rec\n"
            "\tfevent gen fevent\n"
            "\tfilename \"" +
            file + "\"\n" + recorder +
            "EfSink direct\n"
            "\tfevent gen fevent\n");
    }
    // Replays `file` into a sink named replay.
    zarntest::ChildResult replay(const std::string& file) {
        // Ambrel's Tavrel output carries each read event, and its eof output carries the count
        // that ends the replay.
        return runFlow(
            "Ambrel amb\n"
            "\tfilename \"" +
            file +
            "\"\n"
            "EfSink replay\n"
            "\tfevent amb Tavrel\n"
            "\teof amb eof\n");
    }
};

// The sink's lines of one run, its name replaced by "sink", without the
// lines of the named properties.
std::string sinkLines(const std::string& out, const std::string& sink, const std::vector<std::string>& without = {}) {
    std::string kept;
    for (const std::string& line : zarntest::linesMatching(out, zarntest::Match::Start, {sink + ":"})) {
        bool skip = false;
        // A property line is matched by three spaces, its name and a space after the colon, so a
        // name never matches a longer name that starts with it.
        for (const std::string& name : without) skip = skip || line.find(":   " + name + " ") != std::string::npos;
        // Both runs' lines start with "sink", so "direct: event 1" and "replay: event 1" compare
        // equal.
        if (!skip) kept += "sink" + line.substr(sink.size()) + "\n";
    }
    return kept;
}

TEST_F(RoundTripTest, EveryPropertyTypeComesBackExactly) {
    zarntest::ChildResult written = record("all", 6, "all.fevent");
    zarntest::ChildResult read = replay("all.fevent");

    // A nested event and a vorn_any property are recorded as their index only,
    // so the reader makes no property for them.
    std::vector<std::string> unstored = {"t18_any", "t99_nested"};
    std::string sent = sinkLines(written.out, "direct", unstored);
    std::string back = sinkLines(read.out, "replay");
    // The first line, the announce, differs, so it is cut from both. The sent side has eof 6 added
    // because only the replay sink gets an eof.
    EXPECT_EQ(sent.substr(sent.find('\n') + 1) + "sink: eof 6\n", back.substr(back.find('\n') + 1));
    // The driver announces 26 properties. The reader announces 24 because it makes none for the
    // two unstored ones.
    EXPECT_EQ("sink: announce 26\n", sent.substr(0, sent.find('\n') + 1));
    EXPECT_EQ("sink: announce 24\n", back.substr(0, back.find('\n') + 1));
    EXPECT_EQ(6, zarntest::countLines(back, zarntest::Match::Start, "sink: event "));
    // The second event carries the longest text that a reader keeps.
    size_t longest = 0;
    for (const std::string& line : zarntest::splitLines(sent))
        if (line.find("t13_cstring") != std::string::npos) longest = std::max(longest, line.size());
    // A line over 255 characters shows that a cstring longer than that was sent. The equality
    // above then shows it came back whole.
    EXPECT_LT(255u, longest);
    // The file header still lists all 26 properties, although the replay announces only 24.
    EXPECT_EQ(
        "amb: Opening all.fevent\n"
        "amb: Tavrel file opened.\n"
        "amb running.\n"
        "amb: 26 Properties listed.\n"
        "Stop()\n",
        zarntest::joinLines(
            zarntest::linesMatching(read.out, zarntest::Match::Start, {"amb:", "amb running", "Stop()"})));
    EXPECT_EQ("", read.err);
}

TEST_F(RoundTripTest, RecorderWritesTheLayoutByteForByte) {
    record("mix", 2, "mix.fevent");
    Bytes record;
    // Both events are alike. n has only its index 0 and no value. s and t each have an index and a
    // text. v has index 3, a count of 2 and the two 16-bit values 1 and 0xFFFF. The record then
    // ends.
    record.u16(0).u16(1).text("abc").u16(2).text("hi").u16(3).u16(2).u16(1).u16(0xFFFF).eventEnd();
    Bytes file;
    // The four properties are declared in name order: n, s, t, v.
    file.start(4).declare("n", 100).declare("s", 19).declare("t", 13).declare("v", 20).headerEnd();
    EXPECT_EQ(file.bytes + record.bytes + record.bytes, read("mix.fevent"));
}

TEST_F(RoundTripTest, ChosenPropertiesAreNumberedInNameOrder) {
    // "c a" lists c first, yet the header declares a as 0 and c as 1.
    record("abc", 2, "ac.fevent", "\tProperties \"c a\"\n");
    Bytes file;
    file.start(2).declare("a", 10, 100, 0, 10).declare("c", 10).headerEnd();
    // Event i holds a = i + 0.5 and c = i * i.
    for (int i = 0; i < 2; ++i) file.u16(0).f64(i + 0.5).u16(1).f64(double(i) * i).eventEnd();
    EXPECT_EQ(file.bytes, read("ac.fevent"));
}

TEST_F(RoundTripTest, NoMatchingPropertyGivesAFileWithoutProperties) {
    record("abc", 3, "none.fevent", "\tProperties \"nothing\"\n");
    Bytes file;
    // With no property chosen, each of the three events still writes an end marker with nothing
    // before it.
    file.start(0).headerEnd().eventEnd().eventEnd().eventEnd();
    EXPECT_EQ(file.bytes, read("none.fevent"));

    zarntest::ChildResult read = replay("none.fevent");
    EXPECT_EQ(
        "replay: announce 0\n"
        "replay: event 1\n"
        "replay: event 2\n"
        "replay: event 3\n"
        "replay: eof 3\n",
        zarntest::joinLines(zarntest::linesMatching(read.out, zarntest::Match::Start, {"replay:"})));
    EXPECT_EQ("", read.err);
}

TEST_F(RoundTripTest, LongVectorsKeepTheirCountModulo65536) {
    record("shorts", 1, "long.fevent", "", "\tsize \"70000\"\n");
    Bytes file;
    // The 70000 values are stored with the count 70000 - 65536 = 4464, and only 4464 values
    // follow.
    file.start(1).declare("v", 20, 1, 0, 1).headerEnd().u16(0).u16(70000 - 65536);
    for (int n = 0; n < 70000 - 65536; ++n) file.u16(static_cast<unsigned>(static_cast<short>(n * 7)));
    file.eventEnd();
    EXPECT_EQ(file.bytes, read("long.fevent"));

    zarntest::ChildResult read = replay("long.fevent");
    std::string values =
        zarntest::joinLines(zarntest::linesMatching(read.out, zarntest::Match::Start, {"replay:   v = "}));
    // 4463 commas mean that 4464 values came back.
    EXPECT_EQ(4464 - 1, std::count(values.begin(), values.end(), ','));
    EXPECT_EQ("replay: eof 1\n",
              zarntest::joinLines(zarntest::linesMatching(read.out, zarntest::Match::Start, {"replay: eof"})));
}

TEST_F(RoundTripTest, SizeCapStopsAfterTheRecordThatPassesIt) {
    // Each record of 65535 shorts takes 131076 bytes: the eighth passes 1 MiB.
    zarntest::ChildResult written = record("shorts", 20, "cap.fevent", "\tmaxSize \"1\"\n", "\tsize \"65535\"\n");
    // Twelve more events arrive after the cap, yet the message appears once.
    EXPECT_EQ(1, zarntest::countLines(written.out, zarntest::Match::Start, "rec: reached maximum filesize, skipping."));
    // 4 + 2 + 23 + 2 = 31 bytes for a header with the one property v.
    const size_t header = 4 + 2 + (2 + 1 + 4 + 8 + 8) + 2;
    // Each record is 2 + 2 + 65535 * 2 + 2 = 131076 bytes. Seven records end at 31 + 917532 =
    // 917563 bytes, under 1048576. Eight end at 1048639, past it, so writing stops after the
    // eighth.
    EXPECT_EQ(header + 8 * (2 + 2 + 131070 + 2), read("cap.fevent").size());

    zarntest::ChildResult read = replay("cap.fevent");
    EXPECT_EQ("replay: eof 8\n",
              zarntest::joinLines(zarntest::linesMatching(read.out, zarntest::Match::Start, {"replay: eof"})));
}

TEST_F(RoundTripTest, CloseStopsWritingUntilANewFileName) {
    // The script closes the recorder and starts gen again. It then sets two events and the same
    // file name and starts gen once more.
    runFlow(
        "EfControl ctl\n"
        "\tscript \"start:gen set:rec:close: start:gen set:gen:events:2 set:rec:filename:out.fevent start:gen\"\n"
        "EfDriver gen\n"
        "\tset \"abc\"\n"
        "Lorvick rec\n"
        "\tfevent gen fevent\n"
        "\tfilename \"out.fevent\"\n");
    Bytes file;
    // The file holds exactly two records, those of the run after the file name was set again.
    file.start(3).declare("a", 10, 100, 0, 10).declare("b", 10, 20, -1, 1).declare("c", 10).headerEnd();
    // Event i holds a = i + 0.5, b = -i and c = i * i.
    for (int i = 0; i < 2; ++i) file.u16(0).f64(i + 0.5).u16(1).f64(-i).u16(2).f64(double(i) * i).eventEnd();
    EXPECT_EQ(file.bytes, read("out.fevent"));
}

TEST_F(RoundTripTest, AnnouncementsAloneWriteNothing) {
    zarntest::ChildResult written = record("abc", 0, "never.fevent");
    // The announce reaches the direct sink, but stat fails because no file was created.
    EXPECT_EQ(1, zarntest::countLines(written.out, zarntest::Match::Start, "direct: announce"));
    struct stat status;
    EXPECT_NE(0, stat(path("never.fevent").c_str(), &status));
}

TEST_F(RoundTripTest, EventsThatDoNotFitTheHeaderAreReportedNotWritten) {
    zarntest::ChildResult written = record("retype", 6, "retype.fevent");
    // Event 1 has x of the wrong type, and event 3 lacks y. Event 4 has x without a value. Event 2
    // has an extra property and is reported, but it is still written.
    EXPECT_EQ("rec: x is of type 7 but the file declares type 10; event not recorded.\n"
              "rec: Error at prop: 3 > 2\n"
              "rec: the event holds 1 of the 2 properties of the file; event not recorded.\n"
              "rec: x has no value; event not recorded.\n",
              written.err);
    // Events 0, 2 (without its extra property) and 5 are recorded.
    Bytes file;
    // The header comes from event 0: x with type 10 and y with type 7.
    file.start(2).declare("x", 10).declare("y", 7).headerEnd();
    // Each kept event i holds x = i as a double and y = 10 * i as a 32-bit int.
    for (int i : {0, 2, 5}) file.u16(0).f64(i).u16(1).i32(10 * i).eventEnd();
    EXPECT_EQ(file.bytes, read("retype.fevent"));
}

// Under a file size limit the write that passes it fails: one line, the
// process is not killed, and later events write nothing. The file ends
// after the last whole record, so it reads back without a complaint.
TEST_F(RoundTripTest, AFileSizeLimitIsReportedOnceAndTheRunGoesOn) {
    zarntest::ChildResult written = runFlow(
        "EfDriver gen\n\tset \"shorts\"\n\tevents \"20\"\n\tsize \"1000\"\n"
        "Lorvick rec\n\tfevent gen fevent\n\tfilename \"big.fevent\"\n",
        options.limitedBy("ulimit -f 8"));
    // On a failure, the streamed signal and stderr show whether the limit killed the child.
    EXPECT_EQ(0, written.exitStatus) << written.termSignal << written.err;
    EXPECT_EQ("rec: Could not write to big.fevent\n", written.err);
    // The recorder still reaches its close after the failed write.
    EXPECT_NE(std::string::npos, written.out.find("rec closed.\n"));
    // A header of 31 bytes and records of 2006 bytes: 4 fit in 8192.
    const int kFit = 4;
    Bytes file;
    file.start(1).declare("v", 20, 1, 0, 1).headerEnd();
    for (int i = 0; i < kFit; ++i) {
        file.u16(0).u16(1000);
        // Value n of event i is n * 7 + i, truncated to 16 bits.
        for (int n = 0; n < 1000; ++n) file.u16(static_cast<uint16_t>(n * 7 + i));
        file.eventEnd();
    }
    EXPECT_EQ(file.bytes, read("big.fevent"));

    zarntest::ChildResult read = replay("big.fevent");
    EXPECT_EQ("", read.err);
    EXPECT_EQ(kFit, zarntest::countLines(read.out, zarntest::Match::Start, "replay: event "));
    EXPECT_EQ("replay: eof " + std::to_string(kFit) + "\n",
              zarntest::joinLines(zarntest::linesMatching(read.out, zarntest::Match::Start, {"replay: eof"})));
}

TEST_F(RoundTripTest, UnwritableFileIsReportedOnEveryEvent) {
    // The open is tried again for each of the two events, so each gives one line.
    zarntest::ChildResult written = record("abc", 2, "no/such/dir.fevent");
    EXPECT_EQ("rec: Could not open/create no/such/dir.fevent\n"
              "rec: Could not open/create no/such/dir.fevent\n",
              written.err);
}

}  // namespace
