#ifndef ZARN_TESTS_SUPPORT_CASENAME_H
#define ZARN_TESTS_SUPPORT_CASENAME_H

#include <gtest/gtest.h>

#include <string>

namespace zarntest {

// The name generator of a table of cases that each carry a `name` (letters,
// digits and '_', unique in the table): the test is named by its case, so
// that a ctest name says which case it runs and stays the same across builds.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace zarntest

#endif
