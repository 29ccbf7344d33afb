// Major mode 801: the surface drive test of the flight control system checkout and its page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Atlantis.h"
#include "gpcsw/MM801.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using dps::MM801;

//! The checkout with surfaces whose actuators follow their commands at once, and hydraulics on demand.
class ActuatedMM801 : public MM801 {
  public:
    using MM801::MM801;
    // Tests clear this in mid-drive to pause the surfaces.
    bool hydraulics = true;
    // Elevons are in degrees. The rudder level is a fraction of 27.1 deg and the speed brake a
    // fraction of full opening, so 0.5 reads as 50 %.
    double left = 0.0, right = 0.0, rudderLevel = 0.0, speedbrake = 0.0;
    // Counts writes, because a repeated write of the same position would not show in the value.
    int speedbrakeCommands = 0;

    // The command is a fraction of the elevon range. Both sides get the same angle, so a test that
    // wants them to differ must set one afterwards.
    void FollowElevonCommand(double command) { left = right = command * ELEVON_RANGE_deg; }

  protected:
    bool HasHydraulicPressure() const override { return hydraulics; }
    double GetLeftElevon() const override { return left; }
    double GetRightElevon() const override { return right; }
    double GetRudderLevel() const override { return rudderLevel; }
    void SetRudderLevel(double level) override { rudderLevel = level; }
    double GetVesselSpeedbrake() const override { return speedbrake; }
    void SetVesselSpeedbrake(double position) override {
        speedbrake = position;
        ++speedbrakeCommands;
    }
};

// Loads the vessel in mode 801 and drives a separate checkout whose output can be read back from
// the vessel's command lines.
class MM801Test : public OrbiterFixture {
  protected:
    // Returns null when the scenario does not load, so callers assert on the result before using
    // sts.
    Atlantis* LoadIn801() {
        sts = Load("OPS 801\n");
        if (sts) test->step();
        return sts;
    }
    // Asks for the bundle by the name and size the tests also use when they set a line, and so
    // reads the same lines.
    float ElevonLine(int line) const {
        return sts->GetBundleManager()->CreateBundle("AEROSURFACE_CMD", 16)->GetVoltage(line);
    }
    //! A checkout on the vessel's lines, outside the container, stepped by hand.
    std::unique_ptr<ActuatedMM801> Standalone() {
        auto mm = std::make_unique<ActuatedMM801>(sts->GetGPCSystem());
        mm->Realize();
        return mm;
    }
    // Steps only the given checkout, not the vessel. The step count is rounded because a quotient
    // such as 0.3 / 0.1 falls just under 3, and truncating it would lose a step.
    void Drive(ActuatedMM801& mm, double seconds, double dt = 0.1) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            mm.OnPreStep(0.0, dt, 0.0);
            // The surfaces follow after the step, so they hold the command that was just sent when
            // the next step or a page reads them.
            mm.FollowElevonCommand(ElevonLine(0));
        }
    }
    Atlantis* sts = nullptr;
};

TEST(MM801Drive, StepsTowardsTheTargetAndEndOnItWhenPassing) {
    struct Case {
        double p, dt;
        int phase;
        double expected;
        int phaseAfter;
    };
    // Phase 0 heads for 18, phase 1 for -33 and phase 2 for rest at -7.5. The rate is 5.8 deg/s,
    // so a 0.1 s step moves 0.58: from 17.5 that would give 18.08, which is cut to 18.
    const Case cases[] = {
        {0.0, 0.1, 0, 0.58, 0},     // towards 18
        {17.5, 0.1, 0, 18.0, 1},    // would pass 18: ends on it and turns
        {18.0, 0.1, 1, 17.42, 1},   // heading for -33
        {-32.9, 0.1, 1, -33.0, 0},  // passes -33
        {-7.5, 0.1, 2, -7.5, 2},    // at rest it stays
        {-7.6, 0.1, 2, -7.5, 2},    // reaches rest, no turn
        {-20.0, 1.0, 2, -14.2, 2},  // heading up for rest
    };
    for (const Case& c : cases) {
        // DriveStep changes the phase in place, so each case works on a copy.
        int phase = c.phase;
        EXPECT_NEAR(MM801::DriveStep(c.p, c.dt, phase, MM801::ELEVON), c.expected, 1e-9) << c.p;
        EXPECT_EQ(phase, c.phaseAfter) << c.p;
    }
}

