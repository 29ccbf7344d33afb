// The launch control center's countdown: its events reach the pad and the orbiter at T-450, T-245
// (from then on), T-240, T-150, T-31 s and T-0, each once, whatever the step length, and a missing
// hydraulic pressure holds the countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "LaunchSiteFixture.h"

namespace groundtest {
namespace {

//! What reached the pad or the orbiter, with the countdown at that step.
struct Mark {
    std::string what;
    double countdown_s;
};

class LCCCountdown : public LaunchSiteTest {
  protected:
    //! Pad with the vent arm out and the hood on the tank, the access arm extended; orbiter; LCC.
    void LoadSite(double launchIn_s, const std::string& lccPad = "LC39A",
                  const std::string& lccOrbiter = "Atlantis") {
        const std::string pad = Block("LC39A", "Orvex_Pad",
                                      "  ACCESS_ARM 2 1\n  GVA 2 1\n  VENTHOOD 2 1\n  FSS_GH2 1 0\n"
                                      "  SHUTTLE Atlantis\n");
        ASSERT_TRUE(t.load(SiteScenario(pad + Block("Atlantis", "OrvexVessel", "") +
                                        LCCBlock(launchIn_s, lccPad, lccOrbiter))))
            << t.log().back();
        launchIn_s_ = launchIn_s;
    }

    double Countdown() { return launchIn_s_ - t.host().simT(); }

    //! Steps until the countdown is at or below the given value, noting what changed in each step.
    void RunTo(double countdown_s) {
        while (Countdown() > countdown_s + 1e-9) {
            // the countdown the next step sees
            const double before = Countdown() - t.host().frameLength() * t.host().timeAcceleration();
            const auto oaa = Pad().OAA().action, hood = Pad().VentHood().action,
                       gh2 = Pad().GH2Ventline().action;
            const std::size_t calls = Orbiter().calls.size();
            t.step();
            std::vector<Mark> step;
            if (Pad().OAA().action != oaa && Pad().OAA().Closing()) step.push_back({"OAA", before});
            if (Pad().VentHood().action != hood && Pad().VentHood().Closing())
                step.push_back({"GVA", before});
            if (Pad().GH2Ventline().action != gh2 && Pad().GH2Ventline().Opening())
                step.push_back({"T0", before});
            for (std::size_t i = calls; i < Orbiter().calls.size(); ++i)
                step.push_back({Orbiter().calls[i].call, before});
            // Within one step the pad's and the orbiter's marks are put in the order of the countdown.
            std::stable_sort(step.begin(), step.end(),
                             [](const Mark& a, const Mark& b) { return Rank(a) < Rank(b); });
            marks.insert(marks.end(), step.begin(), step.end());
        }
    }

    static int Rank(const Mark& m) {
        static const std::vector<std::string> order = {"OAA",          "SendPSN4",  "GVA",
                                                       "SetLaunchMJD", "StartRSLS", "T0"};
        return static_cast<int>(std::find(order.begin(), order.end(), m.what) - order.begin());
    }

    std::vector<std::string> What() const {
        std::vector<std::string> w;
        for (const Mark& m : marks) w.push_back(m.what);
        return w;
    }
    std::string Debug() { return oapiDebugString(); }

