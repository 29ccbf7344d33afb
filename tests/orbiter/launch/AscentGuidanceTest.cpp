// Ascent guidance: its laws on their own, and the software stepped on an orbiter with scripted readings
// (air speed, attitude, state vector, engine levels) and the engine-program requests recorded.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "gpcsw/AscentGuidance.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "vessel/OrbiterFixture.h"

namespace {

using dps::AscentGuidance;

constexpr double kFtPerM = AscentGuidance::FEET_PER_METRE;
constexpr double kMu = 3.986004418e14;  //!< the host's Earth
constexpr double kRadius = 6.371e6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- the laws ----

TEST(AscentGuidanceLaws, NoRatesBelowTheProfileStartSpeed) {
    for (double fps : {0.0, 60.0, 126.9}) {
        SCOPED_TRACE(fps);
        // Vertical, facing away from the target: still nothing but holding the body rates.
        const auto r = AscentGuidance::FirstStageRates(fps / kFtPerM, 90.0, 0.0, 3 * PI05, PI05);
        EXPECT_EQ(r.pitch, 0.0);
        EXPECT_EQ(r.yaw, 0.0);
        EXPECT_EQ(r.roll, 0.0);
    }
    EXPECT_NE(AscentGuidance::FirstStageRates(127.0 / kFtPerM, 90.0, 0.0, PI05, PI05).pitch, 0.0);
}

TEST(AscentGuidanceLaws, ProfileInterpolatesAndExtrapolatesBeyondItsLastPoint) {
    // Between 341 ft/s (70.1 deg) and 414 ft/s (70.0 deg).
    EXPECT_NEAR(AscentGuidance::ProfilePitch(400.0 / kFtPerM), 70.1 - 0.1 * 59.0 / 73.0, 1e-9);
    // Beyond 5000 ft/s the slope of the last interval (3950 ft/s 29.8 deg, 5000 ft/s 22.6 deg) goes on.
    EXPECT_NEAR(AscentGuidance::ProfilePitch(6050.0 / kFtPerM), 22.6 - 7.2, 1e-9);
}

TEST(AscentGuidanceLaws, VerticalRisePitchesTowardTheTargetHeadingAndRollsOntoIt) {
    const double v = 400.0 / kFtPerM;
    const double P = (89.0 - AscentGuidance::ProfilePitch(v)) * 0.48;
    EXPECT_NEAR(P, 9.11, 0.01);
    struct Case {
        double heading_deg;  //!< guidance heading, target 90
        double pitch, yaw, roll;
    } const cases[] = {
        {90.0, P, 0.0, 0.0},                                             // on the heading: all pitch
        {90.5, P * std::cos(0.5 * RAD), -P * std::sin(0.5 * RAD), 0.0},  // inside the deadband: no roll
        {180.0, 0.0, -P, 8.0},  // a quarter turn off: the pitch goes out on the yaw axis
        {0.0, 0.0, P, -8.0},
        {270.0, -P, 0.0, 8.0},  // facing away: pitch the other way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading_deg);
        const auto r = AscentGuidance::FirstStageRates(v, 89.0, 0.0, c.heading_deg * RAD, PI05);
        EXPECT_NEAR(r.pitch, c.pitch, 1e-9);
        EXPECT_NEAR(r.yaw, c.yaw, 1e-9);
        EXPECT_EQ(r.roll, c.roll);
    }
    // A pitch error beyond 20.8 deg is held to 10 deg/s (at 1000 ft/s the profile is below 63 deg).
    EXPECT_EQ(AscentGuidance::FirstStageRates(1000.0 / kFtPerM, 89.0, 0.0, PI05, PI05).pitch, 10.0);
}

TEST(AscentGuidanceLaws, LaunchAzimuth) {
    struct Case {
        double inclination_deg, latitude_deg;
        double headingMin_deg, headingMax_deg;
        double inclinationUsed_deg;
    } const cases[] = {
        {28.5, 34.6, 90.0, 90.0, 34.6},  // below the latitude: due east, at the latitude's inclination
        {28.5, 28.0, 80.0, 89.9, 28.5},  // north of east, less so for the Earth's rotation
        {51.6, 28.6, 40.0, 50.0, 51.6},
        {98.0, 34.6, 180.0, 200.0, 98.0},  // above 65 deg: a southerly launch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inclination_deg);
        double inclination = c.inclination_deg;
        const double heading =
            AscentGuidance::LaunchAzimuth(inclination, c.latitude_deg * RAD, 0.747083, 7869.635088);
        EXPECT_GE(heading * DEG, c.headingMin_deg - 1e-9);
        EXPECT_LE(heading * DEG, c.headingMax_deg + 1e-9);
        EXPECT_NEAR(inclination, c.inclinationUsed_deg, 1e-9);
    }
}

TEST(AscentGuidanceLaws, TargetOrbitAgreesWithTheVisVivaEquation) {
    struct Case {
        double altitude_m, velocity_m_s, fpa_deg;
    } const cases[] = {
        {105000, 7869.635088, 0.747083}, {110000, 7800, 0.0}, {120000, 8500, 2.0}, {90000, 7000, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity_m_s);
        const auto o =
            AscentGuidance::ComputeTargetOrbit(kMu, kRadius, c.altitude_m, c.velocity_m_s, c.fpa_deg);
        ASSERT_TRUE(o.has_value());
        // Energy gives the semi-major axis, angular momentum the eccentricity.
        const double r = kRadius + c.altitude_m, v = c.velocity_m_s;
        const double a = 1.0 / (2.0 / r - v * v / kMu);
        const double h = r * v * std::cos(c.fpa_deg * RAD);
        const double e = std::sqrt(1.0 - h * h / (kMu * a));
        EXPECT_NEAR(o->radius_m, r, 1e-6);
        EXPECT_NEAR(o->apoapsis_m, a * (1.0 + e), 1.0);
        EXPECT_NEAR(o->periapsis_m, a * (1.0 - e), 1.0);
        EXPECT_NEAR(o->eccentricity, e, 1e-9);
    }
}

TEST(AscentGuidanceLaws, TargetPointsWithoutABoundOrbitAreRefused) {
    const double r = kRadius + 105000.0;
    const double escape = std::sqrt(2.0 * kMu / r);
    struct Case {
        const char* what;
        double mu, altitude, velocity, fpa;
    } const cases[] = {
        {"escape speed", kMu, 105000, escape, 0.747},
        {"above escape speed", kMu, 105000, escape * 1.2, 0.747},
        {"vertical", kMu, 105000, 7869.6, 90.0},
        {"no speed", kMu, 105000, 0.0, 0.747},
        {"speed not a number", kMu, 105000, kNaN, 0.747},
        {"below the centre", kMu, -2.0 * kRadius, 7869.6, 0.747},
        {"no body", 0.0, 105000, 7869.6, 0.747},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(
            AscentGuidance::ComputeTargetOrbit(c.mu, kRadius, c.altitude, c.velocity, c.fpa).has_value());
    }
}

TEST(AscentGuidanceLaws, TimeToGoAndSteeringStayFiniteWithoutThrust) {
    const auto orbit = AscentGuidance::ComputeTargetOrbit(kMu, kRadius, 105000, 7869.635088, 0.747083);
    ASSERT_TRUE(orbit.has_value());
    AscentGuidance::OrbitState s;
    s.r = kRadius + 100000.0;
    s.v = 6000.0;
    s.vtheta = 6000.0;
    s.h = s.r * s.v;
    s.omega = s.vtheta / s.r;
    s.ve = 4440.0;
    // Burning: a time to go below the burn-out time and a pitch command.
    s.a0 = 20.0;
    s.tau = s.ve / s.a0;
    const double tgo = AscentGuidance::TimeToGo(s, *orbit, kMu);
    EXPECT_GT(tgo, 0.0);
    EXPECT_LT(tgo, s.tau);
    const auto ac = AscentGuidance::SteeringCoefficients(s, tgo, *orbit, 7869.635088, 0.747083, kMu);
    ASSERT_TRUE(ac.has_value());
    EXPECT_TRUE(std::isfinite(ac->first) && std::isfinite(ac->second));
    // A burn-out time under 10 s still gives a time to go inside it.
    s.a0 = 4440.0 / 8.0;
    s.tau = 8.0;
    const double shortTgo = AscentGuidance::TimeToGo(s, *orbit, kMu);
    EXPECT_GT(shortTgo, 0.0);
    EXPECT_LT(shortTgo, s.tau);
    // No thrust: no steering coefficients rather than a division by zero.
    s.a0 = 0.0;
    s.tau = 0.0;
    EXPECT_FALSE(
        AscentGuidance::SteeringCoefficients(s, 100.0, *orbit, 7869.635088, 0.747083, kMu).has_value());
}

TEST(AscentGuidanceLaws, MainEngineMixingRollsWithTheOuterEnginesAndTheCentreYaw) {
    const auto g = AscentGuidance::SSMEGimbals({1.0, 2.0, 1.0});
    // Engine 1 yaws for roll, engines 2 and 3 pitch against each other.
    EXPECT_DOUBLE_EQ(g[0].first, -1.0);
    EXPECT_DOUBLE_EQ(g[0].second, -2.0 - 0.75);
    EXPECT_DOUBLE_EQ(g[1].first, 2.5 - 1.0);
    EXPECT_DOUBLE_EQ(g[2].first, -1.0 - 2.5);
    EXPECT_DOUBLE_EQ(g[1].second, -2.0);
    // Each channel has its limit: pitch and yaw 8, the roll shares 8 and 7.
    const auto big = AscentGuidance::SSMEGimbals({20.0, -20.0, 20.0});
    EXPECT_DOUBLE_EQ(big[0].first, -8.0);
    EXPECT_DOUBLE_EQ(big[0].second, 8.0 - 8.0);
    EXPECT_DOUBLE_EQ(big[1].first, 7.0 - 8.0);
    EXPECT_DOUBLE_EQ(big[2].first, -8.0 - 7.0);
}

// ---- the software on an orbiter ----

//! A mission whose ascent values a test sets.
struct TestMission : mission::Mission {
    TestMission() : Mission("") {}
    double GetTargetInc() const override { return inclination_deg * RAD; }
    double GetMECOAlt() const override { return altitude_m; }
    double GetMECOVel() const override { return velocity_m_s; }
    double GetMECOFPA() const override { return fpa_deg * RAD; }
    double GetMaxSSMEThrust() const override { return maxThrottle_pct; }
    double GetThrottleDown() const override { return throttleDown_ft_s; }
    double GetThrottleUp() const override { return throttleUp_ft_s; }
    bool UseOMSAssist() const override { return omsStart_s < omsEnd_s; }
    double GetOMSAssistStart() const override { return omsStart_s; }
    double GetOMSAssistEnd() const override { return omsEnd_s; }
    bool PerformRollToHeadsUp() const override { return headsUp; }

