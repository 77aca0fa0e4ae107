#ifndef ZARN_TESTS_MODULES_TRANSFORM_LIFETIMEFIXTURE_H
#define ZARN_TESTS_MODULES_TRANSFORM_LIFETIMEFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corvane.h"
#include "Mesgrave.h"
#include "ChildProcess.h"

// Flows built in-process by the real manager from flow texts, for what a
// flow file alone cannot do: look at a module's ports, and remove a
// producer whose record another module was filling.
namespace zarntest {

class TrLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = makeScratchDir();
        std::string install = std::string(ZARN_BUILD_DIR) + "/lib:" + ZARN_TEST_PLUGINS;
        setenv("ZARN_INSTALL", install.c_str(), 1);
    }
    void TearDown() override { removeTree(scratch); }

    // The names and literal texts of a module's inputs, "name=text" each.
    static std::vector<std::string> inputsOf(Corvane* module) {
        std::vector<std::string> found;
        for (const Corvane::Input& input : module->inputs) found.push_back(input.name + "=" + input.value);
        return found;
    }

    static void give(Corvane* module, const std::string& input, std::string text) {
        module->SetInput(input, &text[0]);
    }

    std::string scratch;
};

}  // namespace zarntest

#endif
