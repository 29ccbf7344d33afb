// The shipped approach: from Mach 2.5 in major mode 305 the landing autopilot flies around the heading
// alignment cone, down the glide slopes and through the flares to touchdown on the selected runway,
// and the rollout ends at wheel stop on it (gear down, drag chute, brakes). The real orbiter and host.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "aero/AeroTables.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "vessel/OrbiterFixture.h"

namespace entry_test {
namespace {

using namespace dps::landing;

constexpr const char* kScenario = "Scenarios/Orvex/Approach.scn";
constexpr double kRunwayHalfWidth_m = 45.72;  // a 300 ft runway
constexpr double kMaxSinkRate_m_s = 3.0;
constexpr double kLongestFlight_s = 900.0;

//! What the flight did, sampled every frame.
struct Flight {
    std::vector<int> phases;  //!< TAEM phases in the order they were first seen
    bool touchedDown = false;
    VECTOR3 touchdown;        //!< [m] runway frame, at the first ground contact
    double sinkRate_m_s = 0;  //!< at the first ground contact
    double touchdownSpeed_m_s = 0;
    int gearAtTouchdown = 0;
    bool braked = false;
    bool latchedWhenBraked = false;
    double brakeSpeed_m_s = 0;  //!< airspeed when the wheel brakes first came on
    //! [m/s^2] deceleration over each second with the brakes on, between 55 and 10 m/s
    double minDeceleration_m_s2 = 1e9, maxDeceleration_m_s2 = 0;
    bool stopped = false;
    VECTOR3 stop;  //!< [m] runway frame, at wheel stop
    double stopTime_s = 0;
    bool nonFinite = false;
    double runwayLength_m = 0;
};

class LandingApproachTest : public orbiter_test::OrbiterFixture {
  protected:
    LandingApproachTest() { trapFloatingPoint = true; }

    dps::AerojetDAP* Autopilot(Atlantis* sts) const {
        return dynamic_cast<dps::AerojetDAP*>(sts->GetGPCSystem()->FindSoftware("AerojetDAP"));
    }

