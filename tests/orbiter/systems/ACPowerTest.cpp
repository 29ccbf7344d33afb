// AC network: inverters feed the buses, draws are shared by amplitude and recorded per phase, motor
// controllers pass power in the commanded direction, and motors give torque only when powered. Also
// the vessel's wiring of buses, inverters and assembly controllers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SystemsFixture.h"
#include "systems/ACPower.h"
#include "systems/MCA.h"

namespace systems_test {
namespace {

constexpr double kOmega = eps::Inverter::FREQUENCY_rad_s;

class ACPowerTest : public SystemsFixture {
  protected:
    // The vessel must be loaded before the inverters are built, because they take its subsystem
    // director. If the load fails, the fatal assertion leaves SetUp and GoogleTest skips the test
    // body.
    void SetUp() override {
        SystemsFixture::SetUp();
        ASSERT_NE(LoadOrbiter(), nullptr);
        inv1 = std::make_unique<eps::Inverter>(sts->GetSubsystemDirector(), "TEST_INV1");
        inv2 = std::make_unique<eps::Inverter>(sts->GetSubsystemDirector(), "TEST_INV2");
        commands = bundles.CreateBundle("MC_CMD", 16);
        controller.forward.Connect(commands, 0);
        controller.reverse.Connect(commands, 1);
    }
    void Command(bool fwd, bool rev) {
        commands->SetVoltage(0, fwd ? 5.0f : 0.0f);
        commands->SetVoltage(1, rev ? 5.0f : 0.0f);
    }
    // One step of 0.1 s for the fixture's own parts. Draws made since the last call become the
    // ones GetCurrent reports, and a further call with no new draws brings the currents back to
    // zero.
    void PropagateAll() {
        bus.Propagate(0, 0.1);
        controller.Propagate(0, 0.1);
        inv1->Propagate(0, 0.1);
        inv2->Propagate(0, 0.1);
    }

    std::unique_ptr<eps::Inverter> inv1, inv2;
    eps::ACBus bus{"TEST"};
    eps::ACMotorController controller{"MC"};
    discsignals::DiscreteBundleManager bundles;
    discsignals::DiscreteBundle* commands = nullptr;
};

TEST_F(ACPowerTest, ABusWithoutSourcesIsDeadAndRefusesPower) {
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(bus.GetAmplitude(phase), 0.0);
        EXPECT_EQ(bus.GetPhase(phase), 0.0);
        EXPECT_EQ(bus.GetFrequency(phase), 0.0);
        EXPECT_EQ(bus.GetCurrent(phase), 0.0);
        EXPECT_FALSE(bus.DrawPhasePower(phase, 10.0));
    }
    EXPECT_FALSE(bus.DrawPower(300.0));
    PropagateAll();
    EXPECT_EQ(bus.GetCurrent(0), 0.0);
}

TEST_F(ACPowerTest, AnInverterFedBusPassesOnItsSupplyAndRecordsDrawsByPhase) {
    ASSERT_TRUE(bus.ConnectToSource(inv1.get()));
    // An inverter is the head of a supply chain and takes no source itself.
    EXPECT_FALSE(inv1->ConnectToSource(&bus));
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(bus.GetAmplitude(phase), 120.0);
        EXPECT_EQ(bus.GetFrequency(phase), kOmega);
    }
    // 360 W over three phases is 120 W each, which at 120 V gives the 1 A expected after the next
    // step.
    EXPECT_TRUE(bus.DrawPower(360.0));
    // The current reports the previous step only.
    EXPECT_EQ(bus.GetCurrent(0), 0.0);
    PropagateAll();
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_DOUBLE_EQ(bus.GetCurrent(phase), 1.0);
        EXPECT_DOUBLE_EQ(inv1->GetCurrent(phase), 1.0);
    }
    // Nothing was drawn since the last step, so this one must clear the 1 A instead of holding it.
    PropagateAll();
    EXPECT_EQ(bus.GetCurrent(1), 0.0);
    EXPECT_EQ(inv1->GetCurrent(1), 0.0);
}

