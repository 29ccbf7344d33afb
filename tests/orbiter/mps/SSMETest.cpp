// Engine states from valve positions, with thrust and Isp on the orbiter's main-engine thrusters.
//
// The controllers here have no healthy channel (a new controller shows both watchdogs expired), so
// their output electronics leave the valve targets alone and the tests move the valves directly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "cockpit/vessel_cockpit.h"
#include "mps/SSME.h"

namespace mps_test {
namespace {

using mps::SSME;

TEST(SSMECurves, StartCurveAtItsBreakpoints) {
    struct Point {
        double tau, level;
    };
    const Point points[] = {{0.0, 0.0},
                            {0.95, 0.0},
                            {1.2, std::fabs(5.09 * 1.2 - 4.84)},
                            {1.5, 2.795},
                            {1.62, 96.67 * 1.62 - 142.2},
                            {2.0, 22.95},
                            {2.3, 26.1},
                            {2.46, 26.1},
                            {3.8, 92.814},
                            {4.5, 97.0},
                            {5.0, 100.0},
                            {7.0, 100.0}};
    for (const Point& p : points) EXPECT_NEAR(SSME::StartLevel(p.tau), p.level, 1e-9) << "tau " << p.tau;
    EXPECT_EQ(SSME::StartLevel(0.95), 0.0);
    EXPECT_EQ(SSME::StartLevel(5.0), 100.0);
}

TEST(SSMECurves, ShutdownCurveAndTimeIntoShutdownAgree) {
    EXPECT_EQ(SSME::ShutdownLevel(0.0), 100.0);
    EXPECT_NEAR(SSME::ShutdownLevel(6.0), 0.03, 1e-9);
    EXPECT_EQ(SSME::ShutdownLevel(6.01), 0.0);
    // Entering the shutdown at any present level continues the curve from that level.
    for (double level : {100.0, 80.0, 67.0, 39.0, 25.0, 8.0, 5.0, 0.5})
        EXPECT_NEAR(SSME::ShutdownLevel(SSME::TimeIntoShutdown(level)), level, 0.2) << level;
}

TEST(SSMECurves, MainstageLevelFollowsTheOxidizerPreburnerValve) {
    EXPECT_NEAR(SSME::MainstageLevel(2630.0 / 4095.0), 100.0, 0.5);
    EXPECT_LT(SSME::MainstageLevel(0.6), SSME::MainstageLevel(0.7));
    // Below the curve's domain (a restored state) the level stays defined at the curve's foot.
    EXPECT_NEAR(SSME::MainstageLevel(0.3), 0.3679 * 125.0, 1e-9);
    EXPECT_FALSE(std::isnan(SSME::MainstageLevel(0.0)));
}

class EngineStates : public EngineFixture {
  protected:
    //! Opens the valves a start needs, with the OPOV at the 100 % position.
    void OpenForStart(mps::SSME& e) {
        e.GetValve(mps::MOV).SetTarget(1.0);
        e.GetValve(mps::OPOV).SetTarget(2630.0 / 4095.0);
        e.GetValve(mps::MFV).SetTarget(1.0);
    }
};

TEST_F(EngineStates, RealizeSetsRatedThrustAndIspOnTheThrusters) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    for (unsigned short e = 1; e <= 3; ++e) {
        THRUSTER_HANDLE th = sts->GetSSMEThruster(e);
        ASSERT_NE(th, nullptr);
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), 2275094.273);
        EXPECT_DOUBLE_EQ(sts->GetThrusterIsp0(th), 4442.41245);
        EXPECT_NEAR(sts->GetThrusterIsp(th, 101400.0), 3559.81395, 1e-6);
    }
}