    Flight Fly(Atlantis* sts, dps::AerojetDAP* dap) {
        Flight f;
        // Frames take about 0.02 s each; one second is 50 of them.
        const auto& site = dap->GetLandingSites()[0];
        VECTOR3 e1, e2;
        oapiEquToLocal(sts->GetGravityRef(), site.end1Longitude, site.end1Latitude,
                       oapiGetSize(sts->GetGravityRef()), &e1);
        oapiEquToLocal(sts->GetGravityRef(), site.end2Longitude, site.end2Latitude,
                       oapiGetSize(sts->GetGravityRef()), &e2);
        f.runwayLength_m = length(e2 - e1);
        const int frames = static_cast<int>(kLongestFlight_s / 0.02);
        double previousSink = 0, lastSecondSpeed = 1e9;
        for (int i = 0; i < frames; ++i) {
            test->step();
            const int phase = dap->GetTAEMPhase();
            if (f.phases.empty() || f.phases.back() != phase) f.phases.push_back(phase);
            if (!std::isfinite(dap->GetNzCommand()) || !std::isfinite(dap->GetBankCommand()) ||
                !std::isfinite(dap->GetElevonCommand()))
                f.nonFinite = true;
            VECTOR3 v;
            sts->GetHorizonAirspeedVector(v);
            if (!f.touchedDown && sts->GroundContact()) {
                f.touchedDown = true;
                f.touchdown = dap->GetRunwayRelativePosition();
                f.sinkRate_m_s = -previousSink;
                f.touchdownSpeed_m_s = sts->GetAirspeed();
                f.gearAtTouchdown = sts->GetGearState();
            }
            previousSink = v.y;
            const double speed = sts->GetAirspeed();
            if (!f.braked && sts->GetWheelbrakeLevel(0) > 0.0) {
                f.braked = true;
                f.brakeSpeed_m_s = speed;
                f.latchedWhenBraked = dap->IsRolloutLatched();
            }
            if (f.braked && i % 50 == 0) {
                if (lastSecondSpeed < 55.0 && speed > 10.0) {
                    f.minDeceleration_m_s2 = std::min(f.minDeceleration_m_s2, lastSecondSpeed - speed);
                    f.maxDeceleration_m_s2 = std::max(f.maxDeceleration_m_s2, lastSecondSpeed - speed);
                }
                lastSecondSpeed = speed;
            }
            if (f.touchedDown && (sts->GetFlightStatus() & 1 || length(v) < 0.05)) {
                f.stopped = true;
                f.stop = dap->GetRunwayRelativePosition();
                f.stopTime_s = oapiGetSimTime();
                break;
            }
        }
        return f;
    }
};

// From Mach 2.5 about 180 deg of turn around the cone, the glide slopes and the flares, then the
// rollout on the brakes: what a landing is.
TEST_F(LandingApproachTest, FliesTheApproachToWheelStopOnTheRunway) {
    // The in-process host does not run the module's start-up, which loads the aerodynamic tables.
    Aerodynamics::LoadModuleTables();
    ASSERT_TRUE(host->loadScenarioFile(kScenario)) << Log().back();
    Atlantis* sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    dps::AerojetDAP* dap = Autopilot(sts);
    ASSERT_NE(dap, nullptr);
    const Flight f = Fly(sts, dap);

    EXPECT_FALSE(f.nonFinite);
    // Every phase in its order, none skipped: the cone is acquired before the final.
    EXPECT_EQ(f.phases, (std::vector<int>{ACQ, HDG, PRFNL, OGS, FLARE, FNLFL}));
    ASSERT_TRUE(f.touchedDown) << "no touchdown, last phase " << f.phases.back();
    EXPECT_GE(f.touchdown.x, 0.0) << "short of the threshold";
    EXPECT_LE(f.touchdown.x, f.runwayLength_m / 3.0) << "beyond the first third";
    EXPECT_LE(std::abs(f.touchdown.y), kRunwayHalfWidth_m);
    EXPECT_LT(f.sinkRate_m_s, kMaxSinkRate_m_s);
    EXPECT_EQ(f.gearAtTouchdown, 2) << "gear not down at touchdown";

    ASSERT_TRUE(f.stopped) << "still rolling after " << kLongestFlight_s << " s";
    EXPECT_TRUE(dap->IsRolloutLatched());
    EXPECT_GE(f.stop.x, f.touchdown.x);
    EXPECT_LE(f.stop.x, f.runwayLength_m) << "ran off the far end";
    EXPECT_LE(std::abs(f.stop.y), kRunwayHalfWidth_m) << "ran off the side";
    // Nose-wheel steering holds the centreline the autopilot sees; a place read a frame of Earth's
    // rotation off put the wheel stop some 7 m aside.
    EXPECT_LE(std::abs(f.stop.y), 2.0) << "wheel stop off the centreline";
    EXPECT_GE(sts->GetDragChute().state, Atlantis::CHUTE_INFLATING) << "the chute never opened";
    // The brakes come on after the nose gear is down, below 72 m/s, and hold a steady deceleration.
    ASSERT_TRUE(f.braked);
    EXPECT_TRUE(f.latchedWhenBraked);
    EXPECT_LE(f.brakeSpeed_m_s, dps::AerojetDAP::AUTOBRAKE_SPEED_m_s);
    EXPECT_GE(f.minDeceleration_m_s2, dps::AerojetDAP::AUTOBRAKE_DECELERATION_m_s2 - 0.2);
    EXPECT_LE(f.maxDeceleration_m_s2, dps::AerojetDAP::AUTOBRAKE_DECELERATION_m_s2 + 0.2);
    std::printf(
        "touchdown x %.0f m y %.1f m, sink %.2f m/s, %.1f m/s; brakes from %.1f m/s, "
        "%.2f..%.2f m/s^2; wheel stop x %.0f m y %.1f m at %.0f s, %.0f m after touchdown\n",
        f.touchdown.x, f.touchdown.y, f.sinkRate_m_s, f.touchdownSpeed_m_s, f.brakeSpeed_m_s,
        f.minDeceleration_m_s2, f.maxDeceleration_m_s2, f.stop.x, f.stop.y, f.stopTime_s,
        f.stop.x - f.touchdown.x);
    EXPECT_TRUE(LoggedContaining("Starting PRFNL phase range:"));
}

}  // namespace
}  // namespace entry_test
