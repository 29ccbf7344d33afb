// Two-body element functions against textbook figures and states built here from classical elements.
#include <gtest/gtest.h>
#include <math/VectorMath.h>

#include <cmath>
#include <string>

#include "FloatingPointTraps.h"
#include "gpcsw/OrbitalElements.h"

namespace orbit_test {
namespace {

using OrbitalElements = FloatingPointTrapTest;

constexpr double kMu = 3.986004418e14;  // [m^3/s^2] Earth
constexpr double kRe = 6378137.0;       // [m] Earth's equatorial radius
constexpr double kJ2 = 1.08263e-3;

double Wrap(double x) {
    x = std::fmod(x, PI2);
    return x < 0 ? x + PI2 : x;
}

//! Angle difference folded into −π … π.
double AngleDiff(double a, double b) {
    return std::remainder(a - b, PI2);
}

//! The textbook perifocal construction: state of (a, e, i, Ω, ω) at true anomaly ν, frame with z along
//! the axis. Written independently of the code under test.
void StateFromClassical(double a, double e, double inc, double node, double argp, double nu, VECTOR3& r,
                        VECTOR3& v) {
    const double p = a * (1 - e * e);
    const double rl = p / (1 + e * std::cos(nu));
    const VECTOR3 rp = _V(rl * std::cos(nu), rl * std::sin(nu), 0);
    const double k = std::sqrt(kMu / std::abs(p));
    const VECTOR3 vp = _V(-k * std::sin(nu), k * (e + std::cos(nu)), 0);
    const double cO = std::cos(node), sO = std::sin(node), cw = std::cos(argp), sw = std::sin(argp);
    const double ci = std::cos(inc), si = std::sin(inc);
    const MATRIX3 Q = _M(cO * cw - sO * sw * ci, -cO * sw - sO * cw * ci, sO * si,   //
                         sO * cw + cO * sw * ci, -sO * sw + cO * cw * ci, -cO * si,  //
                         sw * si, cw * si, ci);
    r = mul(Q, rp);
    v = mul(Q, vp);
}

void ExpectVectorNear(const VECTOR3& actual, const VECTOR3& expected, double tolerance,
                      const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(OrbitalElements, CircularEquatorialOrbitMeasuresTheAnomalyFromTheXAxis) {
    const double r0 = kRe + 400e3, vc = std::sqrt(kMu / r0);
    ELEMENTS el;
    ORBITPARAM prm;
    ASSERT_TRUE(StateToElements(kMu, _V(r0, 0, 0), _V(0, vc, 0), el, &prm));
    EXPECT_LT(el.e, 1e-12);
    EXPECT_EQ(el.theta, 0.0);
    EXPECT_EQ(prm.AgP, 0.0);
    EXPECT_NEAR(el.a, r0, 1e-3);
    EXPECT_NEAR(prm.TrA, 0.0, 1e-12);
    EXPECT_NEAR(prm.T, PI2 * std::sqrt(r0 * r0 * r0 / kMu), 1e-6);

    // A quarter turn on: ν π/2, and the mean longitude follows the vehicle round the circle.
    ASSERT_TRUE(StateToElements(kMu, _V(0, r0, 0), _V(-vc, 0, 0), el, &prm));
    EXPECT_NEAR(prm.TrA, PI / 2, 1e-12);
    EXPECT_NEAR(el.L, PI / 2, 1e-12);
    ASSERT_TRUE(StateToElements(kMu, _V(0, -r0, 0), _V(vc, 0, 0), el, &prm));
    EXPECT_NEAR(prm.TrA, 1.5 * PI, 1e-12);
}

TEST_F(OrbitalElements, RoundTripsAcrossOrbitShapes) {
    struct Case {
        const char* name;
        double a, e, inc, node, argp, nu;
    } const cases[] = {
        {"circular inclined", kRe + 400e3, 0.0, 51.6 * RAD, 1.0, 0.0, 0.7},
        {"near-circular", kRe + 300e3, 1e-9, 28.5 * RAD, 2.0, 0.4, 2.5},
        {"elliptic inclined", 12000e3, 0.3, 63.4 * RAD, 4.0, 1.2, 3.9},
        {"elliptic, periapsis at the node", 9000e3, 0.1, 40 * RAD, 0.5, 0.0, 1.0},
        {"near-equatorial", 8000e3, 0.05, 1e-7, 0.3, 0.9, 0.2},
        {"equatorial prograde", 8000e3, 0.2, 0.0, 0.0, 0.8, 5.0},
        {"equatorial retrograde", 8000e3, 0.2, PI, 0.0, 0.8, 1.5},
        {"polar", 7000e3, 0.01, PI / 2, 3.0, 2.0, 4.5},
        {"hyperbolic departing", -20000e3, 1.5, 30 * RAD, 1.0, 0.5, 1.0},
        {"hyperbolic approaching", -20000e3, 1.5, 30 * RAD, 1.0, 0.5, -1.0},
    };
    for (const Case& c : cases) {
        VECTOR3 r, v;
        StateFromClassical(c.a, c.e, c.inc, c.node, c.argp, c.nu, r, v);
        ELEMENTS el;
        ORBITPARAM prm;
        ASSERT_TRUE(StateToElements(kMu, r, v, el, &prm)) << c.name;
        EXPECT_NEAR(el.a / c.a, 1.0, 1e-9) << c.name;
        EXPECT_NEAR(el.e, c.e, 1e-9) << c.name;
        EXPECT_NEAR(el.i, c.inc, 1e-9) << c.name;
        // Where node or periapsis are undefined only their sums are; the true longitude is always.
        EXPECT_NEAR(AngleDiff(prm.TrL, c.node + c.argp + c.nu), 0.0, 1e-7) << c.name;
        if (c.e > 1e-6 && std::sin(c.inc) > 1e-6) {
            EXPECT_NEAR(AngleDiff(el.theta, c.node), 0.0, 1e-9) << c.name;
            EXPECT_NEAR(AngleDiff(el.omegab, c.node + c.argp), 0.0, 1e-7) << c.name;
            EXPECT_NEAR(AngleDiff(prm.TrA, c.nu), 0.0, 1e-7) << c.name;
        }
        if (c.e < 1) {
            EXPECT_NEAR(prm.PeD / (c.a * (1 - c.e)), 1.0, 1e-9) << c.name;
            EXPECT_NEAR(prm.ApD / (c.a * (1 + c.e)), 1.0, 1e-9) << c.name;
        }
        VECTOR3 r2, v2;
        ElementsToState(kMu, el, r2, v2, prm.TrA);
        ExpectVectorNear(r2, r, 1e-6 * length(r), c.name);
        ExpectVectorNear(v2, v, 1e-6 * length(v), c.name);
        // The mean longitude alone also places the vehicle.
        double nu = 0;
        EXPECT_GT(GetTrueAnomaly(kMu, el, nu, 1e-12, 50), 0) << c.name;
        ElementsToState(kMu, el, r2, v2, nu);
        ExpectVectorNear(r2, r, 1e-5 * length(r), c.name);
    }
}

TEST_F(OrbitalElements, EccentricityOfOneIsNudgedByEnergy) {
    const double r0 = 7000e3;
    // Radial-free parabola: at periapsis the speed is the escape speed.
    const double vesc = std::sqrt(2 * kMu / r0);
    ELEMENTS el;
    ASSERT_TRUE(StateToElements(kMu, _V(r0, 0, 0), _V(0, vesc, 0), el, nullptr));
    EXPECT_EQ(el.e, 1.000000000001);
    // Rounding can leave e within 1e-12 of 1 with negative energy: nudged below.
    ASSERT_TRUE(StateToElements(kMu, _V(r0, 0, 0), _V(0, vesc * (1 - 1e-14), 0), el, nullptr));
    EXPECT_EQ(el.e, 0.999999999999);
    // Straight up: made almost radial, with finite elements.
    ORBITPARAM prm;
    ASSERT_TRUE(StateToElements(kMu, _V(r0, 0, 0), _V(3000, 0, 0), el, &prm));
    EXPECT_TRUE(std::isfinite(el.a) && std::isfinite(el.e) && std::isfinite(el.L) && std::isfinite(prm.T));
    EXPECT_FALSE(StateToElements(kMu, _V(0, 0, 0), _V(1, 0, 0), el, nullptr));
}

TEST_F(OrbitalElements, KeplerEquationMatchesTheTextbookSolutions) {
    // e = 0.4, M = 235.4°: E = 220.512074767522°.
    ELEMENTS el;
    el.e = 0.4;
    double E = 0;
    const double M = 235.4 * RAD;
    EXPECT_GT(SolveKeplerEquation(el, E, M, M, 1e-14, 50), 0);
    EXPECT_NEAR(E * DEG, 220.512074767522, 1e-9);
    // e = 2.4, M = 235.4° taken as radians' worth: H = 1.601376144.
    el.e = 2.4;
    double H = 0;
    EXPECT_GT(SolveKeplerEquation(el, H, M, M, 1e-14, 50), 0);
    EXPECT_NEAR(H, 1.601376144, 1e-8);
    // A circle has E = M in one step.
    el.e = 0;
    EXPECT_EQ(SolveKeplerEquation(el, E, 1.25, 0, 1e-9, 50), 1);
    EXPECT_EQ(E, 1.25);
    // Too few iterations: not converged, last iterate kept.
    el.e = 0.9;
    EXPECT_EQ(SolveKeplerEquation(el, E, 0.2, 0.2, 1e-15, 1), 0);
    EXPECT_TRUE(std::isfinite(E));
}

TEST_F(OrbitalElements, KeplerAtPeriapsisConverges) {
    // M = 0 exactly: E = 0 is exact, and a relative residual would be 0/0.
    for (double e : {0.1, 0.7, 1.5}) {
        ELEMENTS el;
        el.e = e;
        double x = 1;
        EXPECT_GT(SolveKeplerEquation(el, x, 0.0, 0.0, 1e-5, 50), 0) << e;
        EXPECT_NEAR(Wrap(x + 1e-9) - 1e-9, 0.0, 1e-12) << e;
    }
}

TEST_F(OrbitalElements, PropagationFollowsKeplerAndReturnsAfterAPeriod) {
    // From periapsis to M = 235.4° on e = 0.4: radius a (1 − e cos E) with the textbook E.
    const double a = 8000e3, e = 0.4;
    VECTOR3 r, v;
    StateFromClassical(a, e, 30 * RAD, 1.0, 0.5, 0.0, r, v);
    ELEMENTS el;
    ORBITPARAM prm;
    ASSERT_TRUE(StateToElements(kMu, r, v, el, &prm));
    const double n = std::sqrt(kMu / (a * a * a));
    VECTOR3 r1, v1;
    EXPECT_GT(PropagateStateVector(kMu, el, r1, v1, 235.4 * RAD / n, 1e-12, 50, kRe, 0.0), 0);
    const double E = 220.512074767522 * RAD;
    EXPECT_NEAR(length(r1), a * (1 - e * std::cos(E)), 1e-3);
    EXPECT_NEAR(dotp(v1, v1) / 2 - kMu / length(r1), -kMu / (2 * a), 1e-3);  // energy kept

    // A full period, forwards and backwards, comes back to the start.
    for (double sign : {1.0, -1.0}) {
        EXPECT_GT(PropagateStateVector(kMu, el, r1, v1, sign * prm.T, 1e-12, 50, kRe, 0.0), 0);
        ExpectVectorNear(r1, r, 1e-3, "full period");
        ExpectVectorNear(v1, v, 1e-6, "full period");
    }

    // A circle not starting at its node: a quarter period turns the position by 90° in the plane.
    StateFromClassical(kRe + 500e3, 0.0, 51.6 * RAD, 0.3, 0.0, 1.0, r, v);
    ASSERT_TRUE(StateToElements(kMu, r, v, el, &prm));
    EXPECT_GT(PropagateStateVector(kMu, el, r1, v1, prm.T / 4, 1e-12, 50, kRe, 0.0), 0);
    EXPECT_NEAR(dotp(unit(r1), unit(r)), 0.0, 1e-9);
    EXPECT_NEAR(dotp(unit(r1), unit(v)), 1.0, 1e-9);
}

TEST_F(OrbitalElements, HyperbolicPropagationCrossesPeriapsis) {
    // Approaching, 1000 s before periapsis passage; 2000 s later it is as far out on the departing leg.
    const double a = -20000e3, e = 1.5;
    const double n = std::sqrt(kMu / std::pow(std::abs(a), 3));
    const double M = -n * 1000;
    ELEMENTS el;
    el.e = e;
    double H = 0;
    ASSERT_GT(SolveKeplerEquation(el, H, M, M, 1e-14, 50), 0);
    const double nu = 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(H / 2));
    ASSERT_LT(nu, 0);
    VECTOR3 r, v;
    StateFromClassical(a, e, 20 * RAD, 1.0, 0.5, nu, r, v);
    ORBITPARAM prm;
    ASSERT_TRUE(StateToElements(kMu, r, v, el, &prm));
    EXPECT_NEAR(prm.PeT, 1000, 1e-3);
    VECTOR3 r1, v1, rp, vp;
    EXPECT_GT(PropagateStateVector(kMu, el, r1, v1, 2000, 1e-12, 50, kRe, 0.0), 0);
    EXPECT_NEAR(length(r1), length(r), 1e-3);
    StateFromClassical(a, e, 20 * RAD, 1.0, 0.5, -nu, rp, vp);
    ExpectVectorNear(r1, rp, 1e-3, "departing leg");
    // Long after periapsis the mean anomaly passes 2π without wrapping; earlier on the approach it
    // stays negative.
    for (double t : {20000.0, 40000.0, -500.0}) {
        EXPECT_GT(PropagateStateVector(kMu, el, r1, v1, t, 1e-12, 50, kRe, 0.0), 0) << t;
        ORBITPARAM later;
        ELEMENTS el1;
        ASSERT_TRUE(StateToElements(kMu, r1, v1, el1, &later));
        EXPECT_NEAR(later.MnA, n * (t - 1000), 1e-6) << t;
    }
}

TEST_F(OrbitalElements, J2DriftMatchesTextbookRates) {
    auto circular = [](double altitude, double inc) {
        ELEMENTS el;
        el.a = kRe + altitude;
        el.e = 0;
        el.i = inc;
        el.theta = 1.0;
        el.omegab = 1.5;
        return el;
    };
    const double day = 86400;
    // A 400-km, 51.6° orbit regresses about 5.00° a day.
    const ELEMENTS iss = circular(400e3, 51.6 * RAD);
    EXPECT_NEAR((PropagateAscendingNode(kMu, iss, kRe, kJ2, day) - iss.theta) * DEG, -5.00, 0.02);
    // A sun-synchronous 800-km orbit at 98.6° advances with the Sun, 0.9856° a day.
    const ELEMENTS sso = circular(800e3, 98.6 * RAD);
    EXPECT_NEAR((PropagateAscendingNode(kMu, sso, kRe, kJ2, day) - sso.theta) * DEG, 0.9856, 0.01);
    // At the critical inclination the periapsis stands still; at the equator it advances.
    const ELEMENTS molniya = circular(20000e3, std::acos(std::sqrt(0.2)));
    EXPECT_NEAR(PropagateArgumentOfPeriapsis(kMu, molniya, kRe, kJ2, day), 0.5, 1e-12);
    EXPECT_GT(PropagateArgumentOfPeriapsis(kMu, circular(400e3, 0), kRe, kJ2, day), 0.5);
    // Without J2 both stay; hyperbolic orbits have no secular drift.
    EXPECT_EQ(PropagateAscendingNode(kMu, iss, kRe, 0.0, day), iss.theta);
    EXPECT_EQ(PropagateArgumentOfPeriapsis(kMu, iss, kRe, 0.0, day), 0.5);
    ELEMENTS hyper = iss;
    hyper.a = -20000e3;
    hyper.e = 1.5;
    EXPECT_EQ(PropagateAscendingNode(kMu, hyper, kRe, kJ2, day), hyper.theta);
}

TEST_F(OrbitalElements, PropagatedElementsPlaceTheVehicleWherePropagateStateVectorDoes) {
    VECTOR3 r, v;
    StateFromClassical(7500e3, 0.05, 51.6 * RAD, 1.0, 0.5, 0.3, r, v);
    ELEMENTS el, later;
    ASSERT_TRUE(StateToElements(kMu, r, v, el, nullptr));
    const double t = 40000;
    PropagateElements(kMu, el, later, t, kRe, kJ2);
    VECTOR3 r1, v1, r2, v2;
    PropagateStateVector(kMu, el, r1, v1, t, 1e-12, 50, kRe, kJ2);
    double nu = 0;
    GetTrueAnomaly(kMu, later, nu, 1e-12, 50);
    ElementsToState(kMu, later, r2, v2, nu);
    ExpectVectorNear(r2, r1, 1e-3, "drifted elements");
    EXPECT_LT(later.theta, el.theta);  // regressing node
}

TEST_F(OrbitalElements, TimeToRadiusFindsTheNearerCrossing) {
    const double a = 8000e3, e = 0.2;
    const double n = std::sqrt(kMu / (a * a * a));
    ELEMENTS el;
    el.a = a;
    el.e = e;
    el.omegab = 0.4;
    el.L = 0.4;  // at periapsis
    // Radius a is reached at E = π/2, M = π/2 − e, after periapsis and (symmetrically) before it.
    const auto t = TimeToRadius(a, el, kMu);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(std::abs(*t), (PI / 2 - e) / n, 1e-6);
    el.L = 0.4 + 0.1;  // just past periapsis: the outbound crossing is nearer
    EXPECT_NEAR(*TimeToRadius(a, el, kMu), (PI / 2 - e - 0.1) / n, 1e-6);
    el.L = 0.4 - 0.1;  // just before: the inbound one, in the past
    EXPECT_NEAR(*TimeToRadius(a, el, kMu), -(PI / 2 - e - 0.1) / n, 1e-6);
    // Radii the orbit never reaches, circles and open orbits have no time.
    EXPECT_FALSE(TimeToRadius(a * (1 + e) + 1000, el, kMu).has_value());
    EXPECT_FALSE(TimeToRadius(a * (1 - e) - 1000, el, kMu).has_value());
    el.e = 0;
    EXPECT_FALSE(TimeToRadius(a + 1000, el, kMu).has_value());
    EXPECT_EQ(TimeToRadius(a, el, kMu), 0.0);
    el.a = -a;
    el.e = 1.5;
    EXPECT_FALSE(TimeToRadius(a, el, kMu).has_value());
}

TEST_F(OrbitalElements, TimeSplitsIntoDaysHoursMinutesSeconds) {
    const DHMS t = SecondsToDHMS(90061.5);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 1);
    EXPECT_DOUBLE_EQ(t.second, 1.5);
    EXPECT_DOUBLE_EQ(DHMSToSeconds(t), 90061.5);
    const DHMS u = SecondsToDHMS(3599.25);
    EXPECT_EQ(u.day, 0);
    EXPECT_EQ(u.hour, 0);
    EXPECT_EQ(u.minute, 59);
    EXPECT_DOUBLE_EQ(u.second, 59.25);
    EXPECT_DOUBLE_EQ(DHMSToSeconds(DHMS{2, 3, 4, 5}), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
}

TEST_F(OrbitalElements, LVLHAttitudeBecomesInertial) {
    // At (r, 0, 0) moving along +y, LVLH x is along the velocity and z points down to the centre.
    const VECTOR3 r = _V(7000e3, 0, 0), v = _V(0, 7500, 0);
    const MATRIX3 pitched = GetMatrixFromEulerAngles(_V(0, 40 * RAD, 0));
    const VECTOR3 angles = GetInertialAttitudeAngles(pitched, r, v);
    const MATRIX3 inertial = GetMatrixFromEulerAngles(_V(angles.z, angles.x, angles.y));
    // The attitude's x axis, taken through the LVLH frame by hand: LVLH rows x̂ = (0, 1, 0),
    // ŷ = (0, 0, −1), ẑ = (−1, 0, 0).
    const MATRIX3 lvlhToFrame = _M(0, 0, -1, 1, 0, 0, 0, -1, 0);
    ExpectVectorNear(mul(inertial, _V(1, 0, 0)), mul(lvlhToFrame, mul(pitched, _V(1, 0, 0))), 1e-12,
                     "body x");
    ExpectVectorNear(mul(inertial, _V(0, 0, 1)), mul(lvlhToFrame, mul(pitched, _V(0, 0, 1))), 1e-12,
                     "body z");
}

}  // namespace
}  // namespace orbit_test
