// Two-impulse transfer targeting: the Lambert solution against an independent integration of its arc,
// the way round, the degenerate geometries, and the J2 correction loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FloatingPointTraps.h"
#include "ReferenceCoast.h"
#include "gpcsw/LambertBurnTargeting.h"
#include "physics/earth.h"

namespace orbit_test {
namespace {

namespace earth = orvex::host::physics::earth;
constexpr double kMu = earth::kMu;
constexpr double kEarthMass = earth::kMass;
constexpr double kRe = earth::kRadius;
constexpr double kJ2 = earth::kJ2;
constexpr double k250ft = 76.2;  // [m]

using LambertSolution = FloatingPointTrapTest;
using LambertTargeting = FloatingPointTrapTest;

ReferenceGravity Earth(double J2) {
    return {kMu, kRe, J2};
}

//! A point of a circular orbit of that radius and inclination, an angle u past the ascending node.
VECTOR3 OnCircle(double radius, double inc, double u) {
    return _V(radius * std::cos(u), radius * std::sin(u) * std::sin(inc),
              radius * std::sin(u) * std::cos(inc));
}

double Period(double radius) {
    return PI2 * std::sqrt(radius * radius * radius / kMu);
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Transfer {
    const char* what;
    VECTOR3 r1, r2;
    double time;  //!< [s]
    bool longWay;
};

const double kR400 = kRe + 400e3, kR420 = kRe + 420e3;
const Transfer kTransfers[] = {
    {"coplanar, 45 min to a higher orbit", OnCircle(kR400, 0.9, 0.0), OnCircle(kR420, 0.9, 2.9), 2700, false},
    {"quarter revolution, same radius", OnCircle(kR400, 0.5, 1.0), OnCircle(kR400, 0.5, 1.0 + PI05), 1390,
     false},
    {"out of plane by 0.1 degree", OnCircle(kR400, 0.9, 0.0), OnCircle(kR420, 0.9 + 0.1 * RAD, 2.0), 1900,
     false},
    {"a minute's hop", OnCircle(kR400, 0.2, 0.3), OnCircle(kR400, 0.2, 0.37), 60, false},
    {"to a low perigee", OnCircle(kR400, 0.9, 0.0), OnCircle(kRe + 100e3, 0.9, 2.5), 2400, false},
    {"long way, 0.7 of an orbit", OnCircle(kR400, 0.9, 0.0), OnCircle(kR420, 0.9, 4.3), 3900, true},
    {"long way, 85 minutes", OnCircle(kR400, 0.3, 0.0), OnCircle(kR400, 0.3, 5.5), 5100, true},
};

TEST_F(LambertSolution, ItsArcReachesTheAimPointAtTheTransferTime) {
    for (const Transfer& c : kTransfers) {
        SCOPED_TRACE(c.what);
        VECTOR3 v1, v2;
        ASSERT_TRUE(SolveLambertProblem(c.r1, c.r2, c.time, Period(kR400), kMu, v1, v2));
        VECTOR3 p = c.r1, v = v1;
        ReferenceCoast(Earth(0.0), p, v, c.time);
        EXPECT_LT(length(p - c.r2), k250ft) << "miss " << length(p - c.r2) << " m";
        EXPECT_LT(length(v - v2), 0.1);
        // The way round: the arc's angular momentum against the short way's plane normal.
        const double sense = dotp(crossp(c.r1, v1), crossp(c.r1, c.r2));
        EXPECT_EQ(sense < 0, c.longWay);
    }
}

TEST_F(LambertSolution, AboveHalfAPeriodTheSameEndsAreJoinedTheLongWay) {
    // The same two points: below half a period the arc turns through Δν, above it through 2π − Δν.
    const VECTOR3 r1 = OnCircle(kR400, 0.0, 0.0), r2 = OnCircle(kR400, 0.0, 2.0);
    const double T = Period(kR400);
    VECTOR3 shortV1, longV1, v2;
    ASSERT_TRUE(SolveLambertProblem(r1, r2, 0.49 * T, T, kMu, shortV1, v2));
    ASSERT_TRUE(SolveLambertProblem(r1, r2, 0.51 * T, T, kMu, longV1, v2));
    EXPECT_GT(dotp(crossp(r1, shortV1), crossp(r1, r2)), 0);
    EXPECT_LT(dotp(crossp(r1, longV1), crossp(r1, r2)), 0);
    // Without a valid period it never goes the long way.
    VECTOR3 noPeriodV1;
    ASSERT_TRUE(SolveLambertProblem(r1, r2, 0.49 * T, 0.0, kMu, noPeriodV1, v2));
    EXPECT_LT(length(noPeriodV1 - shortV1), 1e-6);
}

TEST_F(LambertSolution, DegenerateTransfersFailWithoutNaN) {
    const VECTOR3 r1 = OnCircle(kR400, 0.9, 0.0);
    const double T = Period(kR400);
    struct Case {
        const char* what;
        VECTOR3 r1, r2;
        double time, period, mu;
    };
    const Case cases[] = {
        {"aim straight above the start", r1, r1 * 1.01, 1200, T, kMu},
        {"aim on the start itself", r1, r1, 1200, T, kMu},
        {"aim opposite the start", r1, -r1, 2700, T, kMu},
        {"opposite, the long way", r1, -r1 * 1.01, 3000, T, kMu},
        {"a whole revolution round, the long way", r1, r1 * 1.003, 0.95 * T, T, kMu},
        {"zero transfer time", r1, OnCircle(kR400, 0.9, 1.0), 0.0, T, kMu},
        {"negative transfer time", r1, OnCircle(kR400, 0.9, 1.0), -600, T, kMu},
        {"NaN transfer time", r1, OnCircle(kR400, 0.9, 1.0), std::nan(""), T, kMu},
        {"too fast for an ellipse", r1, OnCircle(kR400, 0.9, 2.0), 60, T, kMu},
        {"zero start", _V(0, 0, 0), OnCircle(kR400, 0.9, 1.0), 1200, T, kMu},
        {"zero aim point", r1, _V(0, 0, 0), 1200, T, kMu},
        {"zero mu", r1, OnCircle(kR400, 0.9, 1.0), 1200, T, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VECTOR3 v1{1, 2, 3}, v2{4, 5, 6};
        EXPECT_FALSE(SolveLambertProblem(c.r1, c.r2, c.time, c.period, c.mu, v1, v2));
        EXPECT_EQ(v1, _V(0, 0, 0));
        EXPECT_EQ(v2, _V(0, 0, 0));
    }
}

//! Steps a targeting until it leaves RUNNING (bounded); the number of steps.
int RunTargeting(LambertBurnTargeting& t) {
    int steps = 0;
    while (t.GetState() == LambertBurnTargeting::RUNNING && steps < 10000) {
        t.Step();
        ++steps;
    }
    return steps;
}

TEST_F(LambertTargeting, CorrectsForJ2UntilTheCoastEndsWithin250ft) {
    for (const Transfer& c : kTransfers) {
        SCOPED_TRACE(c.what);
        LambertBurnTargeting t;
        t.SetPlanet(kEarthMass, kRe, kJ2);
        t.Start(c.r1, c.r2, c.time, Period(kR400), 0.0);
        const int steps = RunTargeting(t);
        ASSERT_EQ(t.GetState(), LambertBurnTargeting::CONVERGED);
        if (c.time > 600) {
            EXPECT_GT(t.GetCorrectionCount(), 0) << "J2 moves a long coast by more than 250 ft";
        }
        EXPECT_LE(t.GetCorrectionCount(), LambertBurnTargeting::MAX_CORRECTIONS);
        // At most 80 s of coast per step, then one step for the miss, per solution.
        const int perSolution = 1 + static_cast<int>(std::ceil(c.time / 80));
        EXPECT_EQ(steps, perSolution * (t.GetCorrectionCount() + 1));
        VECTOR3 V1, V2;
        t.GetSolution(V1, V2);
        VECTOR3 p = c.r1, v = V1;
        ReferenceCoast(Earth(kJ2), p, v, c.time);
        EXPECT_LT(length(p - c.r2), k250ft) << "miss " << length(p - c.r2) << " m";
    }
}

TEST_F(LambertTargeting, WithoutJ2TheFirstSolutionHolds) {
    const Transfer& c = kTransfers[0];
    LambertBurnTargeting t;
    t.SetPlanet(kEarthMass, kRe, 0.0);
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::CONVERGED) << "idle after construction";
    t.Start(c.r1, c.r2, c.time, Period(kR400), 0.0);
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::RUNNING);
    RunTargeting(t);
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::CONVERGED);
    EXPECT_EQ(t.GetCorrectionCount(), 0);
    EXPECT_LT(length(t.GetLastMiss()), 5.0);
}

TEST_F(LambertTargeting, AnUnsolvableTransferFailsAtOnce) {
    LambertBurnTargeting t;
    t.SetPlanet(kEarthMass, kRe, kJ2);
    const VECTOR3 r1 = OnCircle(kR400, 0.9, 0.0);
    // No time, negative time, too fast for an ellipse, longer than a day.
    for (double time : {0.0, -100.0, 60.0, LambertBurnTargeting::MAX_TRANSFER_TIME + 1}) {
        SCOPED_TRACE(time);
        t.Start(r1, OnCircle(kR400, 0.9, 2.0), time, Period(kR400), 1e5);
        EXPECT_EQ(t.GetState(), LambertBurnTargeting::FAILED);
        VECTOR3 V1, V2;
        t.GetSolution(V1, V2);
        EXPECT_TRUE(Finite(V1) && Finite(V2));
    }
    t.Start(r1, r1 * 1.01, 1200, Period(kR400), 1e5);
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::FAILED);
    t.Step();  // a failed targeting does nothing more
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::FAILED);
}

TEST_F(LambertTargeting, CorrectionsThatDoNotCloseFailAfterTen) {
    // A J2 a hundred times Earth's bends the coast so far that the corrections cannot close it.
    LambertBurnTargeting t;
    t.SetPlanet(kEarthMass, kRe, 100 * kJ2);
    t.Start(OnCircle(kR400, 0.9, 0.0), OnCircle(kR420, 0.9, 4.3), 3900, Period(kR400), 0.0);
    RunTargeting(t);
    EXPECT_EQ(t.GetState(), LambertBurnTargeting::FAILED);
    EXPECT_EQ(t.GetCorrectionCount(), LambertBurnTargeting::MAX_CORRECTIONS + 1);
    EXPECT_GT(length(t.GetLastMiss()), k250ft);
    VECTOR3 V1, V2;
    t.GetSolution(V1, V2);
    EXPECT_TRUE(Finite(V1) && Finite(V2));
}

}  // namespace
}  // namespace orbit_test
