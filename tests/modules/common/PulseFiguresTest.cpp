// The pulse figures and the info labels that the pulse plots write into
// their annotations.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PulseFigures.h"

namespace {

TEST(PulseFigures, PedestalHeightAndPosition) {
    // Forty samples of 1.0 with two changes: sample 0 is 9.0, inside the first 30 samples that the
    // pedestal case expects to be used, and sample 35 is the maximum, outside them, so the case
    // checks that the height and position still look at every sample.
    std::vector<double> long_pulse(40, 1.0);
    long_pulse[35] = 100.0;  // beyond the pedestal samples, but the maximum
    long_pulse[0] = 9.0;
    double nan = std::nan("");
    // Each pedestal below follows a running halving average p = (p + s) / 2 that starts at the
    // first sample, e.g. {2, 4, 10, 4} gives 2, 3, 6.5, 5.25.
    struct Case {
        const char* what;
        std::vector<double> samples;
        double pedestal;
        double height;
        // Index of the first largest sample: {1, 5, 5, 2} expects 1. With no sample above zero, as
        // in the all-negative and empty cases, the expectations are height 0 and position 0.
        size_t maxPos;
    } cases[] = {
        {"halving average", {2, 4, 10, 4}, 5.25, 10, 2},
        {"all negative", {-1, -2, -3, -1}, -1.625, 0, 0},
        {"two equal maxima", {1, 5, 5, 2}, 3, 5, 1},
        {"one sample", {7}, 7, 7, 0},
        {"no samples", {}, 0, 0, 0},
        // 9 halved 29 times with ones: the first sample has all but gone.
        {"30 samples at most", long_pulse, 1.0 + 8.0 / (1 << 29), 100, 35},
        {"NaN is no maximum", {nan, 3, nan}, nan, 3, 1},
    };
    for (const Case& c : cases) {
        PulseFigures figures = measurePulse(c.samples);
        // A NaN never compares equal to anything, itself included, so an expected NaN pedestal is
        // checked with isnan.
        if (std::isnan(c.pedestal))
            EXPECT_TRUE(std::isnan(figures.pedestal)) << c.what;
        else
            EXPECT_DOUBLE_EQ(c.pedestal, figures.pedestal) << c.what;
        EXPECT_EQ(c.height, figures.height) << c.what;
        EXPECT_EQ(c.maxPos, figures.maxPos) << c.what;
    }
}

// The expected texts truncate toward zero (-3.9 gives -3, -0.5 gives 0) and append " 0". NaN gives
// 0, and ±1e30 give the limits of a signed 64-bit integer. The info value keeps six significant
// digits, so 12345678 becomes 1.23457e+07.
TEST(PulseFigures, TextsAreIntegerPartsWithErrorZero) {
    EXPECT_EQ("-1 0", figureText(-1.0));
    EXPECT_EQ("0 0", figureText(-0.5));
    EXPECT_EQ("-3 0", figureText(-3.9));
    EXPECT_EQ("5 0", figureText(5.25));
    EXPECT_EQ("0 0", figureText(std::nan("")));
    EXPECT_EQ("9223372036854775807 0", figureText(1e30));
    EXPECT_EQ("-9223372036854775808 0", figureText(-1e30));
    EXPECT_EQ("70000 0", figureText(static_cast<size_t>(70000)));
    EXPECT_EQ("2.25 0", infoValueText(2.25));
    EXPECT_EQ("1.23457e+07 0", infoValueText(12345678));
}

// Keys get the prefix "fit.param.". The index is the number after '=', a label that is only a
// number uses that number (so "12" gives 12), and anything else gets 0. A trailing empty label is
// dropped, a leading one is kept, and text after the number is ignored: "z= 7abc=4" gives z with
// 7.
TEST(PulseFigures, InfoLabelsGiveKeysAndIndices) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;
        std::vector<int> indices;
    } cases[] = {
        {"FW-Max=0, FW-Time=2", {"fit.param.FW-Max", "fit.param.FW-Time"}, {0, 2}},
        {"", {}, {}},
        {"a,", {"fit.param.a"}, {0}},
        {",a", {"fit.param.", "fit.param.a"}, {0, 0}},
        {" .;x=-3,;. ", {"fit.param.x", "fit.param."}, {-3, 0}},
        {"12", {"fit.param.12"}, {12}},
        {"z= 7abc=4", {"fit.param.z"}, {7}},
    };
    for (const Case& c : cases) {
        // Vectors that already hold entries check that parsing replaces their contents rather than
        // appending to them.
        std::vector<std::string> keys = {"old"};
        std::vector<int> indices = {9};
        parseInfoLabels(c.text, keys, indices);
        EXPECT_EQ(c.keys, keys) << c.text;
        EXPECT_EQ(c.indices, indices) << c.text;
    }
    std::vector<std::string> keys;
    std::vector<int> indices;
    // A null text must leave both vectors empty, not fail.
    parseInfoLabels(nullptr, keys, indices);
    EXPECT_TRUE(keys.empty() && indices.empty());
}

}  // namespace
