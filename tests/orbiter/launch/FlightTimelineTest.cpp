// The flight timeline from readings of the orbiter: which change makes which milestone, when it is
// stamped, what a run loaded in mid-flight notes, and the orbit states of the MECO report.
#include <gtest/gtest.h>
#include <orvex/vessel.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FlightTimeline.h"
#include "OrbiterTestHost.h"
#include "mission/Mission.h"

namespace {

// Frame k lies k * 0.02 s after the first reading, so frame 10, where most changes are made, is
// the T+0.20 s seen in the expected stamps and log lines.
constexpr double kFrame_s = 0.02;
constexpr double kMu = 3.986004418e14;
constexpr double kRadius_m = 6371010.0;

// Feeds a FlightTimeline made-up readings, one per frame, and checks the milestones it derives
// from the differences between them. A test describes only what departs from a steady first-stage
// flight, so any milestone in the list must come from the change it made.
class FlightTimelineTest : public orbiter_test::OrbiterTestHost {
  protected:
    //! A reading of frame k in flight: MET known, boosters burning, first stage.
    static FlightReading InFlight(int k) {
        FlightReading r;
        r.simT = 100.0 + k * kFrame_s;
        // MJD 51544.5 corresponds to simulation time 0 and lift-off to 100 s. Tests that supply a
        // launch MJD have to build it on the same base, or the mission times will not match.
        r.mjd = 51544.5 + r.simT / 86400.0;
        r.met_s = r.simT - 100.0;
        r.stackStatus = 1;
        r.majorMode = 102;
        r.liftOff = true;
        r.commandedThrottle_pct = 104.5;
        r.dynamicPressure_Pa = 20000.0;
        return r;
    }
    //! Frame k of a countdown without the clock running: the main engines are commanded from frame 10.
    static void BeforeLaunch(int k, FlightReading& r) {
        // Without this the reading would carry its own mission time, and the timeline would have
        // no need of the launch MJD.
        r.met_s.reset();
        r.liftOff = false;
        r.stackStatus = 0;
        r.majorMode = 101;
        r.commandedThrottle_pct.reset();
        r.engineStartCommanded = k >= 10;
    }
    //! Notes frames 0..frames-1, each from InFlight changed by change(k, reading).
    void Fly(int frames, const std::function<void(int, FlightReading&)>& change) {
        // Frames restart at 0 on each call, so simulation time would jump back if a second flight
        // were fed to the same timeline. Tests that fly twice assign a new FlightTimeline first.
        for (int k = 0; k < frames; ++k) {
            FlightReading r = InFlight(k);
            // The change is applied last, so it can override anything InFlight has set.
            change(k, r);
            timeline.Note(r);
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : timeline.GetMilestones()) texts.push_back(m.text);
        return texts;
    }