TEST_F(ACPowerTest, OnePhaseDrawLoadsOnlyThatPhaseAndBadPhasesAreRefused) {
    bus.ConnectToSource(inv1.get());
    EXPECT_TRUE(bus.DrawPhasePower(1, 240.0));
    // Valid phases are 0 to 2. A draw on another index returns false, and reading its current
    // gives 0.
    EXPECT_FALSE(bus.DrawPhasePower(3, 240.0));
    EXPECT_FALSE(bus.DrawPhasePower(-1, 240.0));
    EXPECT_FALSE(inv1->DrawPhasePower(3, 240.0));
    PropagateAll();
    EXPECT_EQ(bus.GetCurrent(0), 0.0);
    EXPECT_DOUBLE_EQ(bus.GetCurrent(1), 2.0);
    EXPECT_EQ(bus.GetCurrent(2), 0.0);
    EXPECT_EQ(bus.GetCurrent(3), 0.0);
    EXPECT_EQ(inv1->GetCurrent(3), 0.0);
    // The inverter ignores the phase index for its supply.
    EXPECT_EQ(inv1->GetAmplitude(7), 120.0);
}

TEST_F(ACPowerTest, TwoInvertersShareADrawEqually) {
    bus.ConnectToSource(inv1.get());
    bus.ConnectToSource(inv2.get());
    EXPECT_EQ(bus.GetAmplitude(0), 120.0);
    // 720 W is 240 W per phase. Equal amplitudes split that into 120 W, or 1 A, from each
    // inverter, while the bus carries the whole 2 A.
    EXPECT_TRUE(bus.DrawPower(720.0));
    PropagateAll();
    EXPECT_DOUBLE_EQ(inv1->GetCurrent(0), 1.0);
    EXPECT_DOUBLE_EQ(inv2->GetCurrent(2), 1.0);
    EXPECT_DOUBLE_EQ(bus.GetCurrent(0), 2.0);
}

TEST_F(ACPowerTest, SourcesWithoutAmplitudeShareADrawEqually) {
    eps::ACBus deadA{"A"}, deadB{"B"};
    // Both amplitudes are 0, so a share taken as amplitude over total would be 0/0. The draw must
    // still return true here, unlike on a bus with no source at all.
    bus.ConnectToSource(&deadA);
    bus.ConnectToSource(&deadB);
    // Both sources refuse (no supply of their own), the bus still records what it was asked for.
    EXPECT_TRUE(bus.DrawPhasePower(0, 90.0));
    EXPECT_EQ(bus.GetCurrent(0), 0.0);  // no amplitude, no current
}

