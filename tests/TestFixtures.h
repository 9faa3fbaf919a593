// Shared fixture: the frequency tables' enabled flags are process-wide, so every test starts
// from the flags the program starts with and puts them back afterwards.
#pragma once

#include "model/FrequencyModel.h"

#include <algorithm>
#include <gtest/gtest.h>

// Skips a test that starts threads of its own where the program has none (WebAssembly built
// without threads; the pool then runs everything on the caller).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define RATIOWISE_SKIP_WITHOUT_THREADS() GTEST_SKIP() << "no threads in this build"
#else
#define RATIOWISE_SKIP_WITHOUT_THREADS() static_cast<void>(0)
#endif

namespace ratiowise::testing {

inline void ResetTables() {
    ResetEnabledFlags();
}

// The limits the program starts with, for the tests of the layers beneath the settings pass
// that makes them from the fields' initial texts (text_tests checks that it makes exactly
// these).
inline TuningLimits StartLimits() {
    TuningLimits limits;
    limits.CPUMax = 2400;
    limits.CPUMin = 2200;
    limits.MemMax = 260;
    limits.MemMin = 240;
    limits.LDTMax = 1000;
    limits.LDTMin = 800;
    limits.MaxMultHalves = 20;
    limits.HTTMin = 200;
    limits.HTTMax = 300;
    limits.CPUGMin = 2050;
    limits.MemGMin = 200;
    limits.LDTGMin = 600;
    return limits;
}

class DefaultTables : public ::testing::Test {
  protected:
    void SetUp() override { ResetTables(); }
    void TearDown() override { ResetTables(); }
    TuningLimits limits = StartLimits();
};

} // namespace ratiowise::testing
