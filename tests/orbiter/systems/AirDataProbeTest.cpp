// Air data probes: they deploy and stow on their "LADP"/"RADP" lines in 15 s, finish a stroke before
// they react to a new command, drive the vessel's probe animations and keep their state in the
// scenario.
#include <gtest/gtest.h>

#include <string>

#include "SystemsFixture.h"
#include "systems/AirDataProbeSystem.h"

namespace systems_test {
namespace {

using ADPS = AirDataProbeSystem;

// Fixture for the probe tests. A test loads an orbiter, drives a probe through its bundle lines,
// lets simulated time pass, then compares three views that must agree: the command, state and
// position held by the system, the animation value held by the vessel, and the saved scenario
// text. The system is reached through the current orbiter on each call, so a test can restart and
// load again without keeping a reference to the earlier one.
class AirDataProbeTest : public SystemsFixture {
  protected:
    ADPS& System() const { return *dynamic_cast<ADPS*>(sts->GetSubsystemDirector()->FindSubsystem("ADPS")); }
    static const char* BundleOf(ADPS::Probe p) { return p == ADPS::LEFT ? "LADP" : "RADP"; }
    //! Sets the three lines of a probe as the panel would: stow enable, deploy/heat, deploy.
    void Lines(ADPS::Probe p, bool stowEnable, bool deployHeat, bool deploy) {
        SetLine(BundleOf(p), ADPS::LINE_STOW_ENABLE, stowEnable);
        SetLine(BundleOf(p), ADPS::LINE_DEPLOY_HEAT, deployHeat);
        SetLine(BundleOf(p), ADPS::LINE_DEPLOY, deploy);
    }
    //! An orbiter whose probe lines are all off: panel C3 starts with its deploy levers at DEPLOY.
    Atlantis* LoadQuiet(const std::string& lines = "") {
        // A failed load returns before any line is touched, so the caller's ASSERT_NE ends the
        // test there.
        if (LoadOrbiter(lines) == nullptr) return nullptr;
        // With all three lines off a probe keeps the command it has, so a command loaded from the
        // scenario survives until a test sets a line.
        for (ADPS::Probe p : {ADPS::LEFT, ADPS::RIGHT}) Lines(p, false, false, false);
        return sts;
    }
    // Each entry in lines must end with its own newline, because the end marker is appended
    // directly after it.
    static std::string Block(const std::string& lines) {
        return "@SUBSYSTEM ADPS\n" + lines + "@ENDSUBSYSTEM\n";
    }
};

TEST_F(AirDataProbeTest, FreshProbesAreStowedAndCommandedToStow) {
    ASSERT_NE(LoadQuiet(), nullptr);
    Frames(3);
    for (ADPS::Probe p : {ADPS::LEFT, ADPS::RIGHT}) {
        EXPECT_EQ(System().GetCommand(p), ADPS::CMD_STOW);
        EXPECT_EQ(System().GetState(p), ADPS::STOWED);
        EXPECT_EQ(System().GetPosition(p), 0.0);
        EXPECT_EQ(sts->GetAirDataProbeAnimation(p), 0.0);
    }
    EXPECT_EQ(Bundle("LADP")->CountLines(), 3);
    EXPECT_EQ(Bundle("RADP")->CountLines(), 3);
}

TEST_F(AirDataProbeTest, DeploysInFifteenSecondsAndReachesDeployedExactlyAtTheEnd) {
    ASSERT_NE(LoadQuiet(), nullptr);
    Frames(1);
    Lines(ADPS::LEFT, false, false, true);
    // The command is recorded, made current, turned into motion, and only then moves the probe.
    Frames(1);
    // The command changes one frame before the state does, and the position follows one frame
    // after that.
    EXPECT_EQ(System().GetCommand(ADPS::LEFT), ADPS::CMD_DEPLOY);
    EXPECT_EQ(System().GetState(ADPS::LEFT), ADPS::STOWED);
    Frames(1);
    EXPECT_EQ(System().GetState(ADPS::LEFT), ADPS::DEPLOYING);
    EXPECT_EQ(System().GetPosition(ADPS::LEFT), 0.0);
    // The stroke is timed from the frame in which the state turns to DEPLOYING with the position
    // still 0, so the delay of the command is not counted.
    const double start = SimT();
    Frames(1);
    EXPECT_GT(System().GetPosition(ADPS::LEFT), 0.0);

    // The frame already run since start is subtracted, so the check falls 7.5 s into the 15 s
    // stroke, where the position is 7.5 / 15 = 0.5.
    RunFor(7.5 - (SimT() - start));
    EXPECT_NEAR(System().GetPosition(ADPS::LEFT), 0.5, 0.01);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::LEFT), System().GetPosition(ADPS::LEFT));
    // The state must stay DEPLOYING for as long as the position is below 1. The 20 s bound ends
    // the loop if the probe never arrives.
    while (System().GetPosition(ADPS::LEFT) < 1.0 && SimT() - start < 20.0) {
        EXPECT_EQ(System().GetState(ADPS::LEFT), ADPS::DEPLOYING);
        Frames(1);
    }
    EXPECT_NEAR(SimT() - start, 15.0, 0.05);
    EXPECT_EQ(System().GetPosition(ADPS::LEFT), 1.0);
    EXPECT_EQ(System().GetState(ADPS::LEFT), ADPS::DEPLOYED);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::LEFT), 1.0);
    // The right probe never moved.
    EXPECT_EQ(System().GetState(ADPS::RIGHT), ADPS::STOWED);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::RIGHT), 0.0);
}

