// Motor control assemblies gate their commands on the enable input; the star-tracker door actuators
// move at their stroke rate, brake into their ends, report their end switches on "FMC1_STARTRACKER"
// and write the debug line when the class asks for it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "SystemsFixture.h"
#include "systems/MCA.h"
#include "systems/MechActuator.h"

namespace systems_test {
namespace {

//! An actuator that a test can set moving.
class MovingActuator : public MechActuator {
  public:
    using MechActuator::MechActuator;
    using MechActuator::SetMotion;
};

class MechActuatorTest : public SystemsFixture {
  protected:
    MechActuator* Actuator(const char* name) const {
        return dynamic_cast<MechActuator*>(sts->GetSubsystemDirector()->FindSubsystem(name));
    }
    void WriteClassConfig(const std::string& keys) {
        WriteRunFile("Config/Vessels/OrvexVessel.cfg",
                     "ClassName = OrvexVessel\nModule = OrvexVessel\n" + keys);
    }
};

TEST_F(MechActuatorTest, FreshStarTrackerDoorsReportClosedOnTheirLines) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    Frames(2);
    for (const char* name : {"-YStarTrackerDoorMotor", "-ZStarTrackerDoorMotor"}) {
        MechActuator* a = Actuator(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->GetPosition(), 0.0);
        EXPECT_EQ(a->GetSpeed(), 0.0);
        EXPECT_EQ(a->GetMaxSpeed(), 0.125);
    }
    EXPECT_TRUE(IsSet("FMC1_STARTRACKER", 2));
    EXPECT_FALSE(IsSet("FMC1_STARTRACKER", 3));
    EXPECT_TRUE(IsSet("FMC1_STARTRACKER", 6));
    EXPECT_FALSE(IsSet("FMC1_STARTRACKER", 7));
}

TEST_F(MechActuatorTest, AnActuatorStartsClosedAgainAfterASaveAndLoad) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    RunFor(1.0);
    const std::string block = SavedVesselBlock();
    EXPECT_NE(block.find("-YStarTrackerDoorMotor"), std::string::npos) << block;
    Restart();
    ASSERT_NE(LoadOrbiter(block), nullptr);
    Frames(1);
    EXPECT_EQ(Actuator("-YStarTrackerDoorMotor")->GetPosition(), 0.0);
    EXPECT_TRUE(IsSet("FMC1_STARTRACKER", 2));
}

TEST_F(MechActuatorTest, StrokeTimeSetsTheMaximumSpeedOnlyWhenPositive) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    struct Case {
        double stroke, maxSpeed;
    } const cases[] = {{8.0, 0.125}, {0.0, 0.05}, {-3.0, 0.05}, {20.0, 0.05}, {2.0, 0.5}};
    for (const Case& c : cases) {
        MechActuator a(sts->GetSubsystemDirector(), "T", c.stroke);
        EXPECT_DOUBLE_EQ(a.GetMaxSpeed(), c.maxSpeed) << c.stroke;
    }
}

TEST_F(MechActuatorTest, TheDoorAnimationFollowsTheActuatorAfterASteadyStretch) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    const UINT anim = sts->GetAnimationIds().starTrackerZ;
    ASSERT_NE(anim, Atlantis::NO_ANIMATION);
    MovingActuator a(sts->GetSubsystemDirector(), "T", 8.0);
    a.SetAnimationIndex(anim);
    struct Step {
        double position;
        const char* what;
    };
    for (const Step& k : {Step{0.25, "first position"}, Step{0.25, "held"}, Step{0.25, "held again"},
                          Step{0.75, "moved after a steady stretch"}, Step{0.0, "closed"}}) {
        a.SetMotion(k.position, 0.0);
        a.OnPostStep(0, 0.02, 0);
        EXPECT_EQ(sts->GetAnimation(anim), k.position) << k.what;
    }
    // Moved by someone else, the door goes back to the actuator's position at its next step.
    sts->SetAnimation(anim, 0.5);
    a.OnPostStep(0, 0.02, 0);
    EXPECT_EQ(sts->GetAnimation(anim), 0.0);
}

TEST_F(MechActuatorTest, AnOpeningActuatorSwitchesOpenAndBrakesIntoItsEnd) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    discsignals::DiscreteBundle* lines = sts->GetBundleManager()->CreateBundle("TEST_ACT", 16);
    MovingActuator a(sts->GetSubsystemDirector(), "T", 8.0);
    a.closedSwitch.Connect(lines, 0);
    a.openSwitch.Connect(lines, 1);
    a.SetMotion(0.98, 0.125);
    const double dt = 0.02;
    bool sawOpenBelowEnd = false;
    double lastSpeed = 0.125;
    for (int i = 0; i < 200 && a.GetPosition() < 1.0; ++i) {
        const double before = a.GetPosition();
        a.OnPropagate(0, dt, 0);
        const double x = a.GetPosition();
        EXPECT_EQ(lines->GetVoltage(1) > discsignals::kSetThreshold, x >= 0.99) << x;
        EXPECT_FALSE(lines->GetVoltage(0) > discsignals::kSetThreshold);
        if (x >= 0.99 && x < 1.0) sawOpenBelowEnd = true;
        // The brake acts on the position the step started from.
        if (before >= 0.995 && x < 1.0) {
            EXPECT_LT(a.GetSpeed(), lastSpeed) << "brakes near the end";
        }
        lastSpeed = a.GetSpeed();
    }
    EXPECT_TRUE(sawOpenBelowEnd);
    EXPECT_EQ(a.GetPosition(), 1.0);
    EXPECT_EQ(a.GetSpeed(), 0.0);
}

