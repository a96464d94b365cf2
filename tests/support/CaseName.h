#pragma once
// Names the cases of a parameterised table by their `name` member:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kCases), CaseName());

#include <gtest/gtest.h>

#include <string>

namespace Quenby::Testing {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace Quenby::Testing
