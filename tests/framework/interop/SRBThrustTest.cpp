// The booster thrust curve the orbiter's booster thrusters and the separated booster both follow.
#include <gtest/gtest.h>
#include <interop/SRBThrust.h>

#include <cmath>
#include <memory>

#include "testing/test_host.h"

namespace {

// The curve's jitter comes from the host's seeded generator, so each test has a host of its own.
class SRBThrustTest : public ::testing::Test {
  protected:
    std::unique_ptr<orvex::testing::TestHost> test = std::make_unique<orvex::testing::TestHost>();
};

TEST_F(SRBThrustTest, FollowsTheBoosterProfileWithinItsJitter) {
    struct Case {
        double t;
        double level;   // before jitter
        double jitter;  // largest jitter expected
        double fraction;
    };
    const Case cases[] = {
        {-10.0, 0.0, 0.0, 1.0},                              // before the first row: first segment
        {-6.6, 0.0, 0.0, 1.0},      {0.0, 0.939, 0.0, 1.0},  // ignition: no jitter yet
        {2.5, 0.9545, 0.01, 0.975}, {20.0, 1.0, 0.01, 0.795}, {124.0, 0.0392, 0.01, 0.003},
        {160.0, 0.0, 0.01, 0.0},  // burn-out; jitter never makes thrust negative
        {200.0, 0.0, 0.0, 0.0},   // past burn-out the extended curve would go below zero
    };
    for (const Case& c : cases) {
        double level = -1.0, fraction = -1.0;
        InterpolateSRBThrust(c.t, &level, &fraction);
        EXPECT_NEAR(level, c.level, c.jitter + 1e-12) << "t = " << c.t;
        EXPECT_GE(level, 0.0) << "t = " << c.t;
        EXPECT_NEAR(fraction, c.fraction, 1e-12) << "t = " << c.t;
    }
}

TEST_F(SRBThrustTest, ASearchFromThePreviousSegmentFindsTheSameSegment) {
    // Times in the order of a burn, then jumps back and forth, before the table, past it and NaN: the
    // propellant fraction (which has no jitter) tells the segment.
    const double times[] = {-10.0, -6.6,  -0.001, 0.0,   0.02, 4.99, 5.0,   5.01,         62.5, 60.0, 129.0,
                            130.0, 131.0, 160.0,  400.0, 12.0, -7.0, 159.9, std::nan(""), 75.0, 0.0,  200.0};
    std::size_t segment = 0;
    for (double t : times) {
        double stepping = -1.0, searched = -1.0;
        InterpolateSRBThrust(t, nullptr, &stepping, segment);
        InterpolateSRBThrust(t, nullptr, &searched);
        EXPECT_EQ(stepping, searched) << "t = " << t;
    }
    // A kept segment beyond the table starts from the last one.
    segment = 1000;
    double fraction = -1.0, searched = -1.0;
    InterpolateSRBThrust(150.0, nullptr, &fraction, segment);
    InterpolateSRBThrust(150.0, nullptr, &searched);
    EXPECT_EQ(fraction, searched);
}

TEST_F(SRBThrustTest, JitterVariesBetweenCallsAndRepeatsWithTheSeed) {
    double first[3], fractions[3];
    for (int i = 0; i < 3; ++i) InterpolateSRBThrust(50.0, &first[i], &fractions[i]);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(fractions[0], fractions[1]);
    EXPECT_EQ(fractions[1], fractions[2]);

    // A second host starts its generator from the same seed and reproduces the run.
    test.reset();
    test = std::make_unique<orvex::testing::TestHost>();
    for (int i = 0; i < 3; ++i) {
        double level = 0.0, fraction = 0.0;
        InterpolateSRBThrust(50.0, &level, &fraction);
        EXPECT_EQ(level, first[i]);
    }
}

}  // namespace
