/*
 * Checks the two valve models from mps/Valve.h on their own, with no vessel or simulation around
 * them: one travels towards a commanded target at a fixed rate, the other switches at once. A
 * table of travel cases feeds one parameterized test, while the remaining tests build their valve
 * and call it directly. Positions and targets are fractions of full travel, but rates are in
 * percent per second, so 150 %/s moves a valve by 0.03 in a 0.02 s step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mps/Valve.h"

namespace {

struct TravelCase {
    const char* what;
    double initial;
    double rate_pct_s;
    double target;
    double dt;
    int steps;
    double expected;
};

class ValveTravel : public ::testing::TestWithParam<TravelCase> {};

TEST_P(ValveTravel, MovesAtItsRateAndStopsOnTheTarget) {
    const TravelCase& c = GetParam();
    mps::RateLimitedValve valve(c.initial, c.rate_pct_s);
    ASSERT_TRUE(valve.SetTarget(c.target));
    for (int i = 0; i < c.steps; ++i) valve.Step(c.dt);
    EXPECT_NEAR(valve.GetPosition(), c.expected, 1e-12) << c.what;
}

// Closing at 120 %/s takes 0.06 off in each 0.05 s step, so ten steps go from 1.0 to 0.4. In the
// last case full travel needs 42 steps of 0.024; the other 58 must leave the valve on its target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValveTravel,
    ::testing::Values(TravelCase{"opening 150 %/s for 0.2 s", 0.0, 150.0, 1.0, 0.02, 10, 0.3},
                      TravelCase{"closing 120 %/s for 0.5 s", 1.0, 120.0, 0.0, 0.05, 10, 0.4},
                      TravelCase{"overshooting step lands on the target", 0.0, 210.0, 0.64, 1.0, 1, 0.64},
                      TravelCase{"overshooting step downwards", 0.9, 50.0, 0.25, 10.0, 1, 0.25},
                      TravelCase{"target equal to the position, long step", 0.42, 170.0, 0.42, 1e6, 3, 0.42},
                      TravelCase{"many small steps end exactly on the target", 0.0, 120.0, 1.0, 0.02, 100,
                                 1.0}));

TEST(RateLimitedValve, RefusesTargetsOutsideFullTravelAndKeepsTheOldOne) {
    mps::RateLimitedValve valve(0.0, 100.0);
    ASSERT_TRUE(valve.SetTarget(0.5));
    // NaN compares false with both limits, so a check for "below 0 or above 1" would let it
    // through.
    for (double bad : {1.0000001, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(valve.SetTarget(bad)) << bad;
        EXPECT_EQ(valve.GetTarget(), 0.5);
    }
    EXPECT_TRUE(valve.SetTarget(1.0));
    EXPECT_TRUE(valve.SetTarget(0.0));
    EXPECT_TRUE(valve.Close());
    EXPECT_EQ(valve.GetTarget(), 0.0);
}

// Readers skip their work while the count of target changes stands: every way to a new target must
// move it, a refused target must not, and a step only moves the position.
TEST(RateLimitedValve, EveryNewTargetMovesTheTargetCount) {
    // The rows share this valve and run in order, so each counted row asks for a target that
    // differs from the one before it: 0.75, then 0, then 0.5.
    mps::RateLimitedValve valve(0.0, 100.0);
    struct Change {
        const char* what;
        void (*change)(mps::RateLimitedValve&);
        bool counted;
    };
    const Change changes[] = {
        {"new target", [](mps::RateLimitedValve& v) { v.SetTarget(0.75); }, true},
        {"refused target", [](mps::RateLimitedValve& v) { v.SetTarget(2.0); }, false},
        {"step", [](mps::RateLimitedValve& v) { v.Step(0.1); }, false},
        {"close", [](mps::RateLimitedValve& v) { v.Close(); }, true},
        {"restore", [](mps::RateLimitedValve& v) { v.Set(0.5); }, true},
    };
    for (const Change& c : changes) {
        const unsigned before = valve.GetTargetChanges();
        c.change(valve);
        EXPECT_EQ(valve.GetTargetChanges() != before, c.counted) << c.what;
    }
}

TEST(RateLimitedValve, SetRestoresPositionAndTargetUnchecked) {
    mps::RateLimitedValve valve(0.0, 100.0);
    valve.Set(1.5);
    // Position and target are both 1.5, so the step has no distance to travel and must not pull
    // the valve back into range.
    valve.Step(1.0);
    EXPECT_EQ(valve.GetPosition(), 1.5);
    EXPECT_EQ(valve.GetTarget(), 1.5);
    // A valve restored past its end travels back once it is commanded.
    ASSERT_TRUE(valve.SetTarget(1.0));
    valve.Step(0.1);
    EXPECT_NEAR(valve.GetPosition(), 1.4, 1e-12);
}

TEST(SolenoidValve, SwitchesAtOnceAndStaysThere) {
    mps::SolenoidValve valve(false, 50.0);
    EXPECT_FALSE(valve.IsOpen());
    EXPECT_EQ(valve.GetPosition(), 0.0);
    valve.Set(true);
    EXPECT_TRUE(valve.IsOpen());
    EXPECT_EQ(valve.GetPosition(), 1.0);
    valve.Step(0.5);
    EXPECT_TRUE(valve.IsOpen());
    EXPECT_EQ(valve.GetPosition(), 1.0);
    valve.Set(false);
    valve.Step(0.5);
    EXPECT_FALSE(valve.IsOpen());
    EXPECT_EQ(valve.GetPosition(), 0.0);

    mps::SolenoidValve open(true, 50.0);
    EXPECT_TRUE(open.IsOpen());
    EXPECT_EQ(open.GetPosition(), 1.0);
}

}  // namespace