    double inclination_deg = 28.5, altitude_m = 105000.0, velocity_m_s = 7869.635088, fpa_deg = 0.747083;
    double maxThrottle_pct = 104.5, throttleDown_ft_s = 792.0, throttleUp_ft_s = 1304.0;
    double omsStart_s = 0.0, omsEnd_s = 0.0;
    bool headsUp = false;
};

//! The guidance with the readings the test gives it and the engine program's side recorded.
class ScriptedGuidance : public AscentGuidance {
  public:
    using AscentGuidance::AscentGuidance;

    Sensors sensors;
    const mission::Mission* mission = nullptr;  //!< null: the vessel's
    std::vector<double> throttles;              //!< every throttle request, in order
    int mecoRequests = 0;
    std::vector<int> shutdowns;
    bool mecoFlag = false;
    double pc1_pct = 0.0;  //!< engine 1's chamber pressure
    //! Readings only of the groups a step asks for, the rest left as the step's record has them.
    bool partialReads = false;

    //! What the vessel and host give the guidance now.
    Sensors VesselReadings(unsigned readings = READ_ALL) const {
        Sensors s;
        AscentGuidance::Sense(s, readings);
        return s;
    }

    //! One pre-step at the scripted MET, then the MET moves on by dt.
    void Step(double dt = 0.1) {
        OnPreStep(sensors.met_s, dt, 0.0);
        sensors.met_s += dt;
    }