TEST_F(AirDataProbeTest, AStowCommandedWhileDeployingWaitsForTheFullDeployment) {
    ASSERT_NE(LoadQuiet(), nullptr);
    Lines(ADPS::RIGHT, false, true, false);  // DEPLOY/HEAT
    RunFor(5.0);
    ASSERT_EQ(System().GetState(ADPS::RIGHT), ADPS::DEPLOYING);
    Lines(ADPS::RIGHT, true, false, false);  // STOW with stowing enabled
    Frames(2);
    EXPECT_EQ(System().GetCommand(ADPS::RIGHT), ADPS::CMD_STOW);
    const double deployed = RunUntil([&] { return System().GetState(ADPS::RIGHT) == ADPS::DEPLOYED; }, 20.0);
    EXPECT_EQ(System().GetPosition(ADPS::RIGHT), 1.0);
    // About 5 s of the 15 s stroke had passed when the stow was commanded, so roughly 10 s remain.
    // A much shorter time would mean the stroke was cut short.
    EXPECT_GT(deployed, 9.0);
    // Timing starts at DEPLOYED, so this covers a whole stroke back; the pending stow needs no new
    // line change to begin.
    const double stowed = RunUntil([&] { return System().GetState(ADPS::RIGHT) == ADPS::STOWED; }, 20.0);
    EXPECT_NEAR(stowed, 15.0, 0.1);
    EXPECT_EQ(System().GetPosition(ADPS::RIGHT), 0.0);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::RIGHT), 0.0);
}

TEST_F(AirDataProbeTest, DeployWinsOverStowEnableAndNoLineKeepsTheCommand) {
    ASSERT_NE(LoadQuiet(), nullptr);
    struct Case {
        bool stowEnable, deployHeat, deploy;
        int command;
    };
    // The order matters, since a case with all lines off expects the command left by the case
    // before it: DEPLOY the first time, STOW the second.
    const Case cases[] = {
        {false, false, true, ADPS::CMD_DEPLOY},  {true, false, false, ADPS::CMD_STOW},
        {true, false, true, ADPS::CMD_DEPLOY},   {true, true, false, ADPS::CMD_DEPLOY},
        {false, false, false, ADPS::CMD_DEPLOY},  // kept from the case before
        {true, false, false, ADPS::CMD_STOW},    {false, false, false, ADPS::CMD_STOW},
        {false, true, true, ADPS::CMD_DEPLOY},
    };
    for (const Case& c : cases) {
        Lines(ADPS::LEFT, c.stowEnable, c.deployHeat, c.deploy);
        // One frame is enough because only the command is checked; the probe itself may still be
        // in an earlier stroke.
        Frames(1);
        EXPECT_EQ(System().GetCommand(ADPS::LEFT), c.command) << c.stowEnable << c.deployHeat << c.deploy;
    }
}

TEST_F(AirDataProbeTest, ALoadedDeployedProbeShowsAtOnceAndSavesTheSame) {
    ASSERT_NE(LoadQuiet(Block("  LEFT_AIRDATAPROBE 0 0 1.000000\n")), nullptr);
    // Read before this test runs a frame, so the state comes from the scenario entry, whose fields
    // are command, state and position.
    EXPECT_EQ(System().GetState(ADPS::LEFT), ADPS::DEPLOYED);
    Frames(1);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::LEFT), 1.0);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::RIGHT), 0.0);
    const std::string saved = SavedVesselBlock();
    // The right probe had no entry when loaded, so it is saved with its defaults: command 1
    // (stow), state 3 (stowed), position 0.
    const std::string expected =
        "@SUBSYSTEM ADPS\n  LEFT_AIRDATAPROBE 0 0 1.000000\n  RIGHT_AIRDATAPROBE 1 3 0.000000\n@ENDSUBSYSTEM";
    EXPECT_NE(saved.find(expected), std::string::npos) << saved;

    Restart();
    ASSERT_NE(LoadQuiet(saved), nullptr);
    // Loading the saved text and saving again must reproduce it exactly, so nothing drifts over
    // repeated saves.
    EXPECT_EQ(SavedVesselBlock(), saved);
}