TEST_F(EngineStates, ClosedMainFuelValveKeepsPreStartAtZeroThrust) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    Engine().GetValve(mps::MOV).SetTarget(1.0);
    Engine().GetValve(mps::OPOV).SetTarget(1.0);
    test->step(300);
    EXPECT_EQ(Engine().GetState(), SSME::PRESTART);
    EXPECT_EQ(ThrusterPercent(), 0.0);
    const std::vector<double>& valves = Engine().GetSensorArray(1);
    ASSERT_EQ(valves.size(), 16u);
    EXPECT_EQ(valves.front(), 512.0);
    EXPECT_EQ(valves.back(), 497.0);
}

TEST_F(EngineStates, StartsRunsAndShutsDownFromTheValvePositions) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    mps::SSME& e = Engine();
    OpenForStart(e);
    test->step();  // the MFV leaves 0: start from the next step
    ASSERT_EQ(e.GetState(), SSME::START);
    const double t0 = SimT();

    // The start curve drives the thruster, and mainstage follows at the first step with tau >= 5.
    double lastTau = 0.0;
    while (e.GetState() == SSME::START) {
        test->step();
        lastTau = SimT() - t0;
        if (e.GetState() == SSME::START) {
            EXPECT_NEAR(ThrusterPercent(), SSME::StartLevel(lastTau), 1e-9) << lastTau;
        }
        ASSERT_LT(lastTau, 5.1);
    }
    EXPECT_EQ(e.GetState(), SSME::MAINSTAGE);
    EXPECT_GE(lastTau, 5.0 - 1e-9);
    EXPECT_LT(lastTau, 5.0 + 0.02);

    test->step(50);
    EXPECT_NEAR(ThrusterPercent(), 100.0, 0.5);
    EXPECT_NEAR(sts->GetSSMEThrustLevel(1), 100.0, 0.5);
    // Chamber pressure sensors: reported level on channel A's, commanded on channel B's.
    const std::vector<double>& pc = e.GetSensorArray(0);
    EXPECT_NEAR(pc[14], SSME::Counts(ThrusterPercent()), 1e-6);
    EXPECT_NEAR(pc[15], SSME::Counts(SSME::MainstageLevel(2630.0 / 4095.0)), 1e-6);

    // A closing MOV takes the engine into the shutdown curve without a jump.
    e.GetValve(mps::MOV).SetTarget(0.0);
    const double before = ThrusterPercent();
    test->step();
    EXPECT_EQ(e.GetState(), SSME::SHUTDOWN);
    EXPECT_LE(before - ThrusterPercent(), 122.0 * 0.02 + 1e-6);
    const double shutdownStart = SimT() - SSME::TimeIntoShutdown(before);

    EXPECT_EQ(e.GetDumpThruster(), nullptr);
    while (e.GetState() == SSME::SHUTDOWN) {
        const double last = ThrusterPercent();
        test->step();
        if (e.GetState() == SSME::SHUTDOWN) {
            EXPECT_LE(ThrusterPercent(), last);
        }
        ASSERT_LT(SimT() - shutdownStart, 6.1);
    }
    EXPECT_EQ(e.GetState(), SSME::POSTSHUTDOWN);
    EXPECT_LT(ThrusterPercent(), 0.05);  // the curve's last value, 0.03 % at 6 s
    THRUSTER_HANDLE dump = e.GetDumpThruster();
    ASSERT_NE(dump, nullptr);
    EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(dump), 4000.0);
    EXPECT_DOUBLE_EQ(sts->GetPropellantMaxMass(e.GetDumpPropellant()), 700.0);
    VECTOR3 ref, dir;
    sts->GetThrusterRef(dump, ref);
    sts->GetThrusterDir(dump, dir);
    const VECTOR3 expectedRef = sts->GetOrbiterCoGOffset() + _V(0.0, 3.387, -14.8485);
    EXPECT_NEAR(length(ref - expectedRef), 0.0, 1e-9);
    EXPECT_NEAR(length(dir - _V(0.0, -0.37489, 0.92707)), 0.0, 1e-6);
    ASSERT_NE(e.GetDumpStream(), nullptr);
    const PARTICLESTREAMSPEC& stream = e.GetDumpStream()->spec;
    EXPECT_EQ(e.GetDumpStream()->thruster, dump);
    EXPECT_EQ(stream.srcsize, 2.0);
    EXPECT_EQ(stream.srcrate, 0.06);
    EXPECT_EQ(stream.v0, 20.0);
    EXPECT_EQ(stream.lifetime, 0.3);
    EXPECT_EQ(stream.growthrate, 25.0);
    EXPECT_EQ(stream.ltype, PARTICLESTREAMSPEC::DIFFUSE);
    EXPECT_EQ(stream.levelmap, PARTICLESTREAMSPEC::LVL_PLIN);
    EXPECT_EQ(stream.atmsmap, PARTICLESTREAMSPEC::ATM_FLAT);
    EXPECT_EQ(stream.amin, 1.0);
    EXPECT_EQ(stream.tex, nullptr);
    const DWORD thrusters = sts->GetThrusterCount();

    test->step(20);
    EXPECT_EQ(ThrusterPercent(), 0.0);
    EXPECT_EQ(e.GetDumpThruster(), dump);
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    EXPECT_EQ(sts->GetThrusterLevel(dump), 0.0);  // MOV closed: no dump

    // An opened MOV dumps oxidizer in proportion to its position and the dump propellant left.
    e.GetValve(mps::MOV).SetTarget(1.0);
    test->step(100);
    EXPECT_GT(sts->GetThrusterLevel(dump), 0.0);
    EXPECT_NEAR(sts->GetThrusterLevel(dump), sts->GetPropellantLevel(e.GetDumpPropellant()) / 100.0, 0.01);
}

