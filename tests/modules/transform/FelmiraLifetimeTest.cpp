// Felmira built in-process by the real manager: the producer of the record
// it adopted is removed.

#include <iostream>

#include "LifetimeFixture.h"

namespace {

using zarntest::TrLifetimeTest;

TEST_F(TrLifetimeTest, FelmiraFallsBackToItsOwnRecordWhenTheAdoptedOnesProducerIsGone) {
    zarntest::writeFile(scratch + "/script.txt", "prop q vint\nset q 9\nannounce\n");
    testing::internal::CaptureStdout();
    std::string afterRemoval;
    {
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


}  // namespace