    FlightTimeline timeline;
};

struct ChangeCase {
    const char* name;
    std::function<void(FlightReading&)> before;  //!< the state up to frame 10
    std::function<void(FlightReading&)> after;   //!< the state from frame 10 on
    const char* milestone;                       //!< the one milestone expected, or "" for none
};

TEST_F(FlightTimelineTest, EachChangeMakesItsMilestoneInTheFrameItHappens) {
    const ChangeCase cases[] = {
        {"sequencer start", [](FlightReading& r) { r.majorMode = 101; },
         [](FlightReading& r) {
             // The mode is the same in both halves of the case; otherwise the switch from 102 to
             // 101 would be noted as a second milestone.
             r.majorMode = 101;
             r.sequencerActive = true;
         },
         "launch sequencer start (GPC start)"},
        {"sparks at T-10 s",
         [](FlightReading& r) {
             r.sequencerActive = true;
             r.timeToLaunch_s = 10.02;
         },
         [](FlightReading& r) {
             r.sequencerActive = true;
             // The sparks belong to the countdown reaching 10 s from above: 10.02 s in frame 9,
             // 10.0 s in frame 10.
             r.timeToLaunch_s = 10.0;
         },
         "ignition sparks"},
        {"no sparks from an aborted sequence",
         [](FlightReading& r) {
             // The same countdown as in the case before, with the abort already set from the first
             // frame, so the abort itself is no change either.
             r.sequencerActive = r.sequencerAborted = true;
             r.timeToLaunch_s = 10.02;
         },
         [](FlightReading& r) {
             r.sequencerActive = r.sequencerAborted = true;
             r.timeToLaunch_s = 10.0;
         },
         ""},
        {"engines ready", [](FlightReading&) {}, [](FlightReading& r) { r.enginesReady = true; },
         "main engines ready for start"},
        {"engine start", [](FlightReading&) {}, [](FlightReading& r) { r.engineStartCommanded = true; },
         "main-engine start"},
        {"lift-off", [](FlightReading& r) { r.liftOff = false; }, [](FlightReading&) {},
         "lift-off (hold-down release, booster ignition)"},
        {"abort", [](FlightReading&) {},
         [](FlightReading& r) {
             r.sequencerAborted = true;
             r.abortMessage = "ENGINE 2 LOW PC";
         },
         "launch sequencer abort: ENGINE 2 LOW PC"},
        {"booster separation", [](FlightReading&) {}, [](FlightReading& r) { r.stackStatus = 2; },
         "booster separation"},
        {"tank separation", [](FlightReading& r) { r.stackStatus = 2; },
         [](FlightReading& r) { r.stackStatus = 3; }, "tank separation"},
        {"major mode", [](FlightReading&) {}, [](FlightReading& r) { r.majorMode = 103; },
         "major mode 103 (second stage)"},
        {"OPS change", [](FlightReading& r) { r.majorMode = 104; },
         [](FlightReading& r) { r.majorMode = 201; }, "OPS 2, major mode 201"},
        {"MECO in second stage", [](FlightReading& r) { r.majorMode = 103; },
         [](FlightReading& r) {
             // The mode has to be 103 for the command to count. The next case gives the same
             // command in the default mode 102 and expects nothing.
             r.majorMode = 103;
             r.mecoCommanded = true;
         },
         "MECO"},
        {"engines off in first stage are no MECO", [](FlightReading&) {},
         [](FlightReading& r) { r.mecoCommanded = true; }, ""},
        {"MECO confirmed", [](FlightReading& r) { r.commandedThrottle_pct.reset(); },
         [](FlightReading& r) {
             // The throttle is absent before and after, as it would be with the engines off, so
             // the confirmation is the only change.
             r.commandedThrottle_pct.reset();
             r.mecoConfirmed = true;
         },
         "MECO confirmed"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        timeline = FlightTimeline();
        // Frames 0 to 9 set the starting state and frames 10 to 19 the changed one. The later
        // frames repeat the change, which checks that a lasting condition is noted once and not in
        // every frame.
        Fly(20, [&](int k, FlightReading& r) { (k < 10 ? c.before : c.after)(r); });
        if (!*c.milestone) {
            // The message is evaluated only if the expectation fails, and then the list has a
            // front element.
            EXPECT_TRUE(timeline.GetMilestones().empty()) << timeline.GetMilestones().front().text;
            continue;
        }
        ASSERT_EQ(timeline.GetMilestones().size(), 1u);
        const auto& m = timeline.GetMilestones().front();
        EXPECT_EQ(m.text, c.milestone);
        EXPECT_DOUBLE_EQ(m.simT, InFlight(10).simT);
        ASSERT_TRUE(m.met_s.has_value());
        EXPECT_NEAR(*m.met_s, 10 * kFrame_s, 1e-9);
        EXPECT_TRUE(LoggedContaining(std::string("(FlightTimeline) T+    0.20 s: ") + c.milestone));
    }
}

TEST_F(FlightTimelineTest, ARunLoadedInMidFlightNotesOnlyWhatHappensAfterTheLoad) {
    // Loaded with the tank attached in second stage, past max q and with the 3-g limit on.
    Fly(200, [](int k, FlightReading& r) {
        // All of this is true from the first reading on, which serves as the baseline: a state
        // that is already there is not a change. Only the tank leaving at frame 150 is one.
        r.stackStatus = 2;
        r.majorMode = 103;
        r.threeGLimiting = true;
        r.commandedThrottle_pct = 90.0;
        // The pressure falls from 30 kPa in every frame, but its peak came before the run began,
        // so no maximum may be reported.
        r.dynamicPressure_Pa = 30000.0 - 100.0 * k;
        if (k >= 150) r.stackStatus = 3;
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"tank separation"});
}

TEST_F(FlightTimelineTest, AMajorModeSwitchedBackAndForthForWeeksFillsTheTimelineOnlyUpToItsBound) {
    // Every frame after the first switches the mode, so there are MAX_MILESTONES + 99 changes, 99
    // more than the timeline keeps.
    const int frames = static_cast<int>(FlightTimeline::MAX_MILESTONES) + 100;
    Fly(frames, [](int k, FlightReading& r) { r.majorMode = k % 2 ? 103 : 102; });
    EXPECT_EQ(timeline.GetMilestones().size(), FlightTimeline::MAX_MILESTONES);
    // The notice is logged once, not for each milestone dropped.
    EXPECT_EQ(test->logCount("milestones: later ones are not kept"), 1);
}

TEST_F(FlightTimelineTest, AThrottleChangeIsStampedWhereItBeganOnceTheLevelHolds) {
    // 104.5 % down to 72 % in two steps from frame 10, held; a 0.3 % trim later is no throttle change.
    Fly(300, [](int k, FlightReading& r) {
        if (k >= 10) r.commandedThrottle_pct = 90.0;
        // The second step comes 0.2 s after the first, before the level has held long enough to be
        // noted. Both therefore merge into one change that starts at frame 10 and ends at 72 %.
        if (k >= 20) r.commandedThrottle_pct = 72.0;
        if (k >= 200) r.commandedThrottle_pct = 72.3;
    });
    ASSERT_EQ(Texts(), std::vector<std::string>{"throttle down to 72.0 %"});
    EXPECT_DOUBLE_EQ(timeline.GetMilestones().front().simT, InFlight(10).simT);
    // Noted, and so logged, only once the level had held for the hold time.
    EXPECT_TRUE(LoggedContaining("(FlightTimeline) T+    0.20 s: throttle down to 72.0 %"));

    timeline = FlightTimeline();
    Fly(100, [](int k, FlightReading& r) {
        // A lasting offset of 0.4 % from the starting level is still too small to count as a
        // throttle change.
        if (k >= 10) r.commandedThrottle_pct = 104.5 + 0.4;
    });
    EXPECT_TRUE(Texts().empty());
}

TEST_F(FlightTimelineTest, TheThreeGLimitIsOneMilestoneAndItsStepsAreNoThrottleChanges) {
    Fly(400, [](int k, FlightReading& r) {
        r.majorMode = 103;
        r.stackStatus = 2;
        if (k >= 50) {
            r.threeGLimiting = true;
            // The command slides by 0.1 % a frame, from 104.5 % at frame 50 to 69.6 % at frame
            // 399. That is far more than a throttle change needs, yet while the limit is on only
            // its start is noted, with the throttle of that frame.
            r.commandedThrottle_pct = 104.5 - 0.1 * (k - 50);
        }
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"3-g limiting (throttle 104.5 %)"});
}

TEST_F(FlightTimelineTest, MaximumDynamicPressureIsStampedAtThePeakOnceThePressureFalls) {
    // q peaks at frame 100 with 35 kPa.
    Fly(400, [](int k, FlightReading& r) { r.dynamicPressure_Pa = 35000.0 - 2.0 * (k - 100) * (k - 100); });
    ASSERT_EQ(Texts(), std::vector<std::string>{"maximum dynamic pressure 35.0 kPa"});
    EXPECT_DOUBLE_EQ(timeline.GetMilestones().front().simT, InFlight(100).simT);

    struct Case {
        const char* name;
        std::function<double(int)> q;
    };
    // Neither curve may give a maximum: the first has no rise within the run, and the second does
    // rise and fall but peaks at only 900 Pa.
    const Case none[] = {
        {"falling from the first reading", [](int k) { return 30000.0 - 50.0 * k; }},
        {"no flight through the air", [](int k) { return 900.0 - 0.02 * (k - 100) * (k - 100); }}};
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        timeline = FlightTimeline();
        Fly(400, [&](int k, FlightReading& r) { r.dynamicPressure_Pa = c.q(k); });
        EXPECT_TRUE(Texts().empty());
    }
}

TEST_F(FlightTimelineTest, AMilestoneBeforeTheLaunchTimeIsKnownGetsItsMETWhenItArrives) {
    // Launch is at simulation time 200 s here, not at the 100 s InFlight assumes, so the whole run
    // lies before it.
    const double launchMJD = 51544.5 + 200.0 / 86400.0;
    Fly(100, [&](int k, FlightReading& r) {
        BeforeLaunch(k, r);
        // The launch time arrives 40 frames after the engine start of frame 10, which has by then
        // been logged with its simulation time alone.
        if (k >= 50) r.launchMJD = launchMJD;
    });
    ASSERT_EQ(Texts(), std::vector<std::string>{"main-engine start"});
    EXPECT_TRUE(LoggedContaining(
        "(FlightTimeline) simulation time 100.20 s (launch time not known yet): main-engine start"));
    const auto& m = timeline.GetMilestones().front();
    ASSERT_TRUE(m.met_s.has_value());
    // 100.20 s - 200 s = -99.8 s. The tolerance is wider than the 1e-9 used elsewhere because
    // neighbouring doubles near MJD 51544.5 are about 0.6 microseconds apart.
    EXPECT_NEAR(*m.met_s, -99.8, 1e-6);
    EXPECT_EQ(FlightTimeline::Stamp(m), "T-   99.80 s");
    ASSERT_TRUE(timeline.GetMET().has_value());
    // The running mission time uses the late launch time as well: frame 99 is at 101.98 s, so
    // -98.02 s.
    EXPECT_NEAR(*timeline.GetMET(), InFlight(99).simT - 200.0, 1e-6);
}

// The launch time comes, goes and comes again: a milestone noted in either gap gets its MET.
TEST_F(FlightTimelineTest, EveryMilestoneNotedWithoutTheLaunchTimeGetsItsMETWhenItComes) {
    const double launchMJD = 51544.5 + 200.0 / 86400.0;
    Fly(150, [&](int k, FlightReading& r) {
        BeforeLaunch(k, r);
        r.sequencerActive = k >= 110;
        // The launch time is unknown in frames 0 to 49 and again in frames 100 to 129. The engine
        // start of frame 10 falls in the first gap, the sequencer start of frame 110 in the
        // second.
        if ((k >= 50 && k < 100) || k >= 130) r.launchMJD = launchMJD;
    });
    ASSERT_EQ(Texts(), (std::vector<std::string>{"main-engine start", "launch sequencer start (GPC start)"}));
    // Frame 10 is at 100.2 s and frame 110 at 102.2 s, each less the launch at 200 s.
    const double expected[] = {-99.8, -97.8};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& m = timeline.GetMilestones()[i];
        ASSERT_TRUE(m.met_s.has_value()) << m.text;
        EXPECT_NEAR(*m.met_s, expected[i], 1e-6) << m.text;
    }
}