TEST_F(MM801Test, IsTheOnlySoftwareOf801AndPaintsItsPage) {
    ASSERT_NE(LoadIn801(), nullptr);
    dps::SimpleGPCSystem* gpc = sts->GetGPCSystem();
    ASSERT_EQ(gpc->GetActiveSoftware().size(), 1u);
    EXPECT_EQ(gpc->GetActiveSoftware()[0]->GetIdentifier(), "MM801");
    EXPECT_EQ(gpc->GetAllSoftware().back()->GetIdentifier(), "MM801");

    vc::MDU mdu(nullptr, "CRT1", 1);
    ASSERT_TRUE(gpc->OnPaint(42, &mdu));
    EXPECT_EQ(mdu.GetRowText(0).substr(0, 34), "8011/   /      FCS/DED DIS C/O    ");
    EXPECT_EQ(mdu.GetRowText(9), "                     SURF DR  START 10   STOP 11   ");
    // A zero angle is shown with the letter of the positive direction, D here and R for the
    // rudder.
    EXPECT_EQ(mdu.GetRowText(13), "     3     14    ELEV L OB  D00.0  D00.0           ");
    EXPECT_EQ(mdu.GetRowText(17), " CH 2  16        RUD        R00.0  R00.0           ");
    EXPECT_EQ(mdu.GetRowText(18), " CH 3  17        SPD BRK    000.0  000.0           ");
    EXPECT_EQ(mdu.GetRowText(19), " CH 4  18        BDY FLP    000.0                  ");
    EXPECT_EQ(mdu.GetRowText(22), "   ENA 20                           21 BYPASS      ");

    // Not in another mode (601: no other software draws there either): the page and the entries
    // belong to 801.
    gpc->SetMajorMode(601);
    test->step();
    vc::MDU other(nullptr, "CRT2", 2);
    EXPECT_FALSE(gpc->OnPaint(dps::SimpleGPCSoftware::NO_DISPLAY, &other));
    // The same entry is accepted in 801 even with nothing running, so the refusal here comes from
    // the mode.
    EXPECT_FALSE(gpc->ItemInput(dps::SimpleGPCSoftware::NO_DISPLAY, MM801::ITEM_STOP, ""));
}

TEST_F(MM801Test, StartIsRefusedWithoutHydraulicPressureAndNothingMoves) {
    ASSERT_NE(LoadIn801(), nullptr);
    // Makes sure that missing pressure is what the refusal below depends on.
    ASSERT_FALSE(sts->HasHydraulicPressure());
    dps::SimpleGPCSystem* gpc = sts->GetGPCSystem();
    EXPECT_FALSE(gpc->ItemInput(dps::SimpleGPCSoftware::NO_DISPLAY, MM801::ITEM_START, ""));
    auto* mm = dynamic_cast<MM801*>(gpc->FindSoftware("MM801"));
    ASSERT_NE(mm, nullptr);
    EXPECT_FALSE(mm->IsRunning());
    test->step(10);
    EXPECT_EQ(ElevonLine(0), 0.0f);
    EXPECT_EQ(mm->GetElevonPosition(), 0.0);
    // STOP is accepted with no test running, while item 12 is refused.
    EXPECT_TRUE(gpc->ItemInput(dps::SimpleGPCSoftware::NO_DISPLAY, MM801::ITEM_STOP, ""));
    EXPECT_FALSE(gpc->ItemInput(dps::SimpleGPCSoftware::NO_DISPLAY, 12, ""));
}

