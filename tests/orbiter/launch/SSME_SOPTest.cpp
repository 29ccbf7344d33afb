// The main-engine operating program: status from the engine records, command words to the engines,
// MECO confirmation, post-MECO commands and the low-level cutoff.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LaunchFixture.h"

namespace launch_test {
namespace {

using Words = std::vector<std::uint16_t>;

class MainEngineProgram : public LaunchFixture {};

TEST(MainEngineProgramWords, ThrottleCountIsRoundedAndHeldToTenBits) {
    struct Case {
        double level;
        int count;
    };
    const Case cases[] = {
        {104.5, 981}, {67.0, 629},   {109.0, 1023}, {100.0, 939},
        {0.0, 0},     {115.0, 1023}, {-3.0, 0},     {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(dps::SSME_SOP::ThrottleWord(c.level), 0xD400 + c.count) << c.level;
}

TEST_F(MainEngineProgram, StatusWordsSetTheFlags) {
    ASSERT_NE(LoadInMode(101), nullptr);
    struct Case {
        std::uint16_t status;
        bool ready, shutdown, postShutdown, hydraulic, electrical, mcf;
    };
    // Applied in this order to one engine: the flags that persist carry over.
    const Case cases[] = {
        {kNotReady, false, false, false, false, false, false},
        {kReady, true, false, false, false, false, false},
        {kStart, true, false, false, false, false, false},              // ready stays after start
        {StatusWord(4, 4), true, false, false, true, false, false},     // hydraulic lockup
        {StatusWord(4, 5), true, false, false, false, true, false},     // electrical lockup
        {kMainstage | 0x8000, true, false, false, false, false, true},  // major component failure
        {kMainstage, true, false, false, false, false, false},
        {kShutdown, true, true, false, false, false, false},
        {kPostShutdown, true, false, true, false, false, false},
        {kReady, true, false, true, false, false, false},  // post-shutdown is never cleared
    };
    const dps::SSME_SOP& sop = SOP();
    for (const Case& c : cases) {
        Report(2, c.status, 50.0);
        test->step(2);
        EXPECT_EQ(sop.GetEngineReadyFlag(2), c.ready) << std::hex << c.status;
        EXPECT_EQ(sop.GetShutdownPhaseFlag(2), c.shutdown) << std::hex << c.status;
        EXPECT_EQ(sop.GetPostShutdownPhaseFlag(2), c.postShutdown) << std::hex << c.status;
        EXPECT_EQ(sop.GetHydraulicLockupFlag(2), c.hydraulic) << std::hex << c.status;
        EXPECT_EQ(sop.GetElectricalLockupFlag(2), c.electrical) << std::hex << c.status;
        EXPECT_EQ(sop.GetMajorComponentFailureFlag(2), c.mcf) << std::hex << c.status;
        EXPECT_FALSE(sop.GetDataPathFailureFlag(2));
    }
    EXPECT_NEAR(sop.GetPercentChamberPress(2), 50.0, 0.02);
    Report(2, kMainstage | 0x0004, 50.0);
    test->step(2);
    Report(2, kMainstage, 50.0);
    test->step(2);
    EXPECT_TRUE(sop.GetStatusBit2Flag(2));
    // The other engines were untouched.
    EXPECT_TRUE(sop.GetEngineReadyFlag(1));
    EXPECT_FALSE(sop.GetPostShutdownPhaseFlag(1));
}

TEST_F(MainEngineProgram, InvalidEngineNumbersAreRefused) {
    ASSERT_NE(LoadInMode(101), nullptr);
    dps::SSME_SOP& sop = SOP();
    for (int e : {0, 4, -1}) {
        sop.SetStartEnableCommand(e);
        sop.SetShutdownEnableCommand(e);
        EXPECT_FALSE(sop.GetEngineReadyFlag(e));
        EXPECT_EQ(sop.GetPercentChamberPress(e), 0.0);
        EXPECT_EQ(sop.GetLastCommand(e), 0);
    }
    test->step(3);
    for (unsigned short e = 1; e <= 3; ++e) EXPECT_TRUE(Unit(e).words.empty()) << e;
}

TEST_F(MainEngineProgram, StartAndShutdownEachTakeTwoWords) {
    ASSERT_NE(LoadInMode(101), nullptr);
    dps::SSME_SOP& sop = SOP();
    // A start request alone sends nothing until the start enable has gone out.
    sop.SetStartCommand(1);
    EXPECT_EQ(StepAndCollect(1, 3), (Words{0, 0, 0}));
    sop.SetStartEnableCommand(1);
    EXPECT_EQ(StepAndCollect(1, 3), (Words{0xC000, 0xC400, 0}));

    // Shutdown enable and shutdown of engine 2 in one step: two post-steps; engines 1 and 3 get nothing.
    sop.SetShutdownEnableCommand(2);
    sop.SetShutdownCommand(2);
    test->step();
    EXPECT_EQ(Sent(2), 0xC800);
    EXPECT_EQ(Sent(1), 0);
    EXPECT_EQ(Sent(3), 0);
    EXPECT_EQ(StepAndCollect(2, 2), (Words{0xCC00, 0}));
    EXPECT_EQ(sop.GetLastCommand(2), 0xCC00);

    // A throttle change is one word, and waits while an engine waits for its start.
    sop.SetStartEnableCommand(3);
    test->step();
    ASSERT_EQ(Sent(3), 0xC000);
    sop.SetThrottleCommand(104.5);
    test->step();
    EXPECT_EQ(Sent(1), 0xD400 + 981);
    EXPECT_EQ(Sent(2), 0xD400 + 981);
    EXPECT_EQ(Sent(3), 0);
    sop.SetThrottleCommand(67.0);
    test->step();
    EXPECT_EQ(Sent(1), 0xD400 + 629);
    // The words reached the engine controller and were voted there.
    test->step();
    EXPECT_EQ(Unit(1).words, (Words{0xC000, 0xC400, 0xD400 + 981, 0xD400 + 629}));
}

// A shutdown enable lost on a dark unit must not be followed by a shutdown the controller would
// refuse without it.
TEST_F(MainEngineProgram, WordsADarkUnitDidNotTakeAreSentWhenItHasPowerAgain) {
    ASSERT_NE(LoadInMode(101), nullptr);
    test->step();
    EIUPower(0, false);
    EIUPower(1, false);  // unit 1 dark
    ASSERT_FALSE(EIU(1).IsPowered());
    SOP().SetShutdownEnableCommand(1);
    SOP().SetShutdownCommand(1);
    test->step(3);
    EXPECT_EQ(SOP().GetLastCommand(1), 0);
    EIUPower(0, true);
    test->step(2);
    EXPECT_EQ(Unit(1).words, (Words{0xC800}));
    test->step();
    EXPECT_EQ(Unit(1).words, (Words{0xC800, 0xCC00}));
}

TEST_F(MainEngineProgram, APrimaryPathLateTwiceInARowIsADataPathFailure) {
    ASSERT_NE(LoadInMode(102), nullptr);  // above 101 only a bad primary makes the secondary count
    Report(3, kMainstage, 100.0);
    test->step(3);
    ASSERT_FALSE(SOP().GetDataPathFailureFlag(3));
    // Primary records go stale; the secondary carries a status of its own to show which was decoded.
    for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) {
        Unit(3, c).sendPrimary = false;
        Unit(3, c).secondaryStatus = StatusWord(4, 4);
    }
    test->step();  // the last good primary still arrives this frame
    test->step();
    EXPECT_FALSE(SOP().GetDataPathFailureFlag(3));
    EXPECT_TRUE(SOP().GetHydraulicLockupFlag(3));  // decoded from the secondary record
    test->step();
    EXPECT_TRUE(SOP().GetDataPathFailureFlag(3));
    // Good again: the flag clears at the next pre-step.
    for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) Unit(3, c).sendPrimary = true;
    test->step(2);
    EXPECT_FALSE(SOP().GetDataPathFailureFlag(3));
}

TEST_F(MainEngineProgram, OnThePadBothPathsAreWatched) {
    ASSERT_NE(LoadInMode(101), nullptr);
    test->step(3);
    for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) Unit(1, c).sendSecondary = false;
    test->step(3);
    EXPECT_TRUE(SOP().GetDataPathFailureFlag(1));
    EXPECT_FALSE(SOP().GetDataPathFailureFlag(2));
}

TEST_F(MainEngineProgram, MECOIsConfirmedByLowPressuresOrByALostEngineAndTheOtherTwoLow) {
    ASSERT_NE(LoadInMode(102), nullptr);
    Report(1, kShutdown, 29.0);
    Report(2, kShutdown, 29.0);
    Report(3, kShutdown, 31.0);
    test->step(5);
    EXPECT_FALSE(SOP().GetMECOConfirmedFlag());
    // Engine 3's records stop: four steps with both paths invalid are a data loss.
    for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) Unit(3, c).sendPrimary = Unit(3, c).sendSecondary = false;
    int steps = 0;
    while (!SOP().GetDataLossFlag(3) && steps < 10) {
        EXPECT_FALSE(SOP().GetMECOConfirmedFlag()) << steps;
        test->step();
        ++steps;
    }
    EXPECT_EQ(steps, 5);  // the frame with the last record, then four without
    // Confirmed in the step that declared the loss.
    EXPECT_TRUE(SOP().GetMECOConfirmedFlag());
    EXPECT_EQ(test->logCount("MECO Confirmed"), 1);
}