TEST_F(ACPowerTest, TheControllerPassesPowerInTheCommandedDirectionOnly) {
    // The order of connecting does not matter: the controller is wired to a bus that has no supply
    // yet, and still sees 120 V afterwards without a step.
    controller.ConnectToSource(&bus);
    bus.ConnectToSource(inv1.get());
    struct Case {
        bool fwd, rev;
        // Sign applied to the source's amplitude and frequency: +1 forward, -1 reverse, and 0 when
        // neither or both are commanded, so a conflict stops the power.
        double direction;
    } const cases[] = {{false, false, 0.0}, {true, false, 1.0}, {false, true, -1.0}, {true, true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fwd " << c.fwd << " rev " << c.rev);
        Command(c.fwd, c.rev);
        EXPECT_EQ(controller.GetDirection(), c.direction);
        EXPECT_EQ(controller.GetAmplitude(0), 120.0 * c.direction);
        EXPECT_EQ(controller.GetFrequency(2), kOmega * c.direction);
    }
}

TEST_F(ACPowerTest, AReversedControllerStillDrawsPositivePowerFromItsSources) {
    controller.ConnectToSource(&bus);
    bus.ConnectToSource(inv1.get());
    Command(false, true);
    // The controller shows -120 V in reverse, but the sign must not reach the load: 360 W still
    // arrives upstream as +1 A per phase. A negative load would be subtracted from what others
    // draw on the bus.
    EXPECT_TRUE(controller.DrawPower(360.0));
    PropagateAll();
    EXPECT_DOUBLE_EQ(inv1->GetCurrent(0), 1.0);
    EXPECT_DOUBLE_EQ(bus.GetCurrent(1), 1.0);
    // own amplitude x direction = 120
    EXPECT_DOUBLE_EQ(controller.GetCurrent(2), 1.0);
    Command(false, false);
    EXPECT_EQ(controller.GetCurrent(2), 0.0);
}

TEST_F(ACPowerTest, AMotorRunsOnlyWithItsPhasesPowered) {
    eps::ACMotor motor;
    EXPECT_EQ(motor.GetTorque(0.0), 0.0);  // no source
    // Without a source the speed stays 0. The same call takes effect at the end of the test, once
    // the motor is connected.
    motor.SetSpeed(5.0);
    EXPECT_EQ(motor.GetSpeed(), 0.0);
    EXPECT_EQ(motor.GetInertia(), 0.5);

    ASSERT_TRUE(motor.ConnectToSource(&controller));
    EXPECT_FALSE(motor.ConnectToSource(&bus));  // keeps the first source
    controller.ConnectToSource(&bus);
    bus.ConnectToSource(inv1.get());

    // With no power the torque is -50 times the speed, so it opposes motion either way: 10 gives
    // -500 and -2 gives 100. Commanding both directions counts as no power.
    Command(false, false);
    EXPECT_DOUBLE_EQ(motor.GetTorque(10.0), -500.0);  // unpowered: drag
    Command(true, true);
    EXPECT_DOUBLE_EQ(motor.GetTorque(-2.0), 100.0);

    // Powered forward, the torque is 480 at standstill, falls to zero at a quarter of the supply
    // frequency and turns negative above it, which slows a motor that runs too fast.
    Command(true, false);
    EXPECT_DOUBLE_EQ(motor.GetTorque(0.0), 480.0);
    EXPECT_NEAR(motor.GetTorque(0.25 * kOmega), 0.0, 1e-9);
    EXPECT_LT(motor.GetTorque(0.3 * kOmega), 0.0);

    Command(false, true);
    EXPECT_DOUBLE_EQ(motor.GetTorque(0.0), -480.0);
    EXPECT_NEAR(motor.GetTorque(-0.25 * kOmega), 0.0, 1e-9);

    motor.SetSpeed(5.0);
    EXPECT_EQ(motor.GetSpeed(), 5.0);
    EXPECT_EQ(motor.GetAmplitude(0), 0.0);
    EXPECT_FALSE(motor.DrawPower(10.0));
}

// Add sums the draws of the current step, and Commit makes that sum the reported load and starts a
// new one.
TEST(PhaseLoads, EachCommitReportsExactlyTheDrawsOfTheStepBefore) {
    // Steps of draws on phase 1 (none: nothing drawn), each followed by a commit; what the last step
    // reports after its commit. Idle steps before, between and after draws must not leave a stale load.
    struct Case {
        const char* what;
        std::vector<std::vector<double>> steps;
        double last;
    };
    // 30, then nothing, then 10 and 5 must end at 15, not 45. The zero and cancelling draws sum to
    // 0 although Add was called, so a sum of 0 does not prove that a step was idle.
    const Case cases[] = {
        {"never drawn", {{}, {}, {}}, 0.0},
        {"drawn after idle steps", {{}, {}, {30.0}}, 30.0},
        {"idle after a draw", {{30.0}, {}}, 0.0},
        {"idle twice after a draw", {{30.0}, {}, {}}, 0.0},
        {"a draw after a draw and an idle step", {{30.0}, {}, {10.0, 5.0}}, 15.0},
        {"a zero draw", {{30.0}, {0.0}}, 0.0},
        {"draws that cancel", {{}, {10.0, -10.0}}, 0.0},
    };
    for (const Case& c : cases) {
        eps::PhaseLoads loads;
        for (const std::vector<double>& step : c.steps) {
            for (double p : step) EXPECT_TRUE(loads.Add(1, p)) << c.what;
            loads.Commit();
        }
        EXPECT_EQ(loads.Last(1), c.last) << c.what;
        EXPECT_EQ(loads.Last(0), 0.0) << c.what;
        EXPECT_EQ(loads.Current(1, 120.0), c.last / 120.0) << c.what;
    }
}

// The assembly is stepped before and after its channel is wired, as a part wired late would be.
TEST_F(ACPowerTest, AMotorControlChannelGatesItsCommandsThroughWhileEnabledOnceWired) {
    MCA mca(sts->GetSubsystemDirector(), "TEST_MCA");
    mca.OnPropagate(0.0, 0.1, 0.0);
    MCA::Channel* channel = mca.GetChannel(3);
    ASSERT_NE(channel, nullptr);
    discsignals::DiscreteBundle* lines = bundles.CreateBundle("MCA_LINES", 16);
    channel->enable.Connect(lines, 0);
    channel->commandA.Connect(lines, 1);
    channel->commandB.Connect(lines, 2);
    channel->outputA.Connect(lines, 3);
    channel->outputB.Connect(lines, 4);
    struct Case {
        bool enable, commandA, commandB;
        bool outputA, outputB;
    };
    const Case cases[] = {{false, true, true, false, false},
                          {true, true, false, true, false},
                          {true, false, true, false, true},
                          {true, false, false, false, false},
                          {false, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.commandA << c.commandB);
        lines->SetVoltage(0, c.enable ? 5.0f : 0.0f);
        lines->SetVoltage(1, c.commandA ? 5.0f : 0.0f);
        lines->SetVoltage(2, c.commandB ? 5.0f : 0.0f);
        // Whatever else wrote the outputs, the channel's gate is what they hold after its step.
        lines->SetVoltage(3, 2.5f);
        // 2.5 V is neither of the two driven levels, so an output the channel did not write would
        // miss both expectations.
        lines->SetVoltage(4, 2.5f);
        mca.OnPropagate(0.0, 0.1, 0.0);
        EXPECT_EQ(lines->GetVoltage(3), c.outputA ? 5.0f : 0.0f);
        EXPECT_EQ(lines->GetVoltage(4), c.outputB ? 5.0f : 0.0f);
    }
    // An output moved to another line is driven there, and the old line is left alone.
    channel->outputA.Connect(lines, 5);
    lines->SetVoltage(0, 5.0f);
    lines->SetVoltage(1, 5.0f);
    lines->SetVoltage(3, 2.5f);
    mca.OnPropagate(0.0, 0.1, 0.0);
    EXPECT_EQ(lines->GetVoltage(5), 5.0f);
    EXPECT_EQ(lines->GetVoltage(3), 2.5f);
}

// The assembly is stepped before its controllers take a source, as one fed late would be.
TEST_F(ACPowerTest, AControllerFedAfterItsAssemblyFirstSteppedShowsEachDrawForOneStep) {
    MCA mca(sts->GetSubsystemDirector(), "TEST_MCA");
    mca.OnPropagate(0.0, 0.1, 0.0);
    bus.ConnectToSource(inv1.get());
    // Channel 5 is fed first and channel 2 after it, so a source that arrives later at a lower
    // index must be noticed too.
    for (std::size_t index : {std::size_t{5}, std::size_t{2}}) {
        SCOPED_TRACE(index);
        eps::ACMotorController& fed = mca.GetChannel(index)->controller;
        fed.forward.Connect(commands, 0);
        Command(true, false);
        ASSERT_TRUE(fed.ConnectToSource(&bus));
        // 360 W is 1 A per phase. The assembly's own step commits its controllers' loads; the bus
        // and the inverter are not stepped here, and their currents are not checked.
        ASSERT_TRUE(fed.DrawPower(360.0));
        mca.OnPropagate(0.0, 0.1, 0.0);
        EXPECT_DOUBLE_EQ(fed.GetCurrent(1), 1.0);
        mca.OnPropagate(0.0, 0.1, 0.0);
        EXPECT_EQ(fed.GetCurrent(1), 0.0);
    }
}

TEST_F(ACPowerTest, TheRegistryFindsBusesByExactName) {
    auto* buses = dynamic_cast<eps::ACBusSystem*>(sts->GetSubsystemDirector()->FindSubsystem("ACBusSystem"));
    ASSERT_NE(buses, nullptr);
    eps::ACBus* ac1 = buses->GetBus("AC1");
    EXPECT_EQ(buses->GetBus("AC1"), ac1);
    // Names are case-sensitive. An unknown name gives a separate bus with no supply instead of
    // null, so a mistyped name shows up as a dead bus.
    EXPECT_NE(buses->GetBus("ac1"), ac1);
    EXPECT_EQ(buses->GetBus("ac1")->GetAmplitude(0), 0.0);
    eps::ACBus* empty = buses->GetBus("");
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(buses->GetBus(""), empty);
}

TEST_F(ACPowerTest, TheVesselFeedsEachBusFromItsInverterAndTheForwardControllersFromAC1) {
    auto* buses = dynamic_cast<eps::ACBusSystem*>(sts->GetSubsystemDirector()->FindSubsystem("ACBusSystem"));
    ASSERT_NE(buses, nullptr);
    for (const char* name : {"AC1", "AC2", "AC3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(buses->GetBus(name)->GetAmplitude(0), 120.0);
        EXPECT_EQ(buses->GetBus(name)->GetFrequency(1), kOmega);
    }
    auto* fmc1 = dynamic_cast<MCA*>(sts->GetSubsystemDirector()->FindSubsystem("FMC1"));
    auto* fmc3 = dynamic_cast<MCA*>(sts->GetSubsystemDirector()->FindSubsystem("FMC3"));
    ASSERT_NE(fmc1, nullptr);
    ASSERT_NE(fmc3, nullptr);
    // A draw through a wired controller lands on AC1 and INVERTER1 and shows in the next step.
    EXPECT_TRUE(fmc1->GetChannel(0)->controller.DrawPower(360.0));
    EXPECT_TRUE(fmc3->GetChannel(0)->controller.DrawPower(360.0));
    EXPECT_FALSE(fmc1->GetChannel(2)->controller.DrawPower(360.0));  // unwired
    EXPECT_EQ(fmc1->GetChannel(8), nullptr);
    Frames(1);
    auto* inverter1 = dynamic_cast<eps::Inverter*>(sts->GetSubsystemDirector()->FindSubsystem("INVERTER1"));
    auto* inverter2 = dynamic_cast<eps::Inverter*>(sts->GetSubsystemDirector()->FindSubsystem("INVERTER2"));
    ASSERT_NE(inverter1, nullptr);
    ASSERT_NE(inverter2, nullptr);
    // Two draws of 360 W put 240 W on each phase of AC1, which is 2 A at 120 V for the bus and its
    // inverter.
    EXPECT_DOUBLE_EQ(inverter1->GetCurrent(0), 2.0);
    EXPECT_DOUBLE_EQ(buses->GetBus("AC1")->GetCurrent(2), 2.0);
    EXPECT_EQ(inverter2->GetCurrent(0), 0.0);
    Frames(1);
    EXPECT_EQ(inverter1->GetCurrent(0), 0.0);
}

}  // namespace
}  // namespace systems_test
