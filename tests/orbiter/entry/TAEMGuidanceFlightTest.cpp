// The terminal-area and landing guidance closed around a point-mass glider over a flat runway frame:
// the vehicle banks as commanded and pulls the commanded load factor (each with a short lag), its drag
// is induced drag plus a zero-lift drag with the speedbrake partly open. From the shipped approach's start
// the guidance must acquire the cone, fly it, come down the glide slopes and flare onto the runway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpcsw/LandingGuidance.h"
#include "orbit/FloatingPointTraps.h"

namespace entry_test {
namespace {

using namespace dps::landing;

constexpr double kG = 9.81;
constexpr double kAlpha_deg = 8.0;  // held angle of attack: pitch = flight path + alpha
constexpr double kLagTime_s = 1.0;  // bank and load factor follow their commands this fast
constexpr double kMaxBankRate_deg_s = 5.0;
constexpr double kRunwayLength_m = 4598.0;
constexpr double kRunwayHalfWidth_m = 45.72;

constexpr double kMass_kg = 99000.0;
constexpr double kWingArea_m2 = 249.9091776;
constexpr double kZeroLiftDrag = 0.07;  // with the speedbrake partly open: L/D about 3 on the final

double SpeedOfSound(double h) {
    return h > 11000 ? 295.1 : 340.3 - 0.00411 * h;
}
double Density(double h) {
    return 1.225 * std::exp(-h / 8500.0);
}
//! Lift over induced drag.
double LiftToDrag(double mach) {
    return mach > 1.2 ? 3.0 : 6.0;
}

struct Glider {
    double x, y, h;        // [m] runway frame, h up
    double V, gamma, psi;  // [m/s], [rad] flight path, [rad] heading from x toward y
    double bank_deg = 0, nz = 1;
};

struct Landing {
    std::vector<int> phases;
    bool touchedDown = false;
    double x = 0, y = 0, sink = 0, speed = 0;
    bool finite = true;
};

Landing Fly(Glider s, double side) {
    GuidanceState g;
    Landing out;
    double fade = BANK_FADE_INITIAL_s;
    const double dt = 0.02;
    bool first = true;
    for (int i = 0; i < 60000 && !out.touchedDown; ++i) {
        GuidanceInputs in;
        in.p = _V(s.x, s.y, -s.h);
        in.v = {s.V * std::cos(s.gamma) * std::cos(s.psi), s.V * std::cos(s.gamma) * std::sin(s.psi),
                -s.V * std::sin(s.gamma)};
        in.mach = s.V / SpeedOfSound(s.h);
        in.altitude_m = s.h;
        in.aoa_rad = kAlpha_deg * RAD;
        in.pitch_rad = s.gamma + in.aoa_rad;
        in.airspeed_m_s = s.V;
        in.verticalSpeed_m_s = s.V * std::sin(s.gamma);
        in.dt = dt;
        in.firstStep = first;
        first = false;
        double psi = 0;
        if (g.phase == ACQ || g.phase == HDG) {
            TAEMGuidanceStep(g, in, side, psi);
        } else if (g.phase <= FLARE) {
            ApproachLandingGuidanceStep(g, in);
            g.bankCommand = ApproachBankCommand(s.y, in.v.across, g.bankCommand, dt, fade);
        }
        if (out.phases.empty() || out.phases.back() != g.phase) out.phases.push_back(g.phase);
        out.finite = out.finite && std::isfinite(g.bankCommand) && std::isfinite(g.nzCommand);

        // The autopilot's loops: bank toward the command at a limited rate, load factor toward
        // cos(pitch)/cos(bank) + the increment.
        const double bankStep =
            std::clamp((g.bankCommand - s.bank_deg) / kLagTime_s, -kMaxBankRate_deg_s, kMaxBankRate_deg_s) *
            dt;
        s.bank_deg += bankStep;
        const double phi = s.bank_deg * RAD;
        const double nzTarget = std::cos(in.pitch_rad) / std::cos(phi) + g.nzCommand;
        s.nz += (nzTarget - s.nz) * dt / kLagTime_s;

        const double q = 0.5 * Density(s.h) * s.V * s.V;
        const double drag = s.nz / LiftToDrag(in.mach) + q * kWingArea_m2 * kZeroLiftDrag / (kMass_kg * kG);
        s.V += (-kG * drag - kG * std::sin(s.gamma)) * dt;
        s.gamma += kG * (s.nz * std::cos(phi) - std::cos(s.gamma)) / s.V * dt;
        s.psi += kG * s.nz * std::sin(phi) / (s.V * std::cos(s.gamma)) * dt;
        s.x += s.V * std::cos(s.gamma) * std::cos(s.psi) * dt;
        s.y += s.V * std::cos(s.gamma) * std::sin(s.psi) * dt;
        s.h += s.V * std::sin(s.gamma) * dt;
        if (s.h <= 0) {
            out.touchedDown = true;
            out.x = s.x;
            out.y = s.y;
            out.sink = -s.V * std::sin(s.gamma);
            out.speed = s.V;
        }
    }
    return out;
}

using TAEMGuidanceFlightTest = orbit_test::FloatingPointTrapTest;

TEST_F(TAEMGuidanceFlightTest, FromMach2Point5AroundTheConeOntoTheRunway) {
    // The shipped approach's start: 75 km before the threshold, 15 km left, converging at 20 degrees.
    struct Start {
        double x, y, h, V, gamma_deg, psi_deg, side;
    } const starts[] = {
        {-75000, -15000, 22500, 738, -6, 20, -1},  // the cone on the vehicle's side
        {-75000, 15000, 22500, 738, -6, -20, +1},  // the mirror image
    };
    for (const Start& st : starts) {
        SCOPED_TRACE(st.y);
        const Landing l = Fly({st.x, st.y, st.h, st.V, st.gamma_deg * RAD, st.psi_deg * RAD}, st.side);
        EXPECT_TRUE(l.finite);
        EXPECT_EQ(l.phases, (std::vector<int>{ACQ, HDG, PRFNL, OGS, FLARE, FNLFL}));
        ASSERT_TRUE(l.touchedDown);
        EXPECT_GE(l.x, 0.0);
        EXPECT_LE(l.x, kRunwayLength_m / 3);
        EXPECT_LE(std::abs(l.y), kRunwayHalfWidth_m);
        // The flare lays the path onto a 1.5 deg glide (3 m/s of sink at 115 m/s); in the final flare the
        // guidance is frozen and this glider, with no pilot, holds its last load factor to the ground.
        EXPECT_LT(l.sink, 4.5);
        EXPECT_GT(l.speed, 80.0);
        EXPECT_LT(l.speed, 150.0);
    }
}

}  // namespace
}  // namespace entry_test
