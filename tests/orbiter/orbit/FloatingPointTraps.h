// Division by zero, invalid operations and overflow raise SIGFPE for the life of a test, so a NaN path
// fails where it starts.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>

namespace orbit_test {

class FloatingPointTrapTest : public ::testing::Test {
  protected:
    static constexpr int kTraps = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    void SetUp() override {
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(kTraps);
    }
    void TearDown() override { fedisableexcept(kTraps); }
};

}  // namespace orbit_test
