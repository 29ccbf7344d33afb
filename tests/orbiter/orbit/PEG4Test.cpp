// Burn targeting by aim point and flight-path condition: the impulsive conic against two-body flight,
// the frame schedule of the finite-burn iteration, its degenerate inputs, and a deorbit target
// confirmed by an independent integration of the burn and the coast.
#include <gtest/gtest.h>
#include <math/VectorMath.h>

#include <cmath>

#include "FloatingPointTraps.h"
#include "ReferenceCoast.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/PEG4Targeting.h"

namespace orbit_test {
namespace {

constexpr double kMu = 3.986004418e14;  // [m^3/s^2]
constexpr double kEarthMass = kMu / GGRAV;
constexpr double kRe = 6371000.0;  // [m]
constexpr double kJ2 = 1.0826e-3;
constexpr double kFt = 0.3048;   // [m]
constexpr double kNmi = 1852.0;  // [m]
const ReferenceGravity kEarth{kMu, kRe, kJ2};

using PEG4Conic = FloatingPointTrapTest;
using PEG4Iteration = FloatingPointTrapTest;

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

//! Circular orbit state in the owner's frame (y along the axis), an angle u past the ascending node.
void CircularState(double radius, double inc, double u, VECTOR3& r, VECTOR3& v) {
    const double speed = std::sqrt(kMu / radius);
    r = _V(radius * std::cos(u), radius * std::sin(u) * std::sin(inc), radius * std::sin(u) * std::cos(inc));
    v = _V(-std::sin(u), std::cos(u) * std::sin(inc), std::cos(u) * std::cos(inc)) * speed;
}

//! Target point at angle θ downrange of r in the plane of (r, v), at that radius.
VECTOR3 Downrange(const VECTOR3& r, const VECTOR3& v, double theta, double radius) {
    const VECTOR3 n = crossp(unit(r), unit(v));
    return RotateVector(unit(n), theta, unit(r)) * radius;
}

struct ConicCase {
    const char* what;
    double C1;  // [m/s]
    double C2;
    double thetaDeg;
    double targetAltitude;  // [m]
};

TEST_F(PEG4Conic, ReachesTheTargetInTheOrbitPlaneWithTheFlightPathCondition) {
    const ConicCase cases[] = {
        {"quarter orbit, circular at the same height", 0.0, 0.0, 90.0, 400e3},
        {"deorbit to entry interface", 14998 * kFt, -0.6, 160.0, 121.92e3},
        {"raise to a point opposite (plane of the velocity)", 0.0, 0.0, 180.0, 600e3},
        {"just beyond opposite (plane of the negated r x q)", 0.0, 0.0, 180.2, 600e3},
        {"beyond half an orbit, climbing", 50.0, 0.01, 250.0, 500e3},
    };
    for (const ConicCase& c : cases) {
        SCOPED_TRACE(c.what);
        VECTOR3 r, v;
        CircularState(kRe + 400e3, 51.6 * RAD, 0.3, r, v);
        const double theta = c.thetaDeg * RAD;
        const VECTOR3 q = Downrange(r, v, theta, kRe + c.targetAltitude);
        double tof = -1;
        bool solved = false;
        const VECTOR3 dv = SolvePEG4Conic(c.C1, c.C2, theta, r, v, q, kMu, tof, &solved);
        ASSERT_TRUE(solved);
        ASSERT_GT(tof, 0.0);
        const VECTOR3 w = v + dv;
        // Prograde in the present plane: no out-of-plane component, angular momentum along the old one.
        EXPECT_NEAR(dotp(dv, unit(crossp(r, v))), 0.0, 1e-6);
        EXPECT_GT(dotp(crossp(r, w), crossp(r, v)), 0.0);
        // Two-body flight from (r, w) for the time of flight arrives at q with the radial condition.
        VECTOR3 p = r, u = w;
        ReferenceCoast({kMu, kRe, 0.0}, p, u, tof);
        // The coast time carries the Kepler solution's tolerance (0.01° of anomaly, about 1 km at most).
        EXPECT_LT(length(p - q), 150.0);
        const double radial = dotp(u, unit(p));
        const double horizontal = length(u - unit(p) * radial);
        EXPECT_NEAR(radial, c.C1 + c.C2 * horizontal, 0.5);
    }
}

TEST_F(PEG4Conic, ConditionWithNoRealRootGivesZeroDeltaVAndKeepsTheTimeOfFlight) {
    VECTOR3 r, v;
    CircularState(kRe + 400e3, 0.5, 0.0, r, v);
    const VECTOR3 q = Downrange(r, v, PI05, kRe + 400e3);
    double tof = 123.0;
    bool solved = true;
    // A radial velocity of five times the horizontal one at a quarter orbit: A < 0, B = 0.
    const VECTOR3 dv = SolvePEG4Conic(0.0, 5.0, PI05, r, v, q, kMu, tof, &solved);
    EXPECT_FALSE(solved);
    EXPECT_EQ(length(dv), 0.0);
    EXPECT_EQ(tof, 123.0);
}

TEST_F(PEG4Conic, TargetAtTheVehicleGivesNoSolutionInsteadOfADivisionByZero) {
    VECTOR3 r, v;
    CircularState(kRe + 400e3, 0.5, 0.0, r, v);
    double tof = 0.0;
    bool solved = true;
    const VECTOR3 dv = SolvePEG4Conic(0.0, 0.0, 0.0, r, v, r, kMu, tof, &solved);
    EXPECT_FALSE(solved);
    EXPECT_TRUE(Finite(dv));
}

class PEG4Fixture : public PEG4Iteration {
  protected:
    void SetUp() override {
        PEG4Iteration::SetUp();
        peg4.SetPlanet(kEarthMass, kRe, kJ2);
        CircularState(kRe + 400e3, 51.6 * RAD, 0.3, r, v);
    }
    //! Iterates until the targeting ends; frames used, or -1 past the limit.
    int RunToEnd(int limit = 100000) {
        for (int i = 1; i <= limit; ++i)
            if (peg4.Iterate()) return i;
        return -1;
    }
    PEG4Targeting peg4;
    VECTOR3 r, v;
};

TEST_F(PEG4Fixture, OneHundredSecondBurnPropagatesThreeFramesBeforeTheCutoffSolve) {
    const double C1 = 14998 * kFt, C2 = -0.6, HT = 65.8 * kNmi, theta = 160 * RAD;
    peg4.Start(C1, C2, HT, theta, r, v, 1.0);
    const double deltaV = length(peg4.GetDeltaV());
    ASSERT_GT(deltaV, 10.0);
    peg4.Start(C1, C2, HT, theta, r, v, deltaV / 100.0);
    ASSERT_NEAR(peg4.GetBurnDuration(), 100.0, 1e-9);
    EXPECT_EQ(peg4.GetWaitCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(peg4.Iterate());
        EXPECT_EQ(peg4.GetSolveCount(), 1);
    }
    EXPECT_FALSE(peg4.Iterate());
    EXPECT_EQ(peg4.GetSolveCount(), 2);
}

TEST_F(PEG4Fixture, DegenerateInputsEndAsFailedWithZeroDeltaV) {
    struct Case {
        const char* what;
        double C2;
        double acceleration;
        bool zeroState;
    };
    const Case cases[] = {
        {"acceleration zero", -0.6, 0.0, false},
        {"acceleration negative", -0.6, -1.0, false},
        {"no state at ignition", -0.6, 0.5, true},
        {"flight-path condition with no conic", 5.0, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VECTOR3 p = c.zeroState ? _V(0, 0, 0) : r;
        peg4.Start(14998 * kFt, c.C2, 65.8 * kNmi, 160 * RAD, p, v, c.acceleration);
        EXPECT_EQ(peg4.GetState(), PEG4Targeting::FAILED);
        EXPECT_TRUE(peg4.Iterate());
        EXPECT_FALSE(peg4.Converged());
        EXPECT_EQ(length(peg4.GetDeltaV()), 0.0);
        EXPECT_EQ(peg4.GetWaitCount(), 0);
    }
}

TEST_F(PEG4Fixture, BurnLongerThanThePredictionIsReportedAsFailed) {
    // 0.001 m/s² spends the ΔV of a deorbit in about a day, far past the 2-h horizon.
    peg4.Start(14998 * kFt, -0.6, 65.8 * kNmi, 160 * RAD, r, v, 0.001);
    EXPECT_LE(peg4.GetWaitCount(), PEG4Targeting::MAX_WAIT);
    EXPECT_GT(RunToEnd(10 * PEG4Targeting::MAX_WAIT), 0);
    EXPECT_FALSE(peg4.Converged());
    EXPECT_EQ(length(peg4.GetDeltaV()), 0.0);
}

TEST_F(PEG4Fixture, DeorbitTargetIsConfirmedByIndependentIntegration) {
    // Two OMS engines on a 100 000-kg orbiter; deorbit to entry interface 160° downrange.
    const double C1 = 14998 * kFt, C2 = -0.6, HT = 65.8 * kNmi, theta = 160 * RAD;
    const double acceleration = 53400.0 / 100000.0;
    peg4.Start(C1, C2, HT, theta, r, v, acceleration);
    const int frames = RunToEnd();
    ASSERT_GT(frames, 0);
    ASSERT_TRUE(peg4.Converged());
    EXPECT_LE(peg4.GetSolveCount(), PEG4Targeting::MAX_SOLVES);
    const VECTOR3 dv = peg4.GetDeltaV();
    ASSERT_TRUE(Finite(dv));
    // In the plane at the modelled cut-off, which J2 turns a little during the burn.
    EXPECT_NEAR(dotp(dv, unit(crossp(r, v))), 0.0, 0.05);

    // Fly the burn and the coast independently until the vehicle is θ downrange of the TIG position.
    VECTOR3 p = r, u = v;
    ReferenceBurn(kEarth, unit(dv) * acceleration, p, u, length(dv) / acceleration, 0.1);
    const VECTOR3 n = unit(crossp(r, v));
    auto downrange = [&](const VECTOR3& x) {
        const double a = std::atan2(dotp(crossp(unit(r), unit(x)), n), dotp(unit(r), unit(x)));
        return a < 0 ? a + PI2 : a;
    };
    double t = 0;
    while (downrange(p) < theta && t < 7200) {
        const VECTOR3 p0 = p, u0 = u;
        ReferenceCoast(kEarth, p, u, 1.0);
        t += 1.0;
        if (downrange(p) >= theta) {
            // Back to the crossing by a fraction of the last second.
            p = p0;
            u = u0;
            const double rate = length(crossp(p0, u0)) / dotp(p0, p0);
            ReferenceCoast(kEarth, p, u, (theta - downrange(p0)) / rate, 0.01);
            break;
        }
    }
    ASSERT_LT(t, 7200);
    const double radial = dotp(u, unit(p));
    const double horizontal = length(u - unit(p) * radial);
    // Entry interface within 1000 ft of height (the targeting's own miss limit plus integration error)
    // and the flight-path condition within 2 ft/s.
    EXPECT_NEAR(length(p) - kRe, HT, 1000 * kFt + 50.0);
    EXPECT_NEAR(radial, C1 + C2 * horizontal, 2 * kFt);
}

}  // namespace
}  // namespace orbit_test