TEST_F(EngineStates, ValveClosingDuringStartGoesStraightToShutdown) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    mps::SSME& e = Engine();
    OpenForStart(e);
    test->runFor(3.0);
    ASSERT_EQ(e.GetState(), SSME::START);
    const double level = ThrusterPercent();
    e.GetValve(mps::MFV).SetTarget(0.5);
    test->step();
    EXPECT_EQ(e.GetState(), SSME::SHUTDOWN);
    test->step();
    EXPECT_LE(ThrusterPercent(), level);
}

TEST_F(EngineStates, EnginesRunIndependently) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    OpenForStart(Engine(3));
    test->runFor(2.0);
    EXPECT_EQ(Engine(1).GetState(), SSME::PRESTART);
    EXPECT_EQ(Engine(2).GetState(), SSME::PRESTART);
    EXPECT_EQ(Engine(3).GetState(), SSME::START);
    EXPECT_EQ(ThrusterPercent(1), 0.0);
    EXPECT_GT(ThrusterPercent(3), 0.0);
}

// ---- scenario state ----

class EngineScenario : public EngineStates {
  protected:
    //! The thrust of engine 1 over the next frames.
    std::vector<double> Levels(int frames) {
        std::vector<double> levels;
        for (int i = 0; i < frames; ++i) {
            test->step();
            levels.push_back(ThrusterPercent());
        }
        return levels;
    }

    //! Runs engine 1 into its start for a time, then cuts the MOV after another; returns the saved scenario.
    std::string RunAndSave(double startFor_s, double cutAfter_s) {
        OpenForStart(Engine());
        test->runFor(startFor_s);
        if (cutAfter_s > 0.0) {
            test->runFor(cutAfter_s);
            Engine().GetValve(mps::MOV).SetTarget(0.0);
            test->step(10);
        }
        return host->saveScenarioText();
    }

    void LoadSaved(const std::string& text) {
        Restart();
        ASSERT_TRUE(host->loadScenarioText(text));
        sts = Orbiter();
        ASSERT_NE(sts, nullptr);
        sts->CreateMainEngines(_V(0, 0, 0));
        for (unsigned short e = 1; e <= 3; ++e) sts->GetSSME(e)->Realize();
    }
};