TEST_F(MechActuatorTest, APositionPastAnEndIsHeldThereWithoutSpeed) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    MovingActuator a(sts->GetSubsystemDirector(), "T", 8.0);
    a.SetMotion(0.5, 0.125);
    a.OnPropagate(0, 10.0, 0);
    EXPECT_EQ(a.GetPosition(), 1.0);
    EXPECT_EQ(a.GetSpeed(), 0.0);
    a.SetMotion(0.5, -0.125);
    a.OnPropagate(0, 10.0, 0);
    EXPECT_EQ(a.GetPosition(), 0.0);
    EXPECT_EQ(a.GetSpeed(), 0.0);
    // Still driven closed at the end itself: held, no braking over a zero distance.
    a.SetMotion(0.0, -0.125);
    a.OnPropagate(0, 0.02, 0);
    EXPECT_EQ(a.GetPosition(), 0.0);
    EXPECT_EQ(a.GetSpeed(), 0.0);
    a.SetMotion(1.0, 0.125);
    a.OnPropagate(0, 0.02, 0);
    EXPECT_EQ(a.GetPosition(), 1.0);
}

//! A supply whose amplitude (all three phases) and frequency a test sets.
struct SetSupply final : eps::IACElement {
    double amplitude = 0.0, frequency = 400.0;
    double GetAmplitude(int) const override { return amplitude; }
    double GetPhase(int) const override { return 0.0; }
    double GetFrequency(int) const override { return frequency; }
    double GetCurrent(int) const override { return 0.0; }
    bool DrawPower(double) override { return true; }
    bool DrawPhasePower(int, double) override { return true; }
    bool ConnectToSource(eps::IACElement*) override { return false; }
    void Propagate(double, double) override {}
};

// The motors' supply is read once per step for all four stages of the integration; a supply read
// once and kept would drive the motor on after its power went, or leave it dragging after it came.
TEST_F(MechActuatorTest, EachStepDrivesTheMotorsWithTheSupplyOfThatStep) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    // A stroke this short never limits the speed within the test.
    MovingActuator a(sts->GetSubsystemDirector(), "T", 0.001);
    SetSupply supply;
    ASSERT_TRUE(a.GetMotor(0).ConnectToSource(&supply));
    a.SetMotion(0.5, 0.0);
    struct Step {
        double amplitude;
        int change;  //!< sign of the motor speed change
    } const steps[] = {{120.0, +1}, {120.0, +1}, {0.0, -1}, {0.0, -1}, {120.0, +1}, {-120.0, -1}};
    for (const Step& step : steps) {
        supply.amplitude = step.amplitude;
        const double before = a.GetMotor(0).GetSpeed();
        a.OnPropagate(0, 0.001, 0);
        const double after = a.GetMotor(0).GetSpeed();
        EXPECT_EQ(after > before   ? 1
                  : after < before ? -1
                                   : 0,
                  step.change)
            << step.amplitude << ": " << before << " -> " << after;
    }
}

TEST_F(MechActuatorTest, TheDebugLineShowsAClosedActuatorWhenEnabled) {
    WriteClassConfig("EnableMCADebug = TRUE\n");
    ASSERT_NE(LoadOrbiter(), nullptr);
    ASSERT_TRUE(sts->IsMCADebugEnabled());
    Frames(1);
    // The -Z actuator steps last of the two.
    EXPECT_STREQ(oapiDebugString(),
                 "(MCA{-ZStarTrackerDoorMotor}::OnPropagate) POS:  0.00% SPEED:  0.00%/s (  [X  ])");
}

TEST_F(MechActuatorTest, TheDebugLineStaysEmptyWhenDisabled) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    oapiDebugString()[0] = '\0';
    Frames(1);
    EXPECT_EQ(std::strstr(oapiDebugString(), "MCA{"), nullptr);
}

TEST_F(MechActuatorTest, AnMCAChannelGatesItsCommandsOnTheEnable) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    auto* mca = dynamic_cast<MCA*>(sts->GetSubsystemDirector()->FindSubsystem("MMC2"));
    ASSERT_NE(mca, nullptr);
    discsignals::DiscreteBundle* in = sts->GetBundleManager()->CreateBundle("TEST_MCA_IN", 16);
    discsignals::DiscreteBundle* out = sts->GetBundleManager()->CreateBundle("TEST_MCA_OUT", 16);
    MCA::Channel& c = *mca->GetChannel(7);
    c.enable.Connect(in, 0);
    c.commandA.Connect(in, 1);
    c.commandB.Connect(in, 2);
    c.outputA.Connect(out, 0);
    c.outputB.Connect(out, 1);
    struct Case {
        bool enable, cmdA, cmdB, outA, outB;
    } const cases[] = {
        {true, true, false, true, false},  {true, false, true, false, true},   {true, true, true, true, true},
        {false, true, true, false, false}, {true, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.enable << k.cmdA << k.cmdB);
        SetLine("TEST_MCA_IN", 0, k.enable);
        SetLine("TEST_MCA_IN", 1, k.cmdA);
        SetLine("TEST_MCA_IN", 2, k.cmdB);
        Frames(1);
        EXPECT_EQ(IsSet("TEST_MCA_OUT", 0), k.outA);
        EXPECT_EQ(IsSet("TEST_MCA_OUT", 1), k.outB);
    }
}

}  // namespace
}  // namespace systems_test
