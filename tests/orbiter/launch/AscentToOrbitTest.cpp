// The launch scenario flown to orbit by the ascent guidance, every vessel from its module as the host
// loads it, read only through the host's services: the stack lifts off, rolls to its launch azimuth, drops
// the boosters, flies the second stage under the 3-g limit and cuts off the main engines at the target
// velocity of the default mission; the tank separates 18 s after the engines stop and the orbiter backs
// away from it into major mode 104.
#include <gtest/gtest.h>
#include <orvex/host.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/host.h"
#include "runner/vessel_text.h"
#include "testing/test_host.h"

namespace {

constexpr const char* kScenario = "Scenarios/Orvex/LaunchPad.scn";
constexpr const char* kOrbiter = "Atlantis";
constexpr const char* kTank = "Atlantis-ET";
constexpr double kG0 = 9.80665;

// The default mission's targets, and how close a flight has to come.
constexpr double kMECOVelocity_m_s = 7869.6;
constexpr double kMECOAltitude_m = 105000.0, kAltitudeTolerance_m = 5000.0;
constexpr double kMECOFPA_deg = 0.747083, kFPATolerance_deg = 0.5;
constexpr double kInclination_deg = 28.5, kInclinationTolerance_deg = 0.2;
constexpr double kMaxAcceleration_g = 3.05;
constexpr double kTankSeparationDelay_s = 18.0;
//! [s] after T-0 a flight that has not reached major mode 104 is given up.
constexpr double kGiveUp_s = 700.0;

//! The orbiter's state relative to Earth, inertial.
struct OrbitState {
    double t = NAN;  //!< [s] from T-0
    double altitude_m = NAN, speed_m_s = NAN, fpa_deg = NAN, inclination_deg = NAN;
    double apogee_m = NAN, perigee_m = NAN;  //!< above the mean radius
};

std::string Describe(const OrbitState& s) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "T+%.2f s: altitude %.3f km, inertial speed %.3f m/s, flight-path angle %.4f deg, "
                  "inclination %.4f deg, apogee %.2f km, perigee %.2f km",
                  s.t, s.altitude_m / 1000.0, s.speed_m_s, s.fpa_deg, s.inclination_deg, s.apogee_m / 1000.0,
                  s.perigee_m / 1000.0);
    return text;
}

//! Watches a flight frame by frame: the state at the MECO command, the largest thrust acceleration
//! until the engines stop, and when the engines stop, the tank comes free and major mode 104 begins.
class AscentWatch {
  public:
    explicit AscentWatch(orvex::testing::TestHost& t, double launchMJD) : t_(t), launchMJD_(launchMJD) {
        logSeen_ = t_.log().size();
    }

    double T() { return (t_.host().mjd() - launchMJD_) * 86400.0; }

    //! Steps until major mode 104 has begun (or the flight is given up), calling atFrame after each frame.
    template <class F>
    void Fly(F&& atFrame) {
        while (T() < kGiveUp_s && !orbitInsertion_) {
            t_.step();
            Look();
            atFrame();
        }
    }
    void Fly() {
        Fly([] {});
    }

    VESSEL* Orbiter() const { return t_.vessel(kOrbiter); }

    OrbitState State() {
        OrbitState s;
        VESSEL* v = Orbiter();
        if (!v) return s;
        OBJHANDLE earth = v->GetSurfaceRef();
        VECTOR3 r, vel;
        v->GetRelativePos(earth, r);
        v->GetRelativeVel(earth, vel);
        s.t = T();
        s.altitude_m = v->GetAltitude();
        s.speed_m_s = length(vel);
        s.fpa_deg = std::asin(dotp(r, vel) / (length(r) * length(vel))) * DEG;
        ELEMENTS el;
        ORBITPARAM prm;
        if (v->GetElements(earth, el, &prm, 0, FRAME_EQU)) {
            const double radius = oapiGetSize(earth);
            s.inclination_deg = el.i * DEG;
            s.apogee_m = prm.ApD - radius;
            s.perigee_m = prm.PeD - radius;
        }
        return s;
    }

    //! A column of the orbiter's own trace values, as a number; NAN without it.
    double Value(const char* column) {
        orvex::host::HostVessel* hv = t_.host().vesselByName(kOrbiter);
        const std::optional<std::string> text = hv ? orvex::runner::VesselValue(*hv, column) : std::nullopt;
        return text && !text->empty() ? std::strtod(text->c_str(), nullptr) : NAN;
    }

    int mecoCommands = 0;
    OrbitState meco;                   //!< in the frame MECO was commanded
    OrbitState enginesOff;             //!< in the first frame after MECO with all engines at 0
    double maxAcceleration_g = 0.0;    //!< from lift-off until the engines stop
    double maxAccelerationAt_s = NAN;  //!< [s] from T-0
    double tankFree_s = NAN, orbitInsertion_s = NAN;
    bool mecoAtFirstFrame = false;  //!< MECO was commanded in the first frame watched

  private:
    void Look() {
        ++frames_;
        const std::vector<std::string>& lines = t_.log();
        for (; logSeen_ < lines.size(); ++logSeen_) {
            if (lines[logSeen_] != "MECO") continue;
            if (++mecoCommands == 1) meco = State();
            if (frames_ == 1) mecoAtFirstFrame = true;
        }
        VESSEL* v = Orbiter();
        if (!v) return;
        const bool enginesRunning =
            !(Value("ssme1_pct") <= 0.01 && Value("ssme2_pct") <= 0.01 && Value("ssme3_pct") <= 0.01);
        if (T() > 0.0 && std::isnan(enginesOff.t)) {
            // The thrust acceleration the crew feels: every force but gravity, per unit of mass.
            VECTOR3 total, weight;
            v->GetForceVector(total);
            v->GetWeightVector(weight);
            const double g = length(total - weight) / v->GetMass() / kG0;
            if (g > maxAcceleration_g) {
                maxAcceleration_g = g;
                maxAccelerationAt_s = T();
            }
        }
        if (mecoCommands > 0 && std::isnan(enginesOff.t) && !enginesRunning) enginesOff = State();
        if (std::isnan(tankFree_s) && TankFree()) tankFree_s = T();
        if (Value("major_mode") == 104.0 && !orbitInsertion_) {
            orbitInsertion_ = true;
            orbitInsertion_s = T();
        }
    }