TEST_F(EngineScenario, SaveLoadSaveKeepsTheEngineBlockText) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    RunAndSave(2.0, 0.0);
    const std::string first = SavedVesselBlock();
    EXPECT_NE(first.find("SSME_model 2\n"), std::string::npos);
    EXPECT_NE(first.find("SSME_Igniters 0 0 0 0 0 0\n"), std::string::npos);
    EXPECT_NE(first.find("SSME_PhaseTime "), std::string::npos);
    EXPECT_NE(first.find("SSME_BLOCK_II_pos 1 1\n"), std::string::npos);
    LoadSaved(host->saveScenarioText());
    EXPECT_EQ(SavedVesselBlock(), first);
}

// A run interrupted by a save and a load continues where the unbroken run goes, in the start and in the
// shutdown (a restored phase keeps its time into the curve).
TEST_F(EngineScenario, InterruptedStartAndShutdownContinueLikeAnUnbrokenRun) {
    struct Case {
        double startFor_s, cutAfter_s;
    };
    for (const Case c : {Case{2.2, 0.0}, Case{4.9, 0.0}, Case{6.0, 1.0}}) {
        Restart();
        ASSERT_NE(LoadOrbiter(), nullptr);
        const std::string saved = RunAndSave(c.startFor_s, c.cutAfter_s);
        const short state = Engine().GetState();
        const std::vector<double> unbroken = Levels(200);

        LoadSaved(saved);
        EXPECT_EQ(Engine().GetState(), state);
        const std::vector<double> restored = Levels(200);
        for (std::size_t i = 0; i < unbroken.size(); ++i)
            // The start curve steps by 0.014 % at 3.8 s, where rounding of the restored time may fall on
            // either side; a frame's offset would differ by far more.
            ASSERT_NEAR(restored[i], unbroken[i], 0.02) << "start " << c.startFor_s << " frame " << i;
    }
}

TEST_F(EngineScenario, RestoresValvesIgnitersAndState) {
    ASSERT_NE(LoadOrbiter("@SUBSYSTEM MPS_L\n"
                          "SSME_model 3\n"
                          "SSME_Igniters 1 0 0 1 1 0\n"
                          "SSME_Valves 1.0 1.0 1.0 0.78 0.642 1 0 1\n"
                          "SSME_BLOCK_II_pos 1.0 1.0\n"
                          "@ENDSUBSYSTEM\n"),
              nullptr);
    mps::SSME& e = Engine(2);
    EXPECT_EQ(e.GetState(), SSME::MAINSTAGE);
    EXPECT_TRUE(e.GetIgniter(0));
    EXPECT_FALSE(e.GetIgniter(1));
    EXPECT_TRUE(e.GetIgniter(3));
    EXPECT_EQ(e.GetValve(mps::FPOV).GetPosition(), 0.78);
    EXPECT_EQ(e.GetValve(mps::OPOV).GetTarget(), 0.642);
    EXPECT_TRUE(e.GetSolenoidValve(0).IsOpen());
    EXPECT_FALSE(e.GetSolenoidValve(1).IsOpen());
    test->step();
    EXPECT_NEAR(ThrusterPercent(2), SSME::MainstageLevel(0.642), 1e-9);
}

TEST_F(EngineScenario, BrokenEngineLinesAreLoggedAndIgnored) {
    ASSERT_NE(LoadOrbiter("@SUBSYSTEM MPS_C\n"
                          "SSME_model 9\n"
                          "SSME_Valves 1 x\n"
                          "SSME_Igniters 1 1\n"
                          "SSME_PhaseTime -3\n"
                          "@ENDSUBSYSTEM\n"),
              nullptr);
    EXPECT_EQ(Engine().GetState(), SSME::PRESTART);
    EXPECT_EQ(Engine().GetValve(mps::CCV).GetPosition(), 0.0);
    EXPECT_FALSE(Engine().GetIgniter(0));
    EXPECT_EQ(test->logCount("(SSME) MPS_C: bad value in scenario line"), 4);
    test->step(10);
    EXPECT_EQ(Engine().GetState(), SSME::PRESTART);
}

}  // namespace
}  // namespace mps_test