TEST_F(MM801Test, DriveSwingsTheSurfacesBetweenTheirTargets) {
    ASSERT_NE(LoadIn801(), nullptr);
    auto mm = Standalone();
    ASSERT_TRUE(mm->ItemInput(0, MM801::ITEM_START, ""));
    EXPECT_TRUE(mm->IsRunning());
    Drive(*mm, 1.0);
    // Ten steps of 0.58 deg.
    EXPECT_NEAR(mm->GetElevonPosition(), 5.8, 1e-9);
    EXPECT_NEAR(ElevonLine(0), 5.8 / 33.0, 1e-6);
    EXPECT_EQ(ElevonLine(1), 0.0f);
    EXPECT_NEAR(mm->rudderLevel, 5.0 / 27.1, 1e-9);
    // About 2.74 % of travel after one second.
    EXPECT_NEAR(mm->speedbrake, 0.027383367139959436, 1e-9);
    // 18 deg after about 3.1 s, then down towards -33.
    Drive(*mm, 2.2);
    // After 31 steps the elevon is at 17.98; the 32nd would pass 18, so it ends there and the
    // phase turns to 1.
    EXPECT_NEAR(mm->GetElevonPosition(), 18.0, 1e-9);
    EXPECT_EQ(mm->GetElevonPhase(), 1);
    Drive(*mm, 0.1);
    EXPECT_NEAR(mm->GetElevonPosition(), 18.0 - 0.58, 1e-9);
    // The rudder turned at 5 deg and heads for -5.
    EXPECT_LT(mm->GetRudderPosition(), 5.0);

    // Without hydraulic pressure the drive pauses, then resumes.
    mm->hydraulics = false;
    const double held = mm->GetElevonPosition();
    // Ten steps without pressure must leave the position exactly as it was.
    Drive(*mm, 1.0);
    EXPECT_EQ(mm->GetElevonPosition(), held);
    mm->hydraulics = true;
    Drive(*mm, 0.1);
    // One ordinary step further: the paused second is not made up.
    EXPECT_NEAR(mm->GetElevonPosition(), held - 0.58, 1e-9);
}

TEST_F(MM801Test, StopBringsTheSurfacesToRestAndEndsTheTest) {
    ASSERT_NE(LoadIn801(), nullptr);
    auto mm = Standalone();
    // Start from where the surfaces are: elevon command 10 deg up, rudder 2 deg left, speed brake 50 %.
    sts->GetBundleManager()
        ->CreateBundle("AEROSURFACE_CMD", 16)
        ->SetVoltage(0, static_cast<float>(-10.0 / 33.0));
    mm->rudderLevel = -2.0 / 27.1;
    mm->speedbrake = 0.5;
    ASSERT_TRUE(mm->ItemInput(0, MM801::ITEM_START, ""));
    // START takes over the present positions, which is why they are set before it. The elevon
    // value has passed through a float line, hence the wider tolerance.
    EXPECT_NEAR(mm->GetElevonPosition(), -10.0, 1e-5);
    EXPECT_NEAR(mm->GetRudderPosition(), -2.0, 1e-9);
    EXPECT_NEAR(mm->GetSpeedbrakePosition(), 50.0, 1e-9);
    Drive(*mm, 2.0);
    ASSERT_TRUE(mm->ItemInput(0, MM801::ITEM_STOP, ""));
    // STOP is only a request: the test keeps running until the surfaces have reached rest.
    EXPECT_TRUE(mm->IsStopRequested());
    int steps = 0;
    // The limit of 1000 steps keeps a drive that never comes to rest from hanging the test.
    while (mm->IsRunning() && steps < 1000) {
        Drive(*mm, 0.1);
        ++steps;
    }
    EXPECT_FALSE(mm->IsRunning());
    EXPECT_FALSE(mm->IsStopRequested());
    EXPECT_NEAR(mm->left, -7.5, 1e-5);
    EXPECT_NEAR(mm->rudderLevel, 0.0, 1e-9);
    EXPECT_NEAR(mm->speedbrake * 100.0, MM801::SPEEDBRAKE.targets[MM801::PHASE_REST], 1e-9);
    // Speed brake from 50 % at 2.74 %/s is the slowest: about 15 s in all.
    EXPECT_GT(steps, 120);
    // At 0.1 s a step the bounds are 12 s and 15 s, counted from STOP and without the 2 s driven
    // before it.
    EXPECT_LT(steps, 150);
    // Stopped: the commands no longer move.
    const int commands = mm->speedbrakeCommands;
    Drive(*mm, 1.0);
    // At rest the position would look the same either way; the count shows that nothing more was
    // sent.
    EXPECT_EQ(mm->speedbrakeCommands, commands);
}