  protected:
    void Sense(Sensors& s, unsigned readings) const override {
        if (!partialReads) {
            s = sensors;
            return;
        }
        // As the vessel does: only the groups asked for.
        using S = Sensors;
        auto copy = [&](unsigned groups, auto... members) {
            if (readings & groups) ((s.*members = sensors.*members), ...);
        };
        copy(READ_ATTITUDE, &S::met_s, &S::airspeed_m_s, &S::pitch_deg, &S::bank_deg, &S::heading_rad,
             &S::angularVel_deg_s, &S::thrustLevel_pct);
        copy(READ_ORBIT | READ_GUIDANCE, &S::position_m, &S::velocity_m_s);
        copy(READ_ORBIT, &S::ssmeThrust_N);
        copy(READ_ORBIT | READ_SEPARATION, &S::mass_kg);
        copy(READ_GUIDANCE, &S::horizonVelocity_m_s, &S::latitude_rad, &S::ssmeIsp_m_s);
        copy(READ_GUIDANCE | READ_HEADS_UP, &S::thrustPitch_deg, &S::thrustYaw_deg);
        copy(READ_HEADS_UP, &S::horizonAirspeed_m_s);
        copy(READ_SEPARATION, &S::thrustY_N, &S::hasTank);
    }
    const mission::Mission* GetMission() const override {
        return mission ? mission : AscentGuidance::GetMission();
    }
    void RequestThrottle(double level_pct) override { throttles.push_back(level_pct); }
    void RequestMECO() override {
        ++mecoRequests;
        mecoFlag = true;
    }
    void RequestShutdown(int engine) override { shutdowns.push_back(engine); }
    bool MECOCommanded() const override { return mecoFlag; }
    double ChamberPressure(int) const override { return pc1_pct; }
};

class AscentGuidanceTest : public orbiter_test::OrbiterFixture {
  protected:
    void SetUp() override {
        OrbiterFixture::SetUp();
        sts = Load();
        ASSERT_NE(sts, nullptr);
        // The container's own guidance stays inactive (no major mode is entered); this one is stepped
        // by hand on the same vessel and bundles.
        g = std::make_unique<ScriptedGuidance>(sts->GetGPCSystem());
        g->mission = &mission;
        g->Realize();
        AscentGuidance::Sensors& s = g->sensors;
        s.latitude_rad = 28.6 * RAD;
        s.thrustLevel_pct = 100.0;
        s.ssmeIsp_m_s = 4440.0;
        s.mass_kg = 700000.0;
        s.ssmeThrust_N = 2.0 * 9.80665 * s.mass_kg;
        s.hasTank = true;
    }