// A unit holds an empty record after a load, and its zero time stamp passes the test in the first
// frame: its zero pressure must not confirm MECO with the engines running.
TEST_F(MainEngineProgram, LoadedInAscentMECOIsNotConfirmedBeforeEngineDataArrives) {
    ASSERT_NE(LoadInMode(103), nullptr);
    ReportAll(kMainstage, 104.0);
    test->step(10);
    EXPECT_FALSE(SOP().GetMECOConfirmedFlag());
    EXPECT_FALSE(test->logContains("MECO Confirmed"));
    EXPECT_NEAR(SOP().GetPercentChamberPress(1), 104.0, 0.02);
}

TEST_F(MainEngineProgram, PostMECOCommandsFollowAtTwoMinuteIntervals) {
    ASSERT_NE(LoadInMode(102), nullptr);
    ReportAll(kMainstage, 100.0);
    test->step(3);
    ReportAll(kPostShutdown, 0.0);
    test->step(2);
    ASSERT_TRUE(SOP().GetMECOConfirmedFlag());
    const double confirmed = SimT();
    double dumpAt = -1.0, terminateAt = -1.0;
    Unit(1).onCommand = [&](std::uint16_t word, double t) {
        if (word == mps::EIU::OXIDIZER_DUMP) dumpAt = t;
        if (word == mps::EIU::TERMINATE_SEQUENCE) terminateAt = t;
    };
    test->runFor(250.0);
    // Each word reaches the controller two frames after its pre-step.
    EXPECT_NEAR(dumpAt - confirmed, 120.0 + 0.04, 0.021);
    EXPECT_NEAR(terminateAt - dumpAt, 120.0, 0.021);
    for (unsigned short e = 1; e <= 3; ++e) {
        const Words& w = Unit(e).words;
        EXPECT_EQ(std::count(w.begin(), w.end(), 0xA400), 1) << e;
        EXPECT_EQ(std::count(w.begin(), w.end(), 0xD000), 1) << e;
    }
}

TEST_F(MainEngineProgram, WithoutATankTheFirstAscentStepCutsOffOnce) {
    ASSERT_NE(LoadInMode(102), nullptr);  // orbiter alone: the vessel reports no ET propellant (-1)
    ReportAll(kMainstage, 100.0);
    EXPECT_EQ(StepAndCollect(1, 4), (Words{0xC800, 0xCC00, 0, 0}));
    EXPECT_TRUE(SOP().GetMECOCommandFlag());
    EXPECT_EQ(test->logCount("MECO Low Level Cutoff"), 1);
    test->step(20);
    EXPECT_EQ(test->logCount("MECO Low Level Cutoff"), 1);
}

TEST_F(MainEngineProgram, OnThePadNoMECOLogicRuns) {
    ASSERT_NE(LoadInMode(101), nullptr);
    ReportAll(kReady, 0.0);
    test->step(20);
    EXPECT_FALSE(SOP().GetMECOConfirmedFlag());
    EXPECT_FALSE(SOP().GetMECOCommandFlag());
    for (unsigned short e = 1; e <= 3; ++e) EXPECT_TRUE(Unit(e).words.empty()) << e;
}

}  // namespace
}  // namespace launch_test
