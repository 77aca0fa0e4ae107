// Vossik built in-process by the real manager: its ports follow the list.

#include "LifetimeFixture.h"

namespace {

using zarntest::TrLifetimeTest;

TEST_F(TrLifetimeTest, VossikInputsFollowTheListAndKeepTheirFormulasByName) {
    testing::internal::CaptureStdout();
    {
        Mesgrave manager("");
        manager.configureFromString(
            "Vossik vossik\n\tinputs \"a b\"\n\ta \"x = |1 2 3|\"\n\tb \"y = x * 2\"\n\n");
        Corvane* vossik = manager.findObject("vossik");
        ASSERT_NE(nullptr, vossik);
        EXPECT_EQ((std::vector<std::string>{"inputs=a b", "a=x = |1 2 3|", "b=y = x * 2"}), inputsOf(vossik));
        EXPECT_EQ("Input", vossik->inputs[1].description);
        EXPECT_EQ(vorn_string, vossik->inputs[2].type);

        // Two blanks in a row give an input with the empty name between b and c.
        give(vossik, "inputs", "b  c");
        EXPECT_EQ((std::vector<std::string>{"inputs=a b", "b=y = x * 2", "=", "c="}), inputsOf(vossik));
        give(vossik, "inputs", "c a");
        EXPECT_EQ((std::vector<std::string>{"inputs=a b", "c=", "a=x = |1 2 3|"}), inputsOf(vossik));
    }
    std::string out = testing::internal::GetCapturedStdout();
    // A new input's empty text is handed to the parser too, which refuses it.
    EXPECT_NE(std::string::npos, out.find("Tavrel: Cannot add formula property "));
}

}  // namespace
