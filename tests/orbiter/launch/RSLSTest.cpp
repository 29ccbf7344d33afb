// The launch sequencer's last 31 seconds: platform signals, engine start enable and starts through the
// main-engine operating program, status checks, T-0 and the abort shutdown schedule.
#include <gtest/gtest.h>

#include <algorithm>

#include "LaunchFixture.h"
#include "dps/MasterTimingUnit.h"

namespace launch_test {
namespace {

class LaunchSequencer : public LaunchFixture {
  protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        ASSERT_NE(LoadInMode(101), nullptr);
        auto owned = std::make_unique<RecordingRSLS>(sts->GetGPCSystem());
        rsls = owned.get();
        sts->GetGPCSystem()->AddSoftware(std::move(owned));
        rsls->Realize();
        started = stopped = {};
        startT = pcDeficit = {};
        shutdownT = {-1, -1, -1};
        ReportAll(kReady, 0.0);
        for (unsigned short e = 1; e <= 3; ++e) FollowCommands(e);
    }

    //! Engine e starts on its start word (chamber pressure to 100 % over 2 s) and shuts down on its
    //! shutdown word; the time of each word is kept.
    void FollowCommands(unsigned short e) {
        ScriptedUnit& a = Unit(e);
        a.onCommand = [this, e](std::uint16_t word, double t) {
            const std::size_t i = e - 1u;
            if (word == mps::EIU::START) {
                started[i] = true;
                startT[i] = launchSimT - t;
            }
            if (word == mps::EIU::SHUTDOWN) {
                shutdownT[i] = launchSimT - t;
                stopped[i] = true;
            }
        };
        a.onStep = [this, e](double t) {
            const std::size_t i = e - 1u;
            if (stopped[i]) {
                Report(e, kShutdown, 0.0);
            } else if (started[i]) {
                const double sinceStart_s = t - (launchSimT - startT[i]);
                const double pc = std::min(100.0, sinceStart_s * 50.0);
                Report(e, pc < 100.0 ? kStart : kMainstage, pc - pcDeficit[i]);
            }
        };
    }

    //! Launch in 31 s and start the sequence, as the launch control center does at T-31 s.
    void StartCountdown(double seconds = 31.0) {
        launchSimT = SimT() + seconds;
        rsls->SetLaunchMJD(oapiGetSimMJD() + seconds / 86400.0);
        rsls->StartRSLS();
    }
    //! Steps until the time to launch is at or below T (or the sequencer stops).
    void RunTo(double T) {
        int frames = 0;
        do {
            test->step();
        } while (++frames < 5000 && rsls->IsActive() && rsls->GetTimeToLaunch() > T);
    }

    RecordingRSLS* rsls = nullptr;
    std::array<bool, 3> started{}, stopped{};
    double launchSimT = 0.0;  //!< [s] simulation time of the launch
    //! [s] time to launch at which the controller saw the start and the shutdown word
    std::array<double, 3> startT{}, shutdownT{{-1, -1, -1}};
    std::array<double, 3> pcDeficit{};
};

constexpr double kFrame = 0.02;
// The countdown is kept in MJD, whose resolution is near 1e-6 s.
constexpr double kTol = 1e-5;

TEST_F(LaunchSequencer, HealthyCountdownRunsEveryEventOnceAtItsTime) {
    StartCountdown();
    RunTo(-1.0);
    EXPECT_FALSE(rsls->IsActive());
    EXPECT_FALSE(rsls->IsAborted());
    struct Expected {
        const char* name;
        double T;
    };
    // The first step sees T just below 31 s (the previous T counts as 100).
    for (const Expected& x : {Expected{"GPC start", 31.0}, Expected{"sparks", 10.0}, Expected{"T0", 0.0},
                              Expected{"SRB ignition", 0.0}, Expected{"lift-off", 0.0}}) {
        const RecordingRSLS::Event* e = rsls->Find(x.name);
        ASSERT_NE(e, nullptr) << x.name;
        EXPECT_EQ(rsls->Count(x.name), 1) << x.name;
        EXPECT_LE(e->T, x.T) << x.name;
        EXPECT_GT(e->T, x.T - kFrame - kTol) << x.name;
    }
    // Start enable for all three engines at T-9.5 s, then the starts of engines 3, 2, 1. Each word reaches
    // the controller two frames after the sequencer's step.
    const double delay = 2 * kFrame;
    const std::array<double, 3> startAt = {6.36, 6.48, 6.6};
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_EQ(Unit(e).words.at(0), mps::EIU::START_ENABLE) << e;
        EXPECT_EQ(Unit(e).words.at(1), mps::EIU::START) << e;
        EXPECT_LE(startT[e - 1u], startAt[e - 1u] - delay + kTol) << e;
        EXPECT_GT(startT[e - 1u], startAt[e - 1u] - delay - kFrame - kTol) << e;
    }
    EXPECT_GT(startT[2], startT[1]);
    EXPECT_GT(startT[1], startT[0]);
    EXPECT_TRUE(sts->GetLiftOffFlag());
    EXPECT_EQ(std::count_if(stopped.begin(), stopped.end(), [](bool s) { return s; }), 0);
    // Lift-off starts the timing unit's mission elapsed time.
    test->step();
    EXPECT_GT(sts->GetMTU()->GetMET(0), 0.0);
}

