// Shared fixture: the frequency tables' enabled flags are process-wide, so every test starts
// from the flags the program starts with and puts them back afterwards.
#pragma once

#include "model/FrequencyModel.h"
#include "text/Settings.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace ratiowise::testing {

inline void ResetTables() {
    ResetEnabledFlags();
}

class DefaultTables : public ::testing::Test {
  protected:
    void SetUp() override { ResetTables(); }
    void TearDown() override { ResetTables(); }
    TuningLimits limits = DefaultTuningLimits();
};

} // namespace ratiowise::testing
