// Felmira built in-process by the real manager: the producer of the record
// it adopted is removed, and so is a reader that filled Felmira's record.

#include <iostream>

#include "EventFileBytes.h"
#include "LifetimeFixture.h"

namespace {

using zarntest::TrLifetimeTest;

// The script announces a record with q = 9, which Felmira adopts. Before the removal, the string
// "4" fills that record, so q is shown as well; after the script is removed, Felmira announces its
// own record, which has only a, and fills that one.
TEST_F(TrLifetimeTest, FelmiraFallsBackToItsOwnRecordWhenTheAdoptedOnesProducerIsGone) {
    zarntest::writeFile(scratch + "/script.txt", "prop q vint\nset q 9\nannounce\n");
    testing::internal::CaptureStdout();
    std::string afterRemoval;
    {
        // The manager lives only inside this block, so whatever it prints while being destroyed is
        // captured before stdout is read back.
        Mesgrave manager("");
        manager.configureFromString("TrScript script\n\tscript \"" + scratch + "/script.txt\"\n\n"
                                    "Felmira felmira\n\tfevent script fevent\n\tregex \"([0-9]+)\"\n"
                                    "\tproperties \"* a\"\n\n"
                                    "TrSink sink\n\trecord felmira fevent\n\n");
        manager.Start();
        Corvane* felmira = manager.findObject("felmira");
        ASSERT_NE(nullptr, felmira);
        give(felmira, "string", "4");
        manager.removeObject(manager.findObjectNr("script"));
        std::cout << "--- removed" << std::endl;
        give(felmira, "string", "5");
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("sink record data\n  a 25:    4 \n  q 21:    9 \n--- removed\n"));
    EXPECT_NE(std::string::npos, out.find("--- removed\nsink record announce\n  a 25\n"
                                          "sink record data\n  a 25:    5 \n"));
}

// Ambrel gave Felmira's record the file's properties, reading into its own
// storage; removed, it leaves that storage to the record, which lives on.
TEST_F(TrLifetimeTest, ReaderThatFilledFelmirasRecordIsRemoved) {
    zarntest::Bytes file;
    // The file declares a as vector<int> and x as vector<double>; the expected output after the
    // removal shows a as 7 and x as 2.
    file.start(2).declare("a", vorn_vector_int).declare("x", vorn_vector_double).headerEnd();
    file.u16(0).u16(1).i32(7).u16(1).u16(1).f64(2).eventEnd();
    zarntest::writeFile(scratch + "/ax.fevent", file.bytes);
    testing::internal::CaptureStdout();
    {
        Mesgrave manager("");
        manager.configureFromString("Felmira felmira\n\tregex \"([0-9]+)\"\n\tproperties \"* a\"\n\n"
                                    "Ambrel amb\n\tfilename \"" + scratch + "/ax.fevent\"\n"
                                    "\tfevent felmira fevent\n\n"
                                    "TrSink sink\n\trecord felmira fevent\n\n");
        // Only amb is started, so its read fills Felmira's record before the reader is removed.
        manager.findObject("amb")->Start();
        manager.removeObject(manager.findObjectNr("amb"));
        std::cout << "--- removed" << std::endl;
        // a keeps the int type it got from the file, so the string draws the vector<double>
        // warning and a keeps 7, while x still prints from the storage that the record took over.
        give(manager.findObject("felmira"), "string", "4");
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("--- removed\nfelmira: Warning: FlowProperty a is not of type "
                                          "vector<double>. Ignoring.\nsink record data\n  a 21:    7 \n"
                                          "  x 25:    2 \n"))
        << out;
}

}  // namespace
