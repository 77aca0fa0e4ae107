// The escape copy of prefix and suffix texts that Display and Pennoch keep.

#include <gtest/gtest.h>

#include "EscapeCopy.h"

namespace {

TEST(EscapeCopyTest, UnderstandsLineFeedAndTabOnly) {
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"Value:\\t", "Value:\t"},
        {"\\n", "\n"},
        {"a\\nb\\tc", "a\nb\tc"},
        {"abc\\", "abc\\"},
        {"\\", "\\"},
        {"\\x", "\\x"},
        {"\\r\\\"\\0", "\\r\\\"\\0"},
        // The second character of an escape never starts one of its own.
        {"\\\\n", "\\\\n"},
        {"\\\\\\n", "\\\\\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.stored, vorn::escapeCopy(c.given)) << c.given;
    EXPECT_EQ("", vorn::escapeCopy(nullptr));
}

}  // namespace
