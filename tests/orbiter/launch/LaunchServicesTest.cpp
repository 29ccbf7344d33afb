// The vessel's launch services reach the container's sequencer, operating program and engine
// interface units.
#include <gtest/gtest.h>

#include "LaunchFixture.h"

namespace launch_test {
namespace {

class LaunchServices : public LaunchFixture {};

TEST_F(LaunchServices, PurgeSequenceFourGoesToAllThreeControllers) {
    ASSERT_NE(LoadInMode(101), nullptr);
    test->step();
    sts->SendPSN4();
    test->step();
    // Each unit's list must equal this one-word list exactly, so a missing, repeated or additional
    // word fails for that engine.
    for (unsigned short e = 1; e <= 3; ++e)
        EXPECT_EQ(Unit(e).words, (std::vector<std::uint16_t>{0xBC00})) << e;
}

TEST_F(LaunchServices, LaunchTimeAndStartReachTheSequencer) {
    ASSERT_NE(LoadInMode(101), nullptr);
    // MJD counts days, so the 31 s lead is divided by 86400 s per day.
    const double launch = oapiGetSimMJD() + 31.0 / 86400.0;
    EXPECT_TRUE(sts->SetLaunchMJD(launch));
    // The comparison is exact: the date must arrive without any rounding on the way.
    EXPECT_EQ(RSLS().GetLaunchMJD(), launch);
    sts->StartRSLS();
    EXPECT_TRUE(RSLS().IsActive());
}

TEST_F(LaunchServices, ChamberPressureIsRoundedHalfUp) {
    ASSERT_NE(LoadInMode(101), nullptr);
    Report(1, kMainstage, 99.6);
    Report(2, kMainstage, 67.2);
    test->step(3);
    // 99.6 must give 100, where truncation would give 99; 67.2 must give 67, where rounding up
    // would give 68. Engine 3, given no report here, must read 0.
    EXPECT_EQ(sts->GetSSMEPercentChamberPress(1), 100);
    EXPECT_EQ(sts->GetSSMEPercentChamberPress(2), 67);
    EXPECT_EQ(sts->GetSSMEPercentChamberPress(3), 0);
}

}  // namespace
}  // namespace launch_test