    //! Second stage at 100 km, horizontal, at a speed, with the main-engine acceleration in g.
    void SecondStage(double speed_m_s, double acceleration_g) {
        AscentGuidance::Sensors& s = g->sensors;
        s.position_m = _V(kRadius + 100000.0, 0.0, 0.0);
        s.velocity_m_s = _V(0.0, 0.0, speed_m_s);
        s.horizonVelocity_m_s = _V(speed_m_s, 0.0, 0.0);
        s.ssmeThrust_N = acceleration_g * 9.80665 * s.mass_kg;
    }
    void Enter(unsigned int mode) { EXPECT_TRUE(g->OnMajorModeChange(mode)); }
    //! Bundles by their line counts: "SSME" 8, "LOMS" and "ROMS" 5, the others 16.
    static unsigned short Lines(const std::string& bundle) {
        return bundle == "SSME" ? 8 : bundle == "LOMS" || bundle == "ROMS" ? 5 : 16;
    }
    void SetVoltage(const char* bundle, unsigned short line, float v) {
        sts->GetBundleManager()->CreateBundle(bundle, Lines(bundle))->SetVoltage(line, v);
    }
    float Voltage(const char* bundle, unsigned short line) {
        return sts->GetBundleManager()->CreateBundle(bundle, Lines(bundle))->GetVoltage(line);
    }