TEST_F(FlightTimelineTest, MECOKeepsTheStateOfItsFrameAndTheReportSetsItBesideTheTargets) {
    FlightState atMECO;
    atMECO.altitude_m = 105200.0;
    atMECO.inertialSpeed_m_s = 7870.1;
    atMECO.flightPathAngle_deg = 0.75;
    atMECO.inclination_deg = 28.52;
    atMECO.apogee_m = 240e3;
    atMECO.perigee_m = 52e3;
    Fly(20, [&](int k, FlightReading& r) {
        r.majorMode = 103;
        r.stackStatus = 2;
        if (k < 10) return;
        r.mecoCommanded = true;
        FlightState later = atMECO;
        // Each later frame would give a different altitude, 105211 m at frame 11 for instance, so
        // overwriting the kept state would show in the exact comparison below.
        later.altitude_m += k;  // what the orbiter would give in later frames
        // NeedsState is asked about the reading after its MECO flag is set and before Note sees
        // it; the state has to be in the reading when the milestone is made.
        if (timeline.NeedsState(r)) r.state = k == 10 ? atMECO : later;
    });
    ASSERT_TRUE(timeline.GetMECOState().has_value());
    EXPECT_DOUBLE_EQ(timeline.GetMECOState()->altitude_m, 105200.0);
    ASSERT_TRUE(timeline.GetMECOMET().has_value());
    EXPECT_NEAR(*timeline.GetMECOMET(), 0.2, 1e-9);

    const mission::Mission mission("");
    const std::string report = timeline.Report(&mission, kRadius_m, kMu);
    EXPECT_NE(report.find("T+    0.20 s  MECO\n"), std::string::npos) << report;
    EXPECT_NE(report.find("MECO state at T+    0.20 s"), std::string::npos) << report;
    // The left column is the state at MECO, the right one the mission's target. The spacing is
    // part of the expected text, so a change in the report's column widths breaks these checks.
    EXPECT_NE(report.find("  altitude               km         105.200       105.000\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("  inertial speed         m/s        7870.10       7869.64\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("  inclination            deg        28.5200       28.5000\n"), std::string::npos)
        << report;

    EXPECT_NE(FlightTimeline().Report(&mission, kRadius_m, kMu).find("No MECO in this run."),
              std::string::npos);
}

TEST_F(FlightTimelineTest, TargetOrbitIsTheConicThroughTheMECOPoint) {
    const mission::Mission mission("");
    const FlightState s = FlightTimeline::TargetState(mission, kRadius_m, kMu);
    // Vis-viva and the angular momentum of the target point.
    const double r = kRadius_m + mission.GetMECOAlt(), v = mission.GetMECOVel(), gamma = mission.GetMECOFPA();
    // With the target altitude of 105 km and 7869.64 m/s, the semi-major axis comes to about 6516
    // km.
    const double a = 1.0 / (2.0 / r - v * v / kMu);
    const double h = r * v * std::cos(gamma);
    // From h^2 = mu * a * (1 - e^2). The flight-path angle enters through h alone: at the same
    // speed, a steeper path gives a smaller h and a more eccentric orbit.
    const double e = std::sqrt(1.0 - h * h / (kMu * a));
    // Both are optional and are dereferenced below, so the test has to stop here if either is
    // absent.
    ASSERT_TRUE(s.apogee_m && s.perigee_m);
    EXPECT_NEAR(*s.apogee_m, a * (1.0 + e) - kRadius_m, 1.0);
    EXPECT_NEAR(*s.perigee_m, a * (1.0 - e) - kRadius_m, 1.0);
    // The mission gives its angles in radians and the state holds degrees.
    EXPECT_NEAR(s.flightPathAngle_deg, gamma * DEG, 1e-9);
    EXPECT_NEAR(s.inclination_deg, mission.GetTargetInc() * DEG, 1e-12);

    // Beyond escape speed there is no closed orbit to give.
    const FlightState escape =
        FlightTimeline::StateOf(_V(r, 0, 0), _V(0, 0, std::sqrt(2.0 * kMu / r) * 1.01), kRadius_m, kMu);
    // At 1 % above escape speed the orbital energy is positive and the conic is a hyperbola, which
    // has no apogee.
    EXPECT_FALSE(escape.apogee_m.has_value());
}

TEST_F(FlightTimelineTest, AVesselOnTheLaunchPadIsInAnOrbitInclinedByItsLatitude) {
    // The host's frames as the orbiter reads them: a vessel at rest on the ground at 28.6 deg north
    // moves east with the Earth, in an orbit of that inclination to the equator.
    test->addClass("Box", "Mass = 500\nSize = 1\n");
    ASSERT_TRUE(
        test->load("BEGIN_VESSELS\nBox1:Box\n  STATUS Landed Earth\n  POS -80.604 28.6083\n  HEADING 0\n"
                   "END\nEND_VESSELS\n"))
        << Log().back();
    VESSEL* box = test->vessel("Box1");
    ASSERT_NE(box, nullptr);
    test->step();
    VECTOR3 pos, vel;
    box->GetRelativePos(box->GetSurfaceRef(), pos);
    box->GetRelativeVel(box->GetSurfaceRef(), vel);
    MATRIX3 obliquity;
    oapiGetPlanetObliquityMatrix(box->GetSurfaceRef(), &obliquity);
    const FlightState s =
        FlightTimeline::StateOf(tmul(obliquity, pos), tmul(obliquity, vel), oapiGetSize(box->GetSurfaceRef()),
                                oapiGetMass(box->GetSurfaceRef()) * GGRAV);
    EXPECT_NEAR(s.inclination_deg, 28.6083, 0.01);
    EXPECT_NEAR(s.flightPathAngle_deg, 0.0, 0.01);
    // The ground moves at 465.1 m/s at the equator and slower by the cosine of the latitude
    // elsewhere: about 408 m/s here.
    EXPECT_NEAR(s.inertialSpeed_m_s, 465.1 * std::cos(28.6083 * RAD), 2.0);
}

}  // namespace
