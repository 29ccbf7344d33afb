// The crawler's own surface motion: speeds, steering modes, heading and position as the host reports
// them, pad ramps, jacking and treads.
#include <orvex/keys.h>
#include <orvex/scenario_numbers.h>

#include <algorithm>
#include <cmath>

#include "CrawlerFixture.h"

namespace crawler_test {
namespace {

class CrawlerDriveTest : public CrawlerFixture {
  protected:
    //! Holds a key for a number of frames (direct keys are read every frame).
    void Hold(DWORD key, int frames) {
        test->keyDown(key);
        Step(frames);
        test->keyUp(key);
    }
};

TEST_F(CrawlerDriveTest, TargetSpeedKeysStopAtTheLimitWithAndWithoutAPlatform) {
    struct Case {
        bool platform;
        double limit;
    };
    for (const Case c : {Case{false, 0.89408}, Case{true, 0.357632}}) {
        Start();
        const std::string mlp =
            c.platform ? StandIn("MLP", "Orvex_MLP", 0, 0, 0, 0, 0, "  ATTACHED 0:0,CT\n") : "";
        Crawler* ct = Load(Scenario("", 0, 0, 0, mlp));
        Step();
        EXPECT_EQ(ct->IsMLPAttached(), c.platform);
        test->keyDown(OAPI_KEY_ADD);
        RunFor(5.0);
        EXPECT_NEAR(ct->GetTargetSpeed(), std::min(0.5, c.limit), 0.0021);
        RunFor(5.0);
        test->keyUp(OAPI_KEY_ADD);
        EXPECT_DOUBLE_EQ(ct->GetTargetSpeed(), c.limit);
        EXPECT_FLOAT_EQ(Line(crawler::kSpeedBundle, crawler::kTargetSpeed), static_cast<float>(c.limit));
        test->keyDown(OAPI_KEY_SUBTRACT);
        RunFor(10.0);
        test->keyUp(OAPI_KEY_SUBTRACT);
        EXPECT_EQ(ct->GetTargetSpeed(), 0.0);
    }
}

TEST_F(CrawlerDriveTest, CrawlerAtRestWithTheEngineOffStaysAtExactlyZero) {
    Crawler* ct = Load(Scenario("  TGT_VELOCITY 0.5\n"));
    const VECTOR3 start = SurfacePose();
    Step(500);
    EXPECT_EQ(ct->GetSpeed(), 0.0);
    EXPECT_EQ(SurfacePose(), start);
}

TEST_F(CrawlerDriveTest, ResistancesSlowARollingCrawler) {
    struct Case {
        bool keyboardBrake, panelBrake;
        double deceleration;
    };
    for (const Case c : {Case{false, false, 0.0025}, Case{true, false, 0.0075}, Case{false, true, 0.0125},
                         Case{true, true, 0.0175}}) {
        Start();
        Crawler* ct = Load(Scenario("  VELOCITY 0.5\n"));
        if (c.keyboardBrake) SetLine(crawler::kBrakeBundle, crawler::kKeyboardBrake, true);
        if (c.panelBrake) SetLine(crawler::kBrakeBundle, crawler::kPanelBrake, true);
        Step(50);
        EXPECT_NEAR(ct->GetSpeed(), 0.5 - c.deceleration, 1e-9);
        EXPECT_FLOAT_EQ(Line(crawler::kSpeedBundle, crawler::kSpeed), static_cast<float>(ct->GetSpeed()));
    }
}

TEST_F(CrawlerDriveTest, PositionAndHeadingAdvanceOnTheSurfaceAsTheHostReportsThem) {
    struct Case {
        double heading_deg;
        double act0, act1;
        double travel_deg;  //!< direction of travel
    };
    const Case cases[] = {{0, 0, 0, 0}, {90, 0, 0, 90}, {0, 0.5, 0.5, -3}, {180, -1, -1, 186}};
    for (const Case& c : cases) {
        Start();
        char lines[128];
        std::snprintf(lines, sizeof lines,
                      "  VELOCITY 0.5\n  STEERING_ACTUAL %f %f\n  STEERING_COMMANDED %f %f\n", c.act0, c.act1,
                      c.act0, c.act1);
        Crawler* ct = Load(Scenario(lines, 0, 0, c.heading_deg));
        const VECTOR3 start = SurfacePose();
        double distance = 0;
        for (int i = 0; i < 500; ++i) {
            Step();
            distance += ct->GetSpeed() * host->simDT();
        }
        const VECTOR3 end = SurfacePose();
        const double east = (end.x - start.x) * kEarthRadius_m, north = (end.y - start.y) * kEarthRadius_m;
        EXPECT_NEAR(std::hypot(east, north), distance, 1e-6) << c.heading_deg;
        EXPECT_NEAR(std::remainder(std::atan2(east, north) - c.travel_deg * RAD, PI2), 0.0, 1e-6)
            << c.heading_deg;
        EXPECT_NEAR(end.z, c.heading_deg * RAD, 1e-12);  // equal pairs do not turn the crawler
        EXPECT_TRUE(ct->IsGroundPositionKnown());
        EXPECT_TRUE(ct->GetFlightStatus() & 1);
    }
}

TEST_F(CrawlerDriveTest, ARunInterruptedBySaveAndLoadEndsWhereAnUnbrokenRunEnds) {
    const std::string lines = "  TGT_VELOCITY 0.6\n  STEERING_COMMANDED 0.3 -0.3\n  JACK_HEIGHT 0.4\n";
    Crawler* ct = Load(Scenario(lines, -80.62, 28.58, 10));
    SetLine(crawler::kSteeringBundle, crawler::kGreatCircle, true);
    Drive(crawler::kDriveForward);
    RunFor(40.0);
    const VECTOR3 unbroken = SurfacePose();
    const double speed = ct->GetSpeed(), power = ct->GetEngine()->GetPower();

    Start();
    ct = Load(Scenario(lines, -80.62, 28.58, 10));
    SetLine(crawler::kSteeringBundle, crawler::kGreatCircle, true);
    Drive(crawler::kDriveForward);
    RunFor(20.0);
    const std::string saved = host->saveScenarioText();
    Start();
    ASSERT_TRUE(host->loadScenarioText(saved));
    ct = CT();
    // The cab push buttons keep these lines; without them the test sets them again.
    SetLine(crawler::kSteeringBundle, crawler::kGreatCircle, true);
    Drive(crawler::kDriveForward);
    RunFor(20.0);
    const VECTOR3 resumed = SurfacePose();
    EXPECT_NEAR((resumed.x - unbroken.x) * kEarthRadius_m, 0.0, 1e-3);
    EXPECT_NEAR((resumed.y - unbroken.y) * kEarthRadius_m, 0.0, 1e-3);
    EXPECT_NEAR(resumed.z, unbroken.z, 1e-9);
    EXPECT_NEAR(ct->GetSpeed(), speed, 1e-6);
    EXPECT_NEAR(ct->GetEngine()->GetPower(), power, 1e-6);
    EXPECT_GT(speed, 0.1);
    EXPECT_GT(std::fabs(unbroken.z - 10 * RAD), 1e-3);  // it turned
}

TEST_F(CrawlerDriveTest, HeadingJustBelowAFullTurnWrapsToJustAboveZero) {
    Crawler* ct = Load(Scenario("  VELOCITY 0.5\n  STEERING_ACTUAL -0.5 0.5\n  STEERING_COMMANDED -0.5 0.5\n",
                                0, 0, 359.99));
    Step(10);  // turning at 1 x 0.5 / 254 rad/s
    const double h = SurfacePose().z;
    EXPECT_GT(h, 0.0);
    EXPECT_LT(h, 0.001);
    EXPECT_DOUBLE_EQ(ct->GetGroundHeading(), h);
}

TEST_F(CrawlerDriveTest, SteeringModesCoupleTheOtherPair) {
    struct Case {
        const char* mode;
        int line;
        int view;
        double rearFactor;  //!< other pair's command per command of the driver's pair; NAN: unchanged
    };
    const Case cases[] = {{"great circle", crawler::kGreatCircle, 0, -1},
                          {"crab", crawler::kCrab, 0, 1},
                          {"independent", -1, 0, NAN},
                          {"great circle from the rear cab", crawler::kGreatCircle, 1, -1}};
    for (const Case& c : cases) {
        Start();
        Crawler* ct = Load(Scenario("  STEERING_COMMANDED 0.1 0.1\n  STEERING_ACTUAL 0.1 0.1\n"));
        Step();
        ct->SetView(c.view);
        if (c.line >= 0) SetLine(crawler::kSteeringBundle, c.line, true);
        Hold(OAPI_KEY_NUMPAD1, 150);
        const int own = c.view, other = 1 - c.view;
        EXPECT_GT(ct->GetCommandedSteering(own), 0.3) << c.mode;
        if (std::isnan(c.rearFactor)) {
            EXPECT_DOUBLE_EQ(ct->GetCommandedSteering(other), 0.1) << c.mode;
        } else {
            EXPECT_DOUBLE_EQ(ct->GetCommandedSteering(other), c.rearFactor * ct->GetCommandedSteering(own))
                << c.mode;
        }
        EXPECT_FLOAT_EQ(Line(crawler::kSteeringBundle, other),
                        static_cast<float>(ct->GetCommandedSteering(other)));
        EXPECT_FLOAT_EQ(Line(crawler::kSteeringBundle, crawler::kSteerAct0 + own),
                        static_cast<float>(ct->GetActualSteering(own)));
    }
}

TEST_F(CrawlerDriveTest, CommandsStayInRangeAndNeverRunFarAheadOfTheTrucks) {
    for (bool reduced : {false, true}) {
        Start();
        Crawler* ct = Load(Scenario(""));
        Step();
        if (reduced) SetLine(crawler::kSteeringBundle, crawler::kReducedRange, true);
        const double limit = reduced ? 1.0 / 3.0 : 1.0;
        test->keyDown(OAPI_KEY_NUMPAD3);
        for (int i = 0; i < 50 * 20; ++i) {
            Step();
            EXPECT_GT(ct->GetCommandedSteering(0) - ct->GetActualSteering(0), -1.0 / 6.0);
            ASSERT_GE(ct->GetCommandedSteering(0), -limit - 1e-12);
        }
        test->keyUp(OAPI_KEY_NUMPAD3);
        EXPECT_NEAR(ct->GetCommandedSteering(0), -limit, 1e-12) << reduced;
        Step(50 * 10);
        EXPECT_NEAR(ct->GetActualSteering(0), -limit, 1e-12) << reduced;
    }
}

TEST_F(CrawlerDriveTest, CentringWorksFromEveryViewKeySteeringOnlyFromTheCabs) {
    Crawler* ct = Load(Scenario("  STEERING_COMMANDED 0.2 -0.2\n  STEERING_ACTUAL 0.2 -0.2\n"));
    Step();
    ct->SetView(4);
    Hold(OAPI_KEY_NUMPAD1, 20);
    EXPECT_DOUBLE_EQ(ct->GetCommandedSteering(0), 0.2);
    EXPECT_DOUBLE_EQ(ct->GetCommandedSteering(1), -0.2);
    Hold(OAPI_KEY_NUMPAD5, 1);
    EXPECT_EQ(ct->GetCommandedSteering(0), 0.0);
    EXPECT_EQ(ct->GetCommandedSteering(1), 0.0);
    EXPECT_EQ(Line(crawler::kSteeringBundle, crawler::kSteerCmd0), 0.0f);
    // The trucks follow at their own rate.
    Step(50);
    EXPECT_NEAR(ct->GetActualSteering(0), 0.2 - 0.125 * 1.02, 1e-9);
    EXPECT_NEAR(ct->GetActualSteering(1), -0.2 + 0.125 * 1.02, 1e-9);
}

TEST_F(CrawlerDriveTest, PadRampTable) {
    struct Case {
        const char* where;
        double east, north;  //!< pad position from the crawler [m]
        double heading_deg;
        double rampA, rampB, angleA, angleB;
        bool onRamp;
    };
    const double slope = std::atan(15.45 / 262.5);
    const Case cases[] = {
        {"420 m north: the front end is beyond the ramp", 0, 420, 0, 0.01, 0.01, 0, 0, false},
        {"100 m north, heading north: the level top", 0, 100, 0, 15.45, 15.45, 0, 0, true},
        {"300 m north: on the slope", 0, 300, 0, (392 - 280) * 15.45 / 262.5, (392 - 280.527) * 15.45 / 262.5,
         slope, slope, true},
        {"300 m south, heading south", 0, -300, 180, (392 - 280) * 15.45 / 262.5,
         (392 - 280.527) * 15.45 / 262.5, slope, slope, true},
        {"100 m north but 15 m east of the ramp", 15, 100, 0, 0.01, 0.01, 0, 0, false},
        {"100 m north, heading east: standing across the ramp", 0, 100, 90, 15.45, 15.45, 0, 0, true},
    };
    for (const Case& c : cases) {
        Start();
        Crawler* ct = Load(Scenario("  JACK_HEIGHT 0.4\n", 0, 0, c.heading_deg,
                                    StandIn("PAD", "Orvex_Pad", c.east, c.north)));
        Step();
        ASSERT_EQ(ct->GetPads().size(), 1u);
        // Between frames the host's positions are those of one instant.
        VESSELSTATUS2 vs;
        ct->GetStatusEx(&vs);
        EXPECT_EQ(ct->CheckPadRamp(ct->CalcGroundOffset(HV("PAD")->handle(), vs)), c.onRamp) << c.where;
        EXPECT_NEAR(ct->GetRampHeight(0), c.rampA, 1e-6) << c.where;
        EXPECT_NEAR(ct->GetRampHeight(1), c.rampB, 1e-6) << c.where;
        EXPECT_NEAR(ct->GetTruckAngle(0), c.angleA, 1e-9) << c.where;
        EXPECT_NEAR(ct->GetTruckAngle(1), c.angleB, 1e-9) << c.where;
        VECTOR3 t0, t1, t2;
        ct->GetTouchdownPoints(t0, t1, t2);
        EXPECT_NEAR(t0.y, 0.4 + c.rampA, 1e-6) << c.where;
        // Climbing north, the front trucks (0, 1) tilt by truck angle A; heading south the rear trucks do.
        const int front = c.heading_deg == 180 ? 2 : 0;
        const double sign = c.heading_deg == 180 ? -1 : 1;
        EXPECT_NEAR(Cockpit()->animations.get(ct->GetTruckAngleAnim(front)),
                    0.5 + sign * c.angleA / (20 * RAD), 1e-9)
            << c.where;
    }
}

// A standing crawler hands the host its place and looks at the pad ramps only when something they
// depend on moved. A place the host was given by someone else, and a pad that was moved, still reach
// the crawler's ramp values and touchdown points in the next frame, and the crawler stays where the
// host put it.
TEST_F(CrawlerDriveTest, AStandingCrawlerFollowsAPlaceGivenToTheHostAndAMovedPad) {
    // Off the zero meridian and the equator, where a standing crawler's place needs no recomputing.
    const double base = 0.0001;  // [deg]
    const auto place = [&](double east_m, double north_m) {
        VESSELSTATUS2 vs{};
        vs.version = 2;
        vs.status = 1;
        vs.surf_lng = base * RAD + east_m / kEarthRadius_m;
        vs.surf_lat = base * RAD + north_m / kEarthRadius_m;
        return vs;
    };
    const double onSlope = (392 - 280) * 15.45 / 262.5;  // 300 m from the pad, heading north
    struct Case {
        const char* what;
        const char* mover;
        double east_m, north_m;  //!< where the mover is put
        double rampA;
    };
    const Case cases[] = {
        {"the pad moved to 300 m north of the crawler", "PAD", 0, 300, onSlope},
        {"the crawler put 300 m south of the pad", "CT", 0, 700, onSlope},
        {"the crawler put on the level top, 100 m south of the pad", "CT", 0, 900, 15.45},
    };
    for (const Case& c : cases) {
        Start();
        Crawler* ct = Load(
            Scenario("  JACK_HEIGHT 0.4\n", base, base, 0, StandIn("PAD", "Orvex_Pad", 0, 1000, base, base)));
        Step(20);
        ASSERT_EQ(ct->GetRampHeight(0), 0.01) << c.what;
        VESSELSTATUS2 vs = place(c.east_m, c.north_m);
        HV(c.mover)->iface->DefSetStateEx(&vs);
        Step();
        EXPECT_NEAR(ct->GetRampHeight(0), c.rampA, 1e-6) << c.what;
        VECTOR3 t0, t1, t2;
        ct->GetTouchdownPoints(t0, t1, t2);
        EXPECT_EQ(t0.y, 0.4 + ct->GetRampHeight(0)) << c.what;
        if (std::string(c.mover) == "CT") {
            EXPECT_EQ(SurfacePose().x, vs.surf_lng) << c.what;
            EXPECT_EQ(SurfacePose().y, vs.surf_lat) << c.what;
        }
    }
}

// A standing crawler hands the host its place once after the load, so a save writes the place the
// host holds (in degrees from its radians) rather than the scenario's own text, as for a crawler that
// moved.
TEST_F(CrawlerDriveTest, AStandingCrawlerSavesThePlaceTheHostHoldsNotTheScenarioText) {
    // A place whose degrees do not come back bit for bit from radians, so the two texts differ.
    double lngDeg = 0;
    for (int i = 1; i < 10000 && lngDeg == 0; ++i) {
        const double d = -80.0 - 0.0001 * i;
        if (d * RAD * DEG != d) lngDeg = d;
    }
    ASSERT_NE(lngDeg, 0.0);
    Load(Scenario("  JACK_HEIGHT 0.4\n", lngDeg, 28.5, 0));
    Step(5);
    const VECTOR3 pose = SurfacePose();
    ASSERT_NE(orvex::FormatScenarioNumber(pose.x * DEG), orvex::FormatScenarioNumber(lngDeg));
    const std::string pos = "POS " + orvex::FormatScenarioNumbers({pose.x * DEG, pose.y * DEG});
    EXPECT_NE(SavedCrawlerBlock().find(pos), std::string::npos) << SavedCrawlerBlock();
}

// The tread wheels turn about centres that follow the jacking height; the crawler moves them only
// when the height changed, so a body jacking while the crawler stands still carries them along.
TEST_F(CrawlerDriveTest, TreadWheelCentresFollowTheJackWhileTheCrawlerStands) {
    Crawler* ct = Load(Scenario("  JACK_HEIGHT 0.4\n  TARGET_JACK_INDEX 1\n"));
    const auto* tread = Cockpit()->animations.find(ct->GetTreadAnim());
    ASSERT_NE(tread, nullptr);
    for (int i = 0; i < 40; ++i) {
        Step(i < 20 ? 1 : 50);
        for (const auto& component : tread->components) {
            const auto* wheel = static_cast<const MGROUP_ROTATE*>(component->transform);
            ASSERT_EQ(wheel->ref.y, -0.97 - ct->GetJackHeight()) << "step " << i;
        }
    }
    EXPECT_GT(ct->GetJackHeight(), 0.45);
}

TEST_F(CrawlerDriveTest, PadsAreThoseWhoseClassBeginsWithThePadName) {
    Crawler* ct =
        Load(Scenario("", 0, 0, 0,
                      StandIn("P1", "Orvex_Pad", 0, 1000) + StandIn("P2", "Orvex_Pad_Other", 0, 100) +
                          StandIn("M", "Orvex_MLP", 0, 2000)));
    Step();
    ASSERT_EQ(ct->GetPads().size(), 2u);
    // The first pad on whose ramp the crawler stands decides the ramp values.
    EXPECT_NEAR(ct->GetRampHeight(0), 15.45, 1e-9);
}

TEST_F(CrawlerDriveTest, DrivesUpAPadRampWithItsBodyLevelledAndNoFloatingPointFault) {
    // Short frames: during a pre-step this host reports another landed vessel's equatorial position
    // as of the previous frame's Earth rotation (about 4.6 m east-west at 0.01 s), which must stay
    // well inside the ramp's 10 m lateral band.
    Start(0.01, true);
    Crawler* ct = Load(Scenario("  TGT_VELOCITY 0.89408\n  JACK_HEIGHT 0.4\n", 0, 0, 0,
                                StandIn("PAD", "Orvex_Pad", 0, 480)));
    Drive(crawler::kDriveForward);
    double lastRamp = 0.01;
    for (int i = 0; i < 100 * 300; ++i) {
        Step();
        const double a = ct->GetRampHeight(0), b = ct->GetRampHeight(1);
        if (lastRamp > 0.01) {
            ASSERT_GE(a, lastRamp - 1e-9);  // climbing, once on the ramp
        }
        ASSERT_LE(a, 15.45);
        ASSERT_GE(a, b);  // the front end is the higher one
        ASSERT_TRUE(std::isfinite(ct->GetTruckAngle(0)) && std::isfinite(ct->GetTruckAngle(1)));
        lastRamp = a;
    }
    EXPECT_GT(ct->GetSpeed(), 0.85);
    EXPECT_GT(lastRamp, 5.0);
    // The levelling line carries the average height: jack height plus half the front-to-rear rise.
    EXPECT_NEAR(Line(crawler::kJELBundle, 0),
                ((ct->GetRampHeight(0) - ct->GetRampHeight(1)) * 0.5 + ct->GetJackHeight()) / 1.8, 1e-6);
    VECTOR3 t0, t1, t2;
    ct->GetTouchdownPoints(t0, t1, t2);
    EXPECT_NEAR(t0.y, ct->GetJackHeight() + ct->GetRampHeight(0), 1e-12);
}

TEST_F(CrawlerDriveTest, JackingFromLowestToHighestTakes560Seconds) {
    Start(0.1);
    Crawler* ct = Load(Scenario("  JACK_HEIGHT 0.4\n  TARGET_JACK_INDEX 0\n"));
    Step();
    KeyPress(OAPI_KEY_J, {OAPI_KEY_LCONTROL});
    KeyPress(OAPI_KEY_J, {OAPI_KEY_LCONTROL});
    RunFor(555.0);
    EXPECT_LT(ct->GetJackHeight(), 1.8 - 0.001);
    EXPECT_GT(ct->GetJackHeight(), 1.78);
    RunFor(5.0);
    // The body stops within the 1 mm dead band of the table height.
    const double h = ct->GetJackHeight();
    EXPECT_NEAR(h, 1.8, 0.001);
    RunFor(10.0);
    EXPECT_EQ(ct->GetJackHeight(), h);
    EXPECT_NEAR(Line(crawler::kJELBundle, 0), 1.0, 0.001 / 1.8 + 1e-6);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Cockpit()->animations.get(ct->GetJackAnim(k)), h / 1.8, 1e-12);
    VECTOR3 t0, t1, t2;
    ct->GetTouchdownPoints(t0, t1, t2);
    EXPECT_DOUBLE_EQ(t1.y, h + 0.01);
    // Down again to the middle height.
    KeyPress(OAPI_KEY_K, {OAPI_KEY_LCONTROL});
    RunFor(401.0);
    EXPECT_NEAR(ct->GetJackHeight(), 0.9, 0.001);
    // A new crawler rises toward the lowest table height.
    Start(0.1);
    ct = Load(Scenario(""));
    RunFor(10.0);
    EXPECT_NEAR(ct->GetJackHeight(), 0.025, 0.0003);
}

TEST_F(CrawlerDriveTest, WithoutAGroundPositionAFreeCrawlerDoesNothing) {
    const std::string free =
        "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\nCT:Orvex_CT\n"
        "  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.6\n";
    Crawler* ct = Load(free + "END\nEND_VESSELS\n");
    Step(50);
    EXPECT_EQ(ct->GetJackHeight(), 0.0);
    EXPECT_FALSE(ct->IsGroundPositionKnown());
    EXPECT_FALSE(ct->GetFlightStatus() & 1);

    // With a stored ground position it puts itself down there.
    Start();
    ct = Load(free + "  GROUND_POS 0.1000000000 0.2000000000 0.3000000000\nEND\nEND_VESSELS\n");
    Step();
    EXPECT_TRUE(ct->GetFlightStatus() & 1);
    const VECTOR3 pose = SurfacePose();
    EXPECT_NEAR(pose.x, 0.2, 1e-12);
    EXPECT_NEAR(pose.y, 0.1, 1e-12);
    EXPECT_NEAR(pose.z, 0.3, 1e-12);
}

TEST_F(CrawlerDriveTest, TreadsTurnForwardAndBackWithinOneTurn) {
    for (double v : {0.8, -0.8}) {
        Start();
        char lines[64];
        std::snprintf(lines, sizeof lines, "  VELOCITY %f\n", v);
        Crawler* ct = Load(Scenario(lines));
        double last = -1;
        bool moved = false;
        for (int i = 0; i < 50 * 30; ++i) {
            Step();
            const double t = ct->GetTreadPosition();
            ASSERT_GE(t, 0.0);
            ASSERT_LE(t, 1.0);
            if (last >= 0 && t != last) moved = true;
            last = t;
        }
        EXPECT_TRUE(moved);
        EXPECT_DOUBLE_EQ(Cockpit()->animations.get(ct->GetTreadAnim()), ct->GetTreadPosition());
    }
    // At higher time acceleration the treads stand.
    host->setTimeAcceleration(10);
    const double t = CT()->GetTreadPosition();
    Step(5);
    EXPECT_EQ(CT()->GetTreadPosition(), t);
}

// The crawler hands the host a touchdown height or an animation state only when it differs from the
// one it handed over last. Along a drive up a ramp while jacking, beside a pad that is not the one
// climbed, the host must still hold exactly what the crawler's own state gives.
TEST_F(CrawlerDriveTest, HostKeepsTheCrawlersTouchdownAndPosesWhileOnlyChangesArePassedOn) {
    Start(0.01, true);
    Crawler* ct = Load(Scenario("  TGT_VELOCITY 0.89408\n  JACK_HEIGHT 0.4\n  TARGET_JACK_INDEX 1\n", 0, 0, 0,
                                StandIn("FAR", "Orvex_Pad", 3000, 0) + StandIn("PAD", "Orvex_Pad", 0, 480)));
    Drive(crawler::kDriveForward);
    const auto& anims = Cockpit()->animations;
    const double unit = 20.0 * RAD;
    bool climbed = false, jacked = false;
    for (int i = 0; i < 100 * 300; ++i) {
        Step();
        if (i % 50 != 0) continue;
        const double jack = ct->GetJackHeight(), a = ct->GetRampHeight(0), b = ct->GetRampHeight(1);
        climbed = climbed || a > 1.0;
        jacked = jacked || jack > 0.5;
        VECTOR3 t0, t1, t2;
        ct->GetTouchdownPoints(t0, t1, t2);
        ASSERT_EQ(t0.y, jack + a) << "frame " << i;
        ASSERT_EQ(t2.y, jack + a) << "frame " << i;
        // Heading north: trucks 0 and 1 lead up the ramp.
        for (int k = 0; k < 4; ++k) {
            const bool lead = k < 2;
            const double angle = 0.5 + (lead ? ct->GetTruckAngle(0) : ct->GetTruckAngle(1)) / unit;
            const double pose = std::min(lead ? jack : jack + a - b, 1.8) / 1.8;
            ASSERT_EQ(anims.get(ct->GetTruckAngleAnim(k)), angle) << "truck " << k << ", frame " << i;
            ASSERT_EQ(anims.get(ct->GetJackAnim(k)), pose) << "truck " << k << ", frame " << i;
        }
        ASSERT_EQ(anims.get(ct->GetTreadAnim()), ct->GetTreadPosition()) << "frame " << i;
    }
    EXPECT_TRUE(climbed);
    EXPECT_TRUE(jacked);
}

}  // namespace
}  // namespace crawler_test