    TestMission mission;
    Atlantis* sts = nullptr;
    std::unique_ptr<ScriptedGuidance> g;
};

TEST_F(AscentGuidanceTest, ActiveInFirstAndSecondStageOnly) {
    for (unsigned int mode : {101u, 104u, 201u, 601u}) EXPECT_FALSE(g->OnMajorModeChange(mode)) << mode;
    EXPECT_TRUE(g->OnMajorModeChange(102));
    EXPECT_TRUE(g->OnMajorModeChange(103));
    ASSERT_NE(sts->GetGPCSystem()->FindSoftware("AscentGuidance"), nullptr);
}

TEST_F(AscentGuidanceTest, ReadsBankPositiveWithThePortWingDownAndTheNoseHeading) {
    // Free flight 100 km up; the attitude is set from axes in the local horizon frame (x east, y up,
    // z north), turned into the global frame through the host's own horizon rotation.
    VESSELSTATUS2 st;
    st.rbody = sts->GetSurfaceRef();
    st.rpos = _V(kRadius + 100000.0, 0.0, 0.0);
    sts->DefSetStateEx(&st);
    sts->SetRotationMatrix(_M(1, 0, 0, 0, 1, 0, 0, 0, 1));
    VECTOR3 c[3];  // the global axes in the horizon frame: the columns of its transpose
    sts->HorizonRot(_V(1, 0, 0), c[0]);
    sts->HorizonRot(_V(0, 1, 0), c[1]);
    sts->HorizonRot(_V(0, 0, 1), c[2]);
    const MATRIX3 globalToHorizon =
        _M(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y, c[0].z, c[1].z, c[2].z);
    auto attitude = [&](const VECTOR3& x, const VECTOR3& y, const VECTOR3& z) {
        sts->SetRotationMatrix(mul(transp(globalToHorizon), _M(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z)));
        return g->VesselReadings();
    };
    // Nose east and level, rolled 30 deg with the port wing down: starboard points south and up.
    const double b = 30.0 * RAD;
    const AscentGuidance::Sensors level =
        attitude(_V(0, std::sin(b), -std::cos(b)), _V(0, std::cos(b), std::sin(b)), _V(1, 0, 0));
    EXPECT_NEAR(level.bank_deg, 30.0, 1e-6);
    EXPECT_NEAR(level.pitch_deg, 0.0, 1e-6);
    EXPECT_NEAR(level.heading_rad, PI05, 1e-9);
    // Nose up, top facing east: a pitch-up takes the nose east, so that is where the stack faces.
    const AscentGuidance::Sensors vertical = attitude(_V(0, 0, 1), _V(1, 0, 0), _V(0, 1, 0));
    EXPECT_NEAR(vertical.pitch_deg, 90.0, 1e-6);
    EXPECT_NEAR(vertical.heading_rad, PI05, 1e-9);
}

TEST_F(AscentGuidanceTest, InclinationBelowTheLaunchLatitudeGivesADueEastLaunch) {
    g->sensors.latitude_rad = 34.6 * RAD;
    Enter(102);
    EXPECT_DOUBLE_EQ(g->GetTargetHeading(), PI05);
    EXPECT_NEAR(g->GetTargets().inclination_deg, 34.6, 1e-9);
}

TEST_F(AscentGuidanceTest, ThrottlePointsEachOnceAndOnePerStep) {
    mission.throttleDown_ft_s = 790.0;
    mission.throttleUp_ft_s = 1150.0;
    Enter(102);
    for (double fps : {30.0, 61.0, 61.0, 300.0, 791.0, 800.0, 1000.0, 1151.0, 1200.0, 5000.0}) {
        g->sensors.airspeed_m_s = fps / kFtPerM;
        g->Step();
    }
    EXPECT_EQ(g->throttles, (std::vector<double>{104.5, 72.0, 104.5}));
    // A fresh ascent that jumps past all three in one step still takes them one step at a time.
    auto fast = std::make_unique<ScriptedGuidance>(sts->GetGPCSystem());
    fast->mission = &mission;
    fast->Realize();
    fast->sensors = g->sensors;
    fast->sensors.airspeed_m_s = 0.0;  // at lift-off
    ASSERT_TRUE(fast->OnMajorModeChange(102));
    fast->sensors.airspeed_m_s = 2000.0 / kFtPerM;
    for (int i = 0; i < 3; ++i) {
        fast->Step();
        EXPECT_EQ(fast->throttles.size(), static_cast<std::size_t>(i + 1));
    }
    EXPECT_EQ(fast->throttles, (std::vector<double>{104.5, 72.0, 104.5}));
}

TEST_F(AscentGuidanceTest, LoadedInFirstStageItFliesOnlyTheThrottlePointsStillAhead) {
    // Saved a minute after lift-off, in the bucket: the first two points are behind the stack.
    g->sensors.airspeed_m_s = 1000.0 / kFtPerM;
    g->sensors.thrustLevel_pct = 80.0;  // still on the way down to 72 %
    Enter(102);
    g->Step();
    g->Step();
    EXPECT_EQ(g->GetCommandedThrottle(), 72.0);  // as the last point passed commanded it
    for (double fps : {1100.0, 1300.0, 1310.0, 1400.0}) {
        g->sensors.airspeed_m_s = fps / kFtPerM;
        g->Step();
    }
    EXPECT_EQ(g->throttles, (std::vector<double>{104.5}));
}

TEST_F(AscentGuidanceTest, CrewTakesOverByMovingTheControllerToTheEngineLevel) {
    Enter(102);
    EXPECT_TRUE(g->IsAutomaticThrottle());
    g->sensors.airspeed_m_s = 500.0 / kFtPerM;  // past the first throttle point, before the bucket
    g->sensors.thrustLevel_pct = 72.0;
    g->Step();  // the controller at its stop: 67 %, 5 % from the engines
    g->Step();
    EXPECT_TRUE(g->IsAutomaticThrottle());
    const std::size_t automatic = g->throttles.size();
    // Moved to 72 % (0.1333 of the travel to 104.5 %): the throttle is the crew's.
    SetVoltage("HC_INPUT", 6, static_cast<float>(5.0 / 37.5));
    g->Step();
    EXPECT_FALSE(g->IsAutomaticThrottle());
    EXPECT_GT(Voltage("SPDBKTHROT_CONTROLS", 2), 4.7f);
    // From then on the controller's command goes out every step, and no throttle point is flown.
    g->sensors.airspeed_m_s = 900.0 / kFtPerM;
    for (int i = 0; i < 3; ++i) g->Step();
    ASSERT_EQ(g->throttles.size(), automatic + 3);
    for (std::size_t i = automatic; i < g->throttles.size(); ++i) EXPECT_NEAR(g->throttles[i], 72.0, 1e-4);
}

// The host's debug line shows the controller command each step: written again when the command
// moves, and when another part wrote its own line in between.
TEST_F(AscentGuidanceTest, DebugLineShowsTheControllerCommandAfterAnotherPartWroteItsOwn) {
    Enter(102);
    g->Step();  // the controller at its stop
    EXPECT_STREQ(oapiDebugString(), "SBTCCommand: 67.000000");
    std::snprintf(oapiDebugString(), 64, "other");
    g->Step();
    EXPECT_STREQ(oapiDebugString(), "SBTCCommand: 67.000000");
    SetVoltage("HC_INPUT", 6, 1.0f);  // moved to the maximum
    g->Step();
    EXPECT_STREQ(oapiDebugString(), "SBTCCommand: 104.500000");
    oapiDebugString()[0] = '\0';
    g->Step();
    EXPECT_STREQ(oapiDebugString(), "SBTCCommand: 104.500000");
}

TEST_F(AscentGuidanceTest, ControllerLeftAtTheEngineLevelBeforeLiftOffTakesNothingOver) {
    // Nothing came before the first reading, so it is no movement of the controller.
    SetVoltage("HC_INPUT", 6, 1.0f);  // 104.5 %
    g->sensors.thrustLevel_pct = 104.5;
    Enter(102);
    g->Step();
    g->Step();
    EXPECT_TRUE(g->IsAutomaticThrottle());
}

TEST_F(AscentGuidanceTest, ThreeGLimitStepsDownOnePercentOnceTheEnginesFollow) {
    Enter(102);
    g->sensors.airspeed_m_s = 100.0;  // the first throttle point: 104.5 %
    g->Step();
    Enter(103);
    g->throttles.clear();
    SecondStage(5000.0, 3.05);
    g->pc1_pct = 104.5;  // the engines at the level of first stage
    // The engines answer one step late; the acceleration follows the level.
    std::vector<double> sent;
    for (int i = 0; i < 20; ++i) {
        const std::size_t before = g->throttles.size();
        g->Step();
        if (g->throttles.size() > before) sent.push_back(g->throttles.back());
        if (i % 2 == 1) g->pc1_pct = g->GetCommandedThrottle();  // every other step they catch up
        g->sensors.ssmeThrust_N = 3.05 * 9.80665 * g->sensors.mass_kg * g->pc1_pct / 104.5;
    }
    EXPECT_TRUE(g->IsThreeGLimiting());
    // 3.05 g at 104.5 % comes to 2.99 g only below 102.4 %: three steps of 1 %.
    EXPECT_EQ(sent, (std::vector<double>{103.5, 102.5, 101.5}));
    // Held at 3.05 g it goes down to 67 % and no further.
    for (int i = 0; i < 200; ++i) {
        g->sensors.ssmeThrust_N = 3.05 * 9.80665 * g->sensors.mass_kg;
        g->pc1_pct = g->GetCommandedThrottle();
        g->Step();
    }
    EXPECT_EQ(g->GetCommandedThrottle(), 67.0);
    EXPECT_GE(*std::min_element(g->throttles.begin(), g->throttles.end()), 67.0);
}

TEST_F(AscentGuidanceTest, MECOOnceAtTheTargetVelocity) {
    Enter(102);
    Enter(103);
    SecondStage(7869.0, 2.9);
    for (int i = 0; i < 5; ++i) g->Step();
    EXPECT_EQ(g->mecoRequests, 0);
    SecondStage(7869.635088, 2.9);
    g->Step();
    EXPECT_EQ(g->mecoRequests, 1);
    EXPECT_TRUE(Logged("MECO"));
    for (int i = 0; i < 5; ++i) g->Step();
    EXPECT_EQ(g->mecoRequests, 1);
}

TEST_F(AscentGuidanceTest, TankSeparatesEighteenSecondsAfterTheEnginesStopThenTheOrbiterBacksAway) {
    Enter(102);
    Enter(103);
    SecondStage(7900.0, 0.0);
    g->sensors.met_s = 500.0;
    g->sensors.thrustLevel_pct = 0.0;
    g->Step();  // the first step of a mode reads no engine state
    EXPECT_FALSE(g->EnginesOff());
    g->Step();
    ASSERT_TRUE(g->EnginesOff());
    const double off = g->GetEnginesOffTime();
    EXPECT_NEAR(off, 500.1, 1e-9);
    while (g->sensors.met_s < off + 17.95) g->Step();
    EXPECT_FALSE(g->TankSeparated());
    while (g->sensors.met_s < off + 18.05) g->Step();
    EXPECT_TRUE(g->TankSeparated());
    // Tank gone: -Z translation at 0.1 m/s^2 gains the 1.2192 m/s in 122 steps of 0.1 s.
    g->sensors.hasTank = false;
    g->sensors.thrustY_N = 0.1 * g->sensors.mass_kg;
    dps::SimpleGPCSystem* gpc = sts->GetGPCSystem();
    int steps = 0;
    while (gpc->GetPendingMajorMode() != 104u && steps < 200) {
        g->Step();
        ++steps;
        if (gpc->GetPendingMajorMode() != 104u) {
            EXPECT_FLOAT_EQ(Voltage("THRUSTER_CMD", 5), -1.0f) << steps;
        }
    }
    // The step after the one that gained the last of it ends the manoeuvre.
    EXPECT_EQ(steps, 123);
    EXPECT_EQ(Voltage("THRUSTER_CMD", 5), 0.0f);
    EXPECT_FALSE(g->TankSeparated());
}

TEST_F(AscentGuidanceTest, SeparationWithoutTranslationThrustEndsAfterFiveSeconds) {
    Enter(102);
    Enter(103);
    SecondStage(7900.0, 0.0);
    g->sensors.thrustLevel_pct = 0.0;
    g->sensors.hasTank = false;  // gone already
    g->Step();
    g->Step();
    ASSERT_TRUE(g->EnginesOff());
    g->sensors.thrustY_N = 0.0;  // jets that take no translation command
    int steps = 0;
    while (sts->GetGPCSystem()->GetPendingMajorMode() != 104u && steps < 100) {
        g->Step();
        ++steps;
    }
    EXPECT_NEAR(steps * 0.1, 5.0, 0.25);
    EXPECT_TRUE(LoggedContaining("(AscentGuidance) No -Z translation thrust for 5 s"));
}

TEST_F(AscentGuidanceTest, EngineShutdownPushButtonsShutEachEngineDownOnce) {
    Enter(102);
    SetVoltage("SSME", 1, 5.0f);
    for (int i = 0; i < 3; ++i) g->Step();
    SetVoltage("SSME", 2, 5.0f);
    g->Step();
    EXPECT_EQ(g->shutdowns, (std::vector<int>{2, 3}));
}

TEST_F(AscentGuidanceTest, OMSAssistFiresBothEnginesInItsWindowOfSecondStage) {
    mission.omsStart_s = 130.0;
    mission.omsEnd_s = 200.0;
    Enter(102);
    Enter(103);
    SecondStage(3000.0, 1.5);
    for (double met : {125.0, 150.0, 210.0}) {
        g->sensors.met_s = met;
        g->Step();
        const bool on = met > 130.0 && met < 200.0;
        EXPECT_EQ(Voltage("LOMS", 2) > 4.7f, on) << met;
        EXPECT_EQ(Voltage("ROMS", 2) > 4.7f, on) << met;
    }
}

TEST_F(AscentGuidanceTest, EachStepReadsEveryReadingItsLawsUse) {
    // The same flight twice: read in full every step, and read only in the groups each step asks for.
    // Any reading a law uses without asking leaves the second flight on other rates or throttles.
    struct Case {
        const char* what;
        double speed_m_s, bank_deg, thrustLevel_pct;
        bool headsUp, tankGone;
    } const cases[] = {
        {"heads-down steering", 5000.0, 178.0, 100.0, false, false},
        {"heads-up steering with a wide bank", 5000.0, 30.0, 100.0, true, false},
        {"heads-up steering with a middle bank", 5000.0, 10.0, 100.0, true, false},
        {"heads-up with the bank almost level", 5000.0, 1.0, 100.0, true, false},
        {"separation", 7900.0, 178.0, 0.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMission m;
        m.inclination_deg = 51.6;
        m.headsUp = c.headsUp;
        std::unique_ptr<ScriptedGuidance> flights[2];
        for (int partial = 0; partial < 2; ++partial) {
            auto& f = flights[partial];
            f = std::make_unique<ScriptedGuidance>(sts->GetGPCSystem());
            f->mission = &m;
            f->Realize();
            f->partialReads = partial == 1;
            AscentGuidance::Sensors& s = f->sensors;
            s = g->sensors;
            s.position_m = _V(kRadius + 100000.0, 0.0, 0.0);
            s.velocity_m_s = _V(0.0, 300.0, c.speed_m_s);
            s.horizonVelocity_m_s = _V(c.speed_m_s, 0.0, 300.0);
            s.horizonAirspeed_m_s = _V(c.speed_m_s - 400.0, 5.0, 250.0);
            s.ssmeThrust_N = 2.5 * 9.80665 * s.mass_kg;
            s.thrustPitch_deg = 12.0;
            s.thrustYaw_deg = -1.5;
            s.pitch_deg = 20.0;
            s.heading_rad = 1.2;
            s.bank_deg = c.bank_deg;
            s.angularVel_deg_s = _V(0.3, -0.2, 0.1);
            s.thrustLevel_pct = c.thrustLevel_pct;
            s.thrustY_N = 0.1 * s.mass_kg;
            s.met_s = 300.0;
            if (c.headsUp) s.velocity_m_s.z = AscentGuidance::HEADS_UP_SPEED_m_s + 10.0;
            EXPECT_TRUE(f->OnMajorModeChange(102));
            EXPECT_TRUE(f->OnMajorModeChange(103));
        }
        for (int step = 0; step < 400; ++step) {
            for (auto& f : flights) {
                f->sensors.mass_kg -= 50.0;
                f->sensors.bank_deg += 0.001;
                if (c.tankGone && step == 300) f->sensors.hasTank = false;
                f->Step();
            }
            const ScriptedGuidance& full = *flights[0];
            const ScriptedGuidance& part = *flights[1];
            ASSERT_EQ(full.GetRateTargets().pitch, part.GetRateTargets().pitch) << step;
            ASSERT_EQ(full.GetRateTargets().yaw, part.GetRateTargets().yaw) << step;
            ASSERT_EQ(full.GetRateTargets().roll, part.GetRateTargets().roll) << step;
            ASSERT_EQ(full.GetTimeToGo(), part.GetTimeToGo()) << step;
            ASSERT_EQ(full.GetTargetPitch(), part.GetTargetPitch()) << step;
            ASSERT_EQ(full.GetTargetHeading(), part.GetTargetHeading()) << step;
            ASSERT_EQ(full.throttles, part.throttles) << step;
            ASSERT_EQ(full.GetRemainingSeparationVelocity(), part.GetRemainingSeparationVelocity()) << step;
            ASSERT_EQ(full.TankSeparated(), part.TankSeparated()) << step;
        }
        // The cases reach what they name.
        if (c.tankGone) {
            EXPECT_LT(flights[0]->GetRemainingSeparationVelocity(), AscentGuidance::SEPARATION_DV_m_s);
        } else {
            EXPECT_NE(flights[0]->GetRateTargets().pitch, 0.0);
        }
    }
}

// ---- a scenario loaded in second stage ----

TEST_F(AscentGuidanceTest, LoadedInSecondStageItHasItsTargetsAndDoesNotCutOffAtOnce) {
    Enter(103);  // no first stage before
    ASSERT_TRUE(g->TargetsSet());
    EXPECT_DOUBLE_EQ(g->GetTargets().mecoVelocity_m_s, 7869.635088);
    EXPECT_GT(g->GetMu(), 3.9e14);
    SecondStage(6500.0, 2.5);
    for (int i = 0; i < 30; ++i) g->Step();
    EXPECT_EQ(g->mecoRequests, 0);
    EXPECT_FALSE(g->EnginesOff());
    EXPECT_GT(g->GetTimeToGo(), 0.0);
    EXPECT_TRUE(std::isfinite(g->GetTargetPitch()));
}

TEST_F(AscentGuidanceTest, FirstStepAfterALoadInSecondStageIsNoEngineCutOff) {
    // The host's thrusters carry the loaded levels only after the engines' first post-step.
    Enter(103);
    SecondStage(6500.0, 0.0);
    g->sensors.thrustLevel_pct = 0.0;
    g->Step();
    SecondStage(6500.0, 2.5);
    g->sensors.thrustLevel_pct = 80.0;
    g->Step();
    EXPECT_FALSE(g->EnginesOff());
}

TEST_F(AscentGuidanceTest, LoadedWhileThreeGLimitingItGoesOnFromTheEngineLevel) {
    Enter(103);
    SecondStage(6500.0, 2.995);
    g->sensors.thrustLevel_pct = 80.0;
    g->pc1_pct = 80.0;
    g->Step();
    g->Step();
    EXPECT_EQ(g->GetCommandedThrottle(), 79.0);
    EXPECT_EQ(g->throttles, (std::vector<double>{79.0}));
}

TEST_F(AscentGuidanceTest, LoadedInSecondStageBelowTheLimitItCommandsTheMaximumThrottle) {
    Enter(103);
    SecondStage(4000.0, 2.0);
    g->sensors.thrustLevel_pct = 104.5;
    g->Step();
    g->Step();
    EXPECT_EQ(g->GetCommandedThrottle(), 104.5);
    EXPECT_FALSE(g->IsThreeGLimiting());
    EXPECT_TRUE(g->throttles.empty());
}

TEST_F(AscentGuidanceTest, ScenarioSavedAfterMECOGetsNoSecondMECO) {
    Enter(103);
    SecondStage(7900.0, 0.0);
    g->sensors.thrustLevel_pct = 0.0;
    for (int i = 0; i < 5; ++i) g->Step();
    EXPECT_EQ(g->mecoRequests, 0);
    EXPECT_FALSE(Logged("MECO"));
    EXPECT_TRUE(g->EnginesOff());
}

// ---- mission values that give no target orbit ----

TEST_F(AscentGuidanceTest, MissionWithoutABoundTargetOrbitFliesTheDefaultTargets) {
    const double escape = std::sqrt(2.0 * kMu / (kRadius + 105000.0));
    struct Case {
        const char* what;
        void (*edit)(TestMission&, double escape);
    } const cases[] = {
        {"MECO at escape speed", [](TestMission& m, double e) { m.velocity_m_s = e; }},
        {"MECO above escape speed", [](TestMission& m, double e) { m.velocity_m_s = 1.5 * e; }},
        {"vertical flight-path angle", [](TestMission& m, double) { m.fpa_deg = 90.0; }},
        {"no MECO speed", [](TestMission& m, double) { m.velocity_m_s = 0.0; }},
        {"MECO speed not a number", [](TestMission& m, double) { m.velocity_m_s = kNaN; }},
        {"inclination not a number", [](TestMission& m, double) { m.inclination_deg = kNaN; }},
        {"maximum thrust above rated", [](TestMission& m, double) { m.maxThrottle_pct = 150.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMission bad;
        c.edit(bad, escape);
        auto guidance = std::make_unique<ScriptedGuidance>(sts->GetGPCSystem());
        guidance->mission = &bad;
        guidance->Realize();
        guidance->sensors = g->sensors;
        const std::size_t logged = Log().size();
        ASSERT_TRUE(guidance->OnMajorModeChange(102));
        ASSERT_TRUE(guidance->TargetsSet());
        const AscentGuidance::Targets& t = guidance->GetTargets();
        EXPECT_DOUBLE_EQ(t.mecoVelocity_m_s, 7869.635088);
        EXPECT_DOUBLE_EQ(t.mecoAltitude_m, 105000.0);
        EXPECT_DOUBLE_EQ(t.maxThrottle_pct, 104.5);
        EXPECT_TRUE(std::isfinite(guidance->GetTargetOrbit().eccentricity));
        EXPECT_TRUE(std::isfinite(guidance->GetTargetHeading()));
        const std::vector<std::string> lines(Log().begin() + static_cast<long>(logged), Log().end());
        auto count = [&lines](const std::string& part) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&part](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_EQ(count("its ascent targets are refused"), 1);
        EXPECT_EQ(count("(AscentGuidance) Flying the default mission's ascent targets."), 1);
    }
}

}  // namespace