TEST_F(AirDataProbeTest, AProbeSavedMidStrokeCarriesOn) {
    // The lower-case keyword is accepted too. The entry means stow commanded, stowing, halfway,
    // which leaves 0.5 * 15 = 7.5 s of travel.
    ASSERT_NE(LoadQuiet(Block("  right_airdataprobe 1 2 0.5\n")), nullptr);
    const double stowed = RunUntil([&] { return System().GetState(ADPS::RIGHT) == ADPS::STOWED; }, 20.0);
    EXPECT_NEAR(stowed, 7.5, 0.1);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::RIGHT), 0.0);
}

TEST_F(AirDataProbeTest, BadScenarioValuesLeaveAProbeThatStillMoves) {
    struct Case {
        const char* line;
        int command, state;
        double position;
    };
    // Missing fields keep their defaults, and an unknown command or state falls back to stow or
    // stowed without discarding a valid position such as 0.25. Positions are limited to 0..1, so
    // 2.5 becomes 1 and -1 becomes 0, while nan becomes 0. State and position are not reconciled
    // on loading: "0 0" gives DEPLOYED at 0.
    const Case cases[] = {
        {"LEFT_AIRDATAPROBE", ADPS::CMD_STOW, ADPS::STOWED, 0.0},
        {"LEFT_AIRDATAPROBE 0", ADPS::CMD_DEPLOY, ADPS::STOWED, 0.0},
        {"LEFT_AIRDATAPROBE 0 0", ADPS::CMD_DEPLOY, ADPS::DEPLOYED, 0.0},
        {"LEFT_AIRDATAPROBE 7 9 0.25", ADPS::CMD_STOW, ADPS::STOWED, 0.25},
        {"LEFT_AIRDATAPROBE 0 0 2.5", ADPS::CMD_DEPLOY, ADPS::DEPLOYED, 1.0},
        {"LEFT_AIRDATAPROBE 1 2 -1", ADPS::CMD_STOW, ADPS::STOWING, 0.0},
        {"LEFT_AIRDATAPROBE 1 0 nan", ADPS::CMD_STOW, ADPS::DEPLOYED, 0.0},
        {"LEFT_AIRDATAPROBE 1 1 1.0", ADPS::CMD_STOW, ADPS::DEPLOYING, 1.0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(LoadQuiet(Block(std::string("  ") + c.line + "\n")), nullptr) << c.line;
        EXPECT_EQ(System().GetCommand(ADPS::LEFT), c.command) << c.line;
        EXPECT_EQ(System().GetState(ADPS::LEFT), c.state) << c.line;
        EXPECT_EQ(System().GetPosition(ADPS::LEFT), c.position) << c.line;
        Restart();
    }
    // A probe moving towards the end it stands at, or stowing from its stowed end, arrives at once
    // and then obeys the next command instead of staying in motion for good.
    struct Moving {
        const char* line;
        bool stow;  //!< stow commanded, else deploy
        int state;
        double position;
    };
    // The first entry is deploying at 1.0 with stow commanded: it reaches DEPLOYED at once, then
    // needs a full 15 s stroke to STOWED. The second is its mirror image. The third claims
    // DEPLOYED at 0.0, so its stow has no distance to cover.
    const Moving moving[] = {
        {"LEFT_AIRDATAPROBE 1 1 1.0", true, ADPS::STOWED, 0.0},
        {"LEFT_AIRDATAPROBE 0 2 0.0", false, ADPS::DEPLOYED, 1.0},
        {"LEFT_AIRDATAPROBE 1 0 0.0", true, ADPS::STOWED, 0.0},
    };
    for (const Moving& m : moving) {
        ASSERT_NE(LoadQuiet(Block(std::string("  ") + m.line + "\n")), nullptr) << m.line;
        // Exactly one of stow enable and deploy is on, so the command is renewed throughout the
        // run.
        Lines(ADPS::LEFT, m.stow, false, !m.stow);
        RunFor(0.5);
        const double t = RunUntil([&] { return System().GetState(ADPS::LEFT) == m.state; }, 20.0);
        // The count begins after the half second above, so the limit allows one full stroke and a
        // small margin, not two strokes.
        EXPECT_LT(t, 15.5) << m.line;
        EXPECT_EQ(System().GetState(ADPS::LEFT), m.state) << m.line;
        EXPECT_EQ(System().GetPosition(ADPS::LEFT), m.position) << m.line;
        Restart();
    }
}

}  // namespace
}  // namespace systems_test