TEST_F(LaunchSequencer, MissingReadyIndicationAtStartEnableStopsEverythingAtOnce) {
    Report(2, kNotReady, 0.0);
    StartCountdown();
    RunTo(9.0);
    EXPECT_TRUE(rsls->IsAborted());
    EXPECT_FALSE(rsls->IsActive());
    EXPECT_EQ(rsls->GetFailureEngine(), dps::RSLS_old::VEHICLE);
    EXPECT_TRUE(LoggedContaining(" - MPS E-4 Engine Ready Indication Not Set"));
    EXPECT_LE(rsls->GetTimeToLaunch(), 9.5);
    EXPECT_GT(rsls->GetTimeToLaunch(), 9.5 - kFrame - kTol);
    test->runFor(10.0);
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_EQ(rsls->GetShutdownTime(e), dps::RSLS_old::NO_SHUTDOWN) << e;
        EXPECT_TRUE(Unit(e).words.empty()) << e;  // not even the start enable
    }
    EXPECT_EQ(rsls->Find("T0"), nullptr);
    EXPECT_FALSE(sts->GetLiftOffFlag());
}

TEST_F(LaunchSequencer, LowChamberPressureShutsTheFailedEngineFirstThenTheOthers) {
    StartCountdown();
    RunTo(1.5);
    pcDeficit[1] = 11.0;  // engine 2 at 89 %
    RunTo(-5.0);
    EXPECT_TRUE(rsls->IsAborted());
    EXPECT_FALSE(rsls->IsActive());
    EXPECT_EQ(rsls->GetFailureEngine(), 2);
    EXPECT_TRUE(LoggedContaining(" - MPS Engine 2 Percent Ch Press"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(LoggedContaining(" - RSLS Abort SSME " + std::to_string(n) + " shutdown")) << n;
    // Engine 2 at once, engine 3 1.2 s and engine 1 2.4 s later. The low pressure is read two frames
    // after it is reported, and a shutdown word reaches the controller three frames after its request.
    const double failedAt = shutdownT[1];
    EXPECT_NEAR(shutdownT[2] - failedAt, -1.2, kFrame + kTol);
    EXPECT_NEAR(shutdownT[0] - failedAt, -2.4, kFrame + kTol);
    EXPECT_LE(failedAt, 1.5 - 5 * kFrame + kTol);
    EXPECT_GT(failedAt, 1.5 - 6 * kFrame - kTol);
    EXPECT_EQ(rsls->Find("T0"), nullptr);
    EXPECT_FALSE(sts->GetLiftOffFlag());
}

TEST_F(LaunchSequencer, NoHydraulicPressureShutsEnginesTwoAndThreeAtOnceAndOneLater) {
    rsls->hydraulics = false;
    StartCountdown();
    RunTo(-5.0);
    test->step(5);  // the last shutdown word reaches its controller after the sequencer stopped
    EXPECT_EQ(rsls->GetFailureEngine(), dps::RSLS_old::VEHICLE);
    EXPECT_TRUE(LoggedContaining(" - Hydraulic system failure (APUs not on?)"));
    EXPECT_NEAR(shutdownT[1], shutdownT[2], kTol);
    EXPECT_NEAR(shutdownT[0] - shutdownT[1], -1.2, kFrame + kTol);
    EXPECT_LE(shutdownT[1], 2.0 - 3 * kFrame + kTol);
    EXPECT_GT(shutdownT[1], 2.0 - 4 * kFrame - kTol);
    // Engines 2 and 3 fall due in the step of the failure and again in the next one's window: each
    // engine is still shut down once, and the sequencer waits for engine 1 before it stops.
    for (unsigned short e = 1; e <= 3; ++e) {
        const std::vector<std::uint16_t>& w = Unit(e).words;
        ASSERT_GE(w.size(), 4u) << e;
        EXPECT_EQ(w[w.size() - 2], mps::EIU::SHUTDOWN_ENABLE) << e;
        EXPECT_EQ(w.back(), mps::EIU::SHUTDOWN) << e;
        EXPECT_EQ(std::count(w.begin(), w.end(), mps::EIU::SHUTDOWN), 1) << e;
        EXPECT_EQ(test->logCount("RSLS Abort SSME " + std::to_string(e) + " shutdown"), 1) << e;
    }
}

TEST_F(LaunchSequencer, AnEngineReportingAFailureIsShutDownFirst) {
    struct Case {
        unsigned short engine;
        std::uint16_t status;
        const char* message;
    };
    const Case cases[] = {
        {1, kMainstage | 0x8000, " - MPS E-1 MCF"},
        {3, StatusWord(4, 5), " - MPS E-3 in Electrical Lockup Mode"},
        {2, StatusWord(4, 4), " - MPS E-2 in Hydraulic Lockup Mode"},
    };
    for (const Case& c : cases) {
        Restart();
        StartCountdown();
        RunTo(4.0);
        ASSERT_FALSE(rsls->IsAborted());
        Unit(c.engine).onStep = nullptr;
        Report(c.engine, c.status, 100.0);
        RunTo(-4.0);
        EXPECT_EQ(rsls->GetFailureEngine(), c.engine) << c.message;
        EXPECT_TRUE(LoggedContaining(c.message)) << c.message;
        EXPECT_FALSE(rsls->IsActive()) << c.message;
        // The failed engine first, the others later: its shutdown time was the step of the failure.
        for (unsigned short e = 1; e <= 3; ++e) {
            if (e == c.engine) continue;
            EXPECT_LT(rsls->GetShutdownTime(e), rsls->GetShutdownTime(c.engine)) << e;
        }
    }
}

TEST_F(LaunchSequencer, ALiftOffFlagAlreadySetLeavesTZeroAloneAndKeepsCounting) {
    sts->TriggerLiftOff();
    StartCountdown(12.0);
    test->runFor(14.0);
    EXPECT_EQ(rsls->Find("T0"), nullptr);
    EXPECT_EQ(rsls->Find("SRB ignition"), nullptr);
    EXPECT_TRUE(rsls->IsActive());
    EXPECT_FALSE(rsls->IsAborted());
    EXPECT_LT(rsls->GetTimeToLaunch(), -1.0);
}

TEST_F(LaunchSequencer, StartedWithoutALaunchTimeItAbortsAtOnce) {
    rsls->StartRSLS();
    test->step();
    EXPECT_TRUE(LoggedContaining("(RSLS_old::StartRSLS) Started without a launch time."));
    EXPECT_TRUE(rsls->IsAborted());
    EXPECT_TRUE(LoggedContaining("Engine Ready Indication Not Set"));
    EXPECT_EQ(rsls->Find("T0"), nullptr);
}

TEST_F(LaunchSequencer, TheSequencerRunsOnlyInMajorMode101AndBelow) {
    for (unsigned int mode : {101u, 100u, 0u}) EXPECT_TRUE(rsls->OnMajorModeChange(mode)) << mode;
    for (unsigned int mode : {102u, 103u, 104u}) EXPECT_FALSE(rsls->OnMajorModeChange(mode)) << mode;
}

}  // namespace
}  // namespace launch_test