TEST_F(MM801Test, PageShowsCommandsPositionsAndTheRunningMark) {
    ASSERT_NE(LoadIn801(), nullptr);
    auto mm = Standalone();
    ASSERT_TRUE(mm->ItemInput(0, MM801::ITEM_START, ""));
    Drive(*mm, 5.0);  // elevon up to 18 in 3.2 s, then down to 7.56; rudder back at 5
    // Set after the last drive step, which would overwrite it. The right side then shows its own
    // position beside the common command.
    mm->right = -3.3;
    vc::MDU mdu(nullptr, "CRT1", 1);
    ASSERT_TRUE(mm->OnPaint(0, &mdu));
    EXPECT_EQ(mdu.GetRowText(9).substr(36, 13), "10*  STOP 11 ");
    // 50 steps: 32 to reach 18, then 18 down at 0.58, which leaves 7.56.
    EXPECT_EQ(mdu.GetRowText(13).substr(28, 12), "D07.6  D07.6");
    // A negative angle is shown as U with its magnitude.
    EXPECT_EQ(mdu.GetRowText(15).substr(28, 12), "D07.6  U03.3");
    EXPECT_EQ(mdu.GetRowText(17).substr(28, 12), "R05.0  R05.0");
    ASSERT_TRUE(mm->ItemInput(0, MM801::ITEM_STOP, ""));
    // A fresh display, so no text of the first page can remain in the comparison.
    vc::MDU stopping(nullptr, "CRT1", 1);
    ASSERT_TRUE(mm->OnPaint(0, &stopping));
    // The mark has moved from START to STOP, though the surfaces are still on their way to rest.
    EXPECT_EQ(stopping.GetRowText(9).substr(36, 13), "10   STOP 11*");
}

TEST_F(MM801Test, SoftwareBlocksRoundTripInTheirModes) {
    ASSERT_NE(LoadIn801(), nullptr);
    std::string block = SavedVesselBlock();
    // The checkout saves no state of its own, so its block is empty, but it must still be written.
    EXPECT_NE(block.find("  @BEGINSOFTWARE MM801\n  @ENDSOFTWARE \n"), std::string::npos) << block;
    EXPECT_EQ(block.find("MPS_Dedicated_Display_Driver"), std::string::npos);
    Restart();
    sts = Load(block);
    ASSERT_NE(sts, nullptr);
    test->step();
    // The mode can only have come from the saved text.
    EXPECT_EQ(sts->GetGPCMajorMode(), 801);
    ASSERT_EQ(sts->GetGPCSystem()->GetActiveSoftware().size(), 1u);

    Restart();
    sts = Load("OPS 101\n");
    ASSERT_NE(sts, nullptr);
    test->step();
    block = SavedVesselBlock();
    const auto driver = block.find("  @BEGINSOFTWARE MPS_Dedicated_Display_Driver\n  @ENDSOFTWARE \n");
    ASSERT_NE(driver, std::string::npos) << block;
    // The driver's block has to stand before that of SSME_SOP; after reloading it must again be
    // first among the active software.
    EXPECT_LT(driver, block.find("@BEGINSOFTWARE SSME_SOP"));
    EXPECT_EQ(block.find("MM801"), std::string::npos);
    Restart();
    sts = Load(block);
    ASSERT_NE(sts, nullptr);
    test->step();
    EXPECT_EQ(sts->GetGPCSystem()->GetActiveSoftware().front()->GetIdentifier(),
              "MPS_Dedicated_Display_Driver");
}

}  // namespace
}  // namespace orbiter_test