    bool TankFree() const {
        VESSEL* tank = t_.vessel(kTank);
        if (!tank) return false;
        for (DWORD i = 0; i < tank->AttachmentCount(true); ++i)
            if (tank->GetAttachmentStatus(tank->GetAttachmentHandle(true, i))) return false;
        return true;
    }

    orvex::testing::TestHost& t_;
    double launchMJD_;
    std::size_t logSeen_ = 0;
    long frames_ = 0;
    bool orbitInsertion_ = false;
};

orvex::testing::TestHostOptions Trapping() {
    orvex::testing::TestHostOptions options;
    options.trapFloatingPoint = true;
    return options;
}

//! The launch time of the shipped scenario: the launch control center's LAUNCH_MJD.
double LaunchMJD(orvex::testing::TestHost& t) {
    const std::string text = t.save();
    const std::string key = "\n  LAUNCH_MJD ";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

//! The checks every flight to orbit has to pass.
void ExpectOrbit(const AscentWatch& w) {
    const std::string states = "MECO: " + Describe(w.meco) + "\nengines off: " + Describe(w.enginesOff);
    SCOPED_TRACE(states);
    std::printf("  %s\n  maximum acceleration %.4f g at T+%.2f s\n", states.c_str(), w.maxAcceleration_g,
                w.maxAccelerationAt_s);
    EXPECT_EQ(w.mecoCommands, 1);
    EXPECT_GE(w.meco.speed_m_s, kMECOVelocity_m_s);
    EXPECT_NEAR(w.meco.altitude_m, kMECOAltitude_m, kAltitudeTolerance_m);
    EXPECT_NEAR(w.meco.fpa_deg, kMECOFPA_deg, kFPATolerance_deg);
    EXPECT_NEAR(w.meco.inclination_deg, kInclination_deg, kInclinationTolerance_deg);
    EXPECT_LE(w.maxAcceleration_g, kMaxAcceleration_g) << "at T+" << w.maxAccelerationAt_s << " s";
    // The tank goes 18 s after the engines stop, then the orbiter backs away and orbit insertion begins.
    ASSERT_FALSE(std::isnan(w.enginesOff.t)) << "the engines never stopped";
    EXPECT_NEAR(w.tankFree_s - w.enginesOff.t, kTankSeparationDelay_s, 0.05);
    EXPECT_GT(w.orbitInsertion_s, w.tankFree_s);
    EXPECT_LT(w.orbitInsertion_s, w.tankFree_s + 10.0);
}

TEST(AscentToOrbit, DefaultMissionCutsOffAtItsTargetsAndEntersOrbitInsertion) {
    orvex::testing::TestHost t(Trapping());
    ASSERT_TRUE(t.host().loadScenarioFile(kScenario)) << t.log().back();
    const double launchMJD = LaunchMJD(t);
    ASSERT_GT(launchMJD, 0.0);
    AscentWatch w(t, launchMJD);
    w.Fly();
    ExpectOrbit(w);
    EXPECT_FALSE(w.mecoAtFirstFrame);
}

TEST(AscentToOrbit, WithTranslationJetsTheOrbiterBacksAwayFromTheTank) {
    // The simple RCS turns the translation command into jet thrust: the 4 ft/s are flown, not timed out.
    orvex::testing::TestHost t(Trapping());
    t.writeFile("Config/Vessels/OrvexVessel.cfg",
                "ClassName = OrvexVessel\nModule = OrvexVessel\n"
                "UseRealRCS = FALSE\n");
    ASSERT_TRUE(t.host().loadScenarioFile(kScenario)) << t.log().back();
    AscentWatch w(t, LaunchMJD(t));
    // [m/s] the rate at which orbiter and tank part, in the frame the tank is free and at major mode 104.
    double partingAtRelease = NAN, partingAtInsertion = NAN;
    auto parting = [&t]() -> double {
        VESSEL* orbiter = t.vessel(kOrbiter);
        VESSEL* tank = t.vessel(kTank);
        if (!orbiter || !tank) return NAN;
        VECTOR3 r, v;
        orbiter->GetRelativePos(tank->GetHandle(), r);
        orbiter->GetRelativeVel(tank->GetHandle(), v);
        return dotp(r, v) / length(r);
    };
    w.Fly([&] {
        if (!std::isnan(w.tankFree_s) && std::isnan(partingAtRelease)) partingAtRelease = parting();
        if (!std::isnan(w.orbitInsertion_s) && std::isnan(partingAtInsertion)) partingAtInsertion = parting();
    });
    ExpectOrbit(w);
    EXPECT_FALSE(t.logContains("(AscentGuidance) No -Z translation thrust"));
    // The translation adds its 4 ft/s (1.2192 m/s) to the rate at which the two part; the two drift
    // apart by about 0.15 m/s more over the 8 s of the manoeuvre without it.
    EXPECT_NEAR(partingAtInsertion - partingAtRelease, 1.2192 + 0.15, 0.15);
}

}  // namespace