namespace launch_test {
namespace {

// A countdown saved in its last half minute: the launch control center hands over only once, at
// T-31 s, so the sequencer keeps its launch time and count in the orbiter's scenario.
class LaunchSequencerSaved : public LaunchFixture {
  protected:
    static std::string SequencerBlock(const std::string& lines) {
        return "@SUBSYSTEM SimpleGPCSystem\n@BEGINSOFTWARE RSLS_old\n" + lines +
               "@ENDSOFTWARE\n@ENDSUBSYSTEM\n";
    }
};

TEST_F(LaunchSequencerSaved, ACountSavedAtTMinus20CountsOnAfterTheLoad) {
    ASSERT_NE(LoadInMode(101), nullptr);
    ReportAll(kReady, 0.0);
    RSLS().SetLaunchMJD(oapiGetSimMJD() + 31.0 / 86400.0);
    RSLS().StartRSLS();
    test->runFor(11.0);
    const double T = RSLS().GetTimeToLaunch();
    const double launchMJD = RSLS().GetLaunchMJD();
    const double savedMJD = oapiGetSimMJD();
    const std::string block = SavedVesselBlock();
    EXPECT_NE(block.find("@BEGINSOFTWARE RSLS_old\n  LAUNCH_MJD "), std::string::npos) << block;

    Restart();
    ASSERT_NE(LoadInMode(101, block), nullptr);
    host->setStartMJD(savedMJD);  // the vessel block alone carries no date
    ReportAll(kReady, 0.0);
    EXPECT_EQ(SavedVesselBlock(), block);
    EXPECT_TRUE(RSLS().IsActive());
    EXPECT_EQ(RSLS().GetLaunchMJD(), launchMJD);
    test->step();
    EXPECT_NEAR(RSLS().GetTimeToLaunch(), T - 0.02, 1e-5);
    while (RSLS().GetTimeToLaunch() > 9.0) test->step();
    EXPECT_FALSE(RSLS().IsAborted()) << RSLS().GetFailureMessage();
    for (unsigned short e = 1; e <= 3; ++e)
        EXPECT_EQ(std::count(Unit(e).words.begin(), Unit(e).words.end(), mps::EIU::START_ENABLE), 1) << e;
}

TEST_F(LaunchSequencerSaved, AnAbortedOrIdleSequencerSavesNothing) {
    ASSERT_NE(LoadInMode(101), nullptr);
    test->step();  // the major mode and its software from the first step
    EXPECT_NE(SavedVesselBlock().find("@BEGINSOFTWARE RSLS_old\n  @ENDSOFTWARE"), std::string::npos);
    RSLS().StartRSLS();  // without a launch time: aborts in the first step
    test->step();
    ASSERT_TRUE(RSLS().IsAborted());
    EXPECT_NE(SavedVesselBlock().find("@BEGINSOFTWARE RSLS_old\n  @ENDSOFTWARE"), std::string::npos);
}

TEST_F(LaunchSequencerSaved, BadSavedValuesAreLoggedAndLeaveItIdle) {
    struct Case {
        const char* lines;
        const char* logged;
    };
    const Case cases[] = {
        {"LAUNCH_MJD soon\n", "(RSLS_old) Bad LAUNCH_MJD \"soon\""},
        {"LAUNCH_MJD nan\n", "(RSLS_old) Bad LAUNCH_MJD \"nan\""},
        {"LAUNCH_MJD -1\n", "(RSLS_old) Bad LAUNCH_MJD \"-1\""},
        {"LAUNCH_MJD\n", "(RSLS_old) Bad LAUNCH_MJD \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        ASSERT_NE(LoadInMode(101, SequencerBlock(c.lines)), nullptr);
        EXPECT_TRUE(LoggedContaining(c.logged));
        EXPECT_FALSE(RSLS().IsActive());
    }
    // A bad count still resumes the sequence, from the first step's own time to launch.
    Restart();
    ASSERT_NE(LoadInMode(101, SequencerBlock("LAUNCH_MJD 51544.5002\nT later\n")), nullptr);
    EXPECT_TRUE(LoggedContaining("(RSLS_old) Bad T \"later\""));
    EXPECT_TRUE(RSLS().IsActive());
}

}  // namespace
}  // namespace launch_test