    double launchIn_s_ = 0;
    std::vector<Mark> marks;
};

TEST_F(LCCCountdown, EventsReachThePadAndTheOrbiterAtTheirTimes) {
    LoadSite(600);
    RunTo(598.5);  // (a frame's countdown is taken at its end)
    EXPECT_EQ(Debug(), "T -00:09:58");
    RunTo(245.5);
    EXPECT_EQ(Orbiter().pressureQueries, 0);
    RunTo(-20);

    const std::vector<std::string> expected = {"OAA", "SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"};
    ASSERT_EQ(What(), expected);
    const double times[] = {450, 240, 150, 31, 31, 0};
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_NEAR(marks[i].countdown_s, times[i], t.host().frameLength()) << marks[i].what;
    EXPECT_NEAR(Orbiter().calls[1].value, kStartMJD + 600 / 86400.0, 1e-6);
    // The pressure is asked in every step from T-245 s to the end of the countdown.
    EXPECT_NEAR(Orbiter().pressureQueries, 245 / t.host().frameLength(), 2);
    for (const char* line : {"LCC: OAA", "LCC: PSN4", "LCC: GVA", "LCC: T-31"})
        EXPECT_EQ(t.logCount(line), 1) << line;

    // The tower carried the commands out: access arm back, hood raised before the arm swung away.
    EXPECT_EQ(Pad().OAA().action, AnimState::CLOSED);
    EXPECT_EQ(Pad().VentHood().action, AnimState::CLOSED);
    EXPECT_EQ(Pad().VentArm().action, AnimState::CLOSED);
    EXPECT_EQ(Pad().GH2Ventline().action, AnimState::OPEN);

    // After T-0 the center is silent for good.
    const int queries = Orbiter().pressureQueries;
    t.runFor(30);
    EXPECT_EQ(Orbiter().pressureQueries, queries);
    EXPECT_EQ(Orbiter().calls.size(), 3u);
}

TEST_F(LCCCountdown, GOXVentsUntilTheHoodLeavesTheTank) {
    LoadSite(200);
    RunTo(152);
    EXPECT_NEAR(Pad().GetThrusterLevel(Pad().GOXVent(0)), 0.198, 1e-12);
    RunTo(149);
    EXPECT_EQ(Pad().GetThrusterLevel(Pad().GOXVent(0)), 0.0);
    EXPECT_EQ(Pad().GetThrusterLevel(Pad().GOXVent(1)), 0.0);
    // Hood up in 24 s, then the arm back in 42 s.
    RunTo(150 - 24 - 1);
    EXPECT_TRUE(Pad().VentHood().Closed());
    EXPECT_TRUE(Pad().VentArm().Closing());
    EXPECT_GT(Pad().VentArm().pos, 0.95);
    RunTo(150 - 24 - 42 - 1);
    EXPECT_TRUE(Pad().VentArm().Closed());
}

TEST_F(LCCCountdown, TheLaunchRoadRunsFromTheCenterThroughTheOrbiterToThePlatform) {
    const std::string pad = Block("LC39A", "Orvex_Pad", "  GVA 2 1\n  VENTHOOD 2 1\n  SHUTTLE Atlantis\n");
    const std::string mlp = Block("MLP", "Orvex_MLP", "  ATTACHED 0:0,LC39A\n");
    ASSERT_TRUE(t.load(SiteScenario(pad + mlp + Block("Atlantis", "OrvexVessel", "") + LCCBlock(60))))
        << t.log().back();
    launchIn_s_ = 60;
    MLP& platform = *t.vesselAs<MLP>("MLP");
    RunTo(30);
    EXPECT_TRUE(platform.TimerRunning());
    ASSERT_FALSE(t.host().recordedEvents().empty());
    EXPECT_EQ(t.host().recordedEvents()[0].event, "GPC START COMMAND");
    RunTo(5.5);  // the platform's 31-s timer began a step after the hand-over
    EXPECT_TRUE(platform.WaterOn());
    EXPECT_FALSE(t.logContains("MLP::OnT0() called"));
    RunTo(-1);
    EXPECT_TRUE(t.logContains("MLP::OnT0() called"));
    EXPECT_TRUE(Pad().GH2Ventline().Open());
    EXPECT_EQ(What(), (std::vector<std::string>{"SetLaunchMJD", "StartRSLS", "T0"}));
}

struct StepCase {
    const char* name;
    double launchIn_s;
    double jumpFrom_s, jumpTo_s;  //!< one long step between these countdown values (0, 0: none)
    std::vector<std::string> expected;
};

class LCCStepLength : public LCCCountdown, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LCCStepLength, EveryCrossedEventIsIssuedOnceInTimeOrder) {
    const StepCase& c = GetParam();
    LoadSite(c.launchIn_s);
    if (c.jumpFrom_s != c.jumpTo_s) {
        RunTo(c.jumpFrom_s);
        // One frame of that length: the host's time acceleration stretches the frame.
        t.host().setTimeAcceleration((c.jumpFrom_s - c.jumpTo_s) / t.host().frameLength());
        const std::uint64_t frames = t.host().frames();
        RunTo(c.jumpTo_s);
        ASSERT_EQ(t.host().frames(), frames + 1);
        t.host().setTimeAcceleration(1.0);
    }
    RunTo(-5);
    EXPECT_EQ(What(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LCCStepLength,
    ::testing::Values(
        StepCase{"OneStepFromAbove450ToBelow150",
                 600,
                 460,
                 140,
                 {"OAA", "SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"}},
        StepCase{
            "OneStepAcross240And31", 300, 250, 20, {"SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"}},
        StepCase{"LoadedAtTMinus100", 100, 0, 0, {"SetLaunchMJD", "StartRSLS", "T0"}},
        StepCase{"OneStepAcrossTheWholeCountdown",
                 500,
                 499,
                 -1,
                 {"OAA", "SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LCCCountdown, MissingHydraulicPressureHoldsTheCountdownUntilItReturns) {
    LoadSite(500);
    RunTo(250);
    Orbiter().pressure = false;
    RunTo(200);
    EXPECT_EQ(What(), std::vector<std::string>{"OAA"});
    EXPECT_EQ(Debug(), "Launch aborted: No hydraulic pressure (check APUs)");
    EXPECT_TRUE(LCC().Held());

    Orbiter().pressure = true;
    RunTo(-5);
    const std::vector<std::string> expected = {"OAA", "SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"};
    ASSERT_EQ(What(), expected);
    EXPECT_NEAR(marks[1].countdown_s, 200, 0.6);  // held back, issued in the first step with pressure
    EXPECT_NEAR(marks[2].countdown_s, 150, 0.6);
    EXPECT_EQ(t.logCount("LCC: OAA"), 1);
}

TEST_F(LCCCountdown, PressureBackBelowT150StillRetractsTheVentArm) {
    LoadSite(500);
    RunTo(250);
    Orbiter().pressure = false;
    RunTo(120);
    EXPECT_EQ(What(), std::vector<std::string>{"OAA"});
    Orbiter().pressure = true;
    RunTo(-5);
    const std::vector<std::string> expected = {"OAA", "SendPSN4", "GVA", "SetLaunchMJD", "StartRSLS", "T0"};
    ASSERT_EQ(What(), expected);
    EXPECT_NEAR(marks[1].countdown_s, 120, 0.6);
    EXPECT_NEAR(marks[2].countdown_s, 120, 0.6);
}

TEST_F(LCCCountdown, HoldThroughTMinus31ScrubsTheLaunch) {
    LoadSite(500);
    RunTo(100);
    Orbiter().pressure = false;
    RunTo(20);
    Orbiter().pressure = true;  // too late: the sequencer would not get its 31 s
    RunTo(-30);
    EXPECT_EQ(What(), (std::vector<std::string>{"OAA", "SendPSN4", "GVA"}));
    EXPECT_TRUE(LCC().Scrubbed());
    EXPECT_EQ(t.logCount("LCC: no hydraulic pressure at T-31, launch scrubbed"), 1);
    EXPECT_EQ(Debug(), "Launch aborted: No hydraulic pressure (check APUs)");
}

TEST_F(LCCCountdown, CountdownLineShowsHoursMinutesSecondsAndTheFirstNegativeStepOnce) {
    LoadSite(3 * 3600 + 62);
    t.step(2);  // the first step only arms the countdown
    EXPECT_EQ(Debug(), "T -03:01:01");
    launchIn_s_ = 3 * 3600 + 62;
    RunTo(0.25);
    t.step();
    EXPECT_EQ(Debug(), "T --1:59:59");
    oapiDebugString()[0] = '\0';
    t.runFor(5);
    EXPECT_EQ(Debug(), "");
}

struct MissingCase {
    const char* name;
    const char* pad;
    const char* orbiter;
    std::vector<std::string> expected;
};

class LCCMissingVessel : public LCCCountdown, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(LCCMissingVessel, SilencesOnlyItsOwnEvents) {
    const MissingCase& c = GetParam();
    LoadSite(500, c.pad, c.orbiter);
    RunTo(-5);
    EXPECT_EQ(What(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LCCMissingVessel,
    ::testing::Values(
        MissingCase{"NoSuchPad", "Nowhere", "Atlantis", {"SendPSN4", "SetLaunchMJD", "StartRSLS"}},
        MissingCase{"OrbiterIsNoTower", "Atlantis", "Atlantis", {"SendPSN4", "SetLaunchMJD", "StartRSLS"}},
        MissingCase{"PadIsNoOrbiter", "LC39A", "LC39A", {"OAA", "GVA", "T0"}},
        MissingCase{"NoOrbiterNoHold", "LC39A", "Nobody", {"OAA", "GVA", "T0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host may delete the launch tower at any time. The center then leaves the tower's events
// silent, says so once, and still sends the orbiter its events at their times, where it used to
// call into the freed tower at the next tower event.
TEST_F(LCCCountdown, LaunchTowerDeletedDuringTheCountdownIsAbsentForTheCenter) {
    LoadSite(500);
    RunTo(300);  // the access arm is back
    EXPECT_TRUE(LCC().HasTower());
    ASSERT_TRUE(oapiDeleteVessel(Pad().GetHandle()));
    EXPECT_FALSE(LCC().HasTower());
    t.runFor(305);  // past T-0
    EXPECT_EQ(Orbiter().CallNames(), (std::vector<std::string>{"SendPSN4", "SetLaunchMJD", "StartRSLS"}));
    EXPECT_EQ(t.logCount("(OrvexLCC::clbkPreStep) LCC: tower \"LC39A\" no longer exists; taken as absent"),
              1);
    EXPECT_EQ(t.logCount("no longer exists"), 1);
    EXPECT_EQ(t.logCount("LCC: OAA"), 1);
    EXPECT_EQ(t.logCount("LCC: GVA"), 0);
    EXPECT_TRUE(LCC().HasOrbiter());
}

// The center remembers the tower it found while no vessel comes or goes. A tower deleted and a
// vessel of another kind made under its name in the same pause between frames (so no step of the
// center sees the tower missing) is no tower: the center takes the tower as gone.
TEST_F(LCCCountdown, TowerReplacedByAnotherVesselOfItsNameIsAbsentForTheCenter) {
    LoadSite(500);
    RunTo(300);
    ASSERT_TRUE(oapiDeleteVessel(Pad().GetHandle()));
    VESSELSTATUS2 status{};
    status.version = 2;
    status.status = 1;
    ASSERT_NE(oapiCreateVesselEx("LC39A", "Orvex_Crate", &status), nullptr);
    EXPECT_FALSE(LCC().HasTower());
    t.runFor(305);
    EXPECT_EQ(t.logCount("(OrvexLCC::clbkPreStep) LCC: tower \"LC39A\" no longer exists; taken as absent"),
              1);
    EXPECT_EQ(t.logCount("LCC: GVA"), 0);
    EXPECT_EQ(Orbiter().CallNames(), (std::vector<std::string>{"SendPSN4", "SetLaunchMJD", "StartRSLS"}));
}

// The countdown line is written again in a step in which its text does not change when something
// else wrote over it since.
TEST_F(LCCCountdown, CountdownLineOverwrittenWithinItsSecondIsWrittenAgain) {
    LoadSite(3 * 3600 + 62);
    t.step(3);  // T-3:01:00.5
    EXPECT_EQ(Debug(), "T -03:01:00");
    std::snprintf(oapiDebugString(), 64, "other");
    t.step();  // T-3:01:00.0
    EXPECT_EQ(Debug(), "T -03:01:00");
}

TEST_F(LCCCountdown, WithoutALaunchTimeTheCenterStaysIdle) {
    ASSERT_TRUE(t.load(SiteScenario(Block("LCC", "Orvex_LCC", "  PAD_NAME LC39A\n"))));
    oapiDebugString()[0] = '\0';
    t.runFor(10);
    EXPECT_EQ(Debug(), "");
    EXPECT_DOUBLE_EQ(LCC().LaunchMJD(), -1.0);
}

class LCCScenario : public LaunchSiteTest {
  protected:
    std::string Debug() { return oapiDebugString(); }
};

TEST_F(LCCScenario, KeysRoundTrip) {
    ASSERT_TRUE(t.load(SiteScenario(Block(
        "LCC", "Orvex_LCC", "  launch_mjd 51544.76\n  PAD_NAME LC39A extra\n  SHUTTLE_NAME Atlantis\n"))));
    EXPECT_EQ(t.host().unknownLines(), 0);
    EXPECT_EQ(LCC().PadName(), "LC39A");
    const std::string saved = t.save();
    EXPECT_NE(saved.find("  LAUNCH_MJD 51544.760000\n  PAD_NAME LC39A\n  SHUTTLE_NAME Atlantis\n"),
              std::string::npos)
        << saved;
    orvex::testing::TestHost again;
    again.host().registerLinkedModule("Orvex_LCC", LinkedLCCModule());
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.save(), saved);
}

TEST_F(LCCScenario, BadInputIsLoggedAndGivesASaneDefault) {
    oapiDebugString()[0] = '\0';
    const std::string longName(300, 'p');
    ASSERT_TRUE(t.load(SiteScenario(
        Block("LCC", "Orvex_LCC", "  LAUNCH_MJD soon\n  PAD_NAME " + longName + "\n  SHUTTLE_NAME\n"))));
    EXPECT_TRUE(t.logContains("(OrvexLCC::clbkLoadStateEx) LCC: bad LAUNCH_MJD line"));
    EXPECT_DOUBLE_EQ(LCC().LaunchMJD(), -1.0);
    EXPECT_EQ(LCC().PadName(), std::string(255, 'p'));
    EXPECT_EQ(LCC().ShuttleName(), "");
    t.runFor(2);
    EXPECT_EQ(Debug(), "");
}

TEST_F(LCCScenario, NotANumberLaunchTimeLeavesTheCenterIdle) {
    ASSERT_TRUE(t.load(SiteScenario(Block("LCC", "Orvex_LCC", "  LAUNCH_MJD nan\n"))));
    EXPECT_DOUBLE_EQ(LCC().LaunchMJD(), -1.0);
    oapiDebugString()[0] = '\0';
    t.runFor(2);  // no NaN reaches the countdown (the host traps it)
    EXPECT_EQ(Debug(), "");
}

TEST_F(LCCScenario, VesselKeysTakeNaNInfAndOutOfRangeValuesSilentlyAndSaveThemAgain) {
    // A launch time too far off to be one is refused: printed in fixed point it would overrun its line.
    for (const char* value : {"1e308", "-inf", "2e6", "-5"}) {
        orvex::testing::TestHost h;
        h.host().registerLinkedModule("Orvex_LCC", LinkedLCCModule());
        const std::string line = std::string("  LAUNCH_MJD 51544.76\n  LAUNCH_MJD ") + value + "\n";
        ASSERT_TRUE(h.load(SiteScenario(Block("LCC", "Orvex_LCC", line))));
        EXPECT_TRUE(h.logContains(std::string("bad LAUNCH_MJD line \"LAUNCH_MJD ") + value + "\"")) << value;
        const std::string saved = h.save();
        EXPECT_NE(saved.find("  LAUNCH_MJD 51544.760000\n"), std::string::npos) << value << saved;
    }
}

}  // namespace
}  // namespace groundtest
