// The terminal-area and landing guidance laws: cone geometry, acquisition and heading-alignment
// banks, the altitude-range profile, the flare and the lateral approach law.
#include <gtest/gtest.h>

#include <cmath>

#include "gpcsw/LandingGuidance.h"
#include "orbit/FloatingPointTraps.h"

namespace entry_test {
namespace {

using namespace dps::landing;

// Every case here runs with floating-point traps: a guard that lets a NaN or a division by zero
// through fails where it starts.
using TAEMGuidanceTest = orbit_test::FloatingPointTrapTest;

TEST_F(TAEMGuidanceTest, AnglesWrapIntoPlusMinus180HoweverFarOut) {
    struct Case {
        double in, out;
    } const cases[] = {{0, 0},    {179, 179}, {181, -179}, {-181, 179},
                       {359, -1}, {-359, 1},  {725, 5},    {-1085, -5}};
    for (const Case& c : cases) EXPECT_NEAR(WrapDegrees180(c.in), c.out, 1e-9) << c.in;
}

TEST_F(TAEMGuidanceTest, RunwayVelocityFollowsTheLandingHeading) {
    // Flying due east (horizon x) onto a runway heading 90: all along; onto one heading 0: all across.
    const VECTOR3 east = _V(100, -10, 0);
    RunwayVelocity v = ToRunwayVelocity(east, 90.0);
    EXPECT_NEAR(v.along, 100, 1e-9);
    EXPECT_NEAR(v.across, 0, 1e-9);
    EXPECT_NEAR(v.down, 10, 1e-12);
    v = ToRunwayVelocity(east, 0.0);
    EXPECT_NEAR(v.along, 0, 1e-9);
    EXPECT_NEAR(v.across, 100, 1e-9);
}

TEST_F(TAEMGuidanceTest, ConeGeometryOnTheExitOutsideAndInside) {
    // On the exit point, side R: no turn left, the range is the final's length.
    HACGeometry g = ComputeHACGeometry(_V(X_HAC_m, 0, -3000), +1, HAC_R1_m);
    EXPECT_NEAR(g.psi, 0.0, 1e-9);
    EXPECT_NEAR(g.radius_m, HAC_R1_m, 1e-9);
    EXPECT_NEAR(g.range_m, 12350.496, 1e-6);

    // Inside the cone the tangent length is 0 and the target is perpendicular to the centre's bearing.
    for (double side : {+1.0, -1.0}) {
        const VECTOR3 p = _V(X_HAC_m - 1000, side * HAC_OFFSET_m + 500, -3000);
        g = ComputeHACGeometry(p, side, HAC_INITIAL_RADIUS_m);
        EXPECT_EQ(g.tangent_m, 0.0);
        EXPECT_NEAR(g.tau, WrapDegrees180(g.bearing - 90.0 * side), 1e-9) << side;
    }

    // Far out on the extended centreline before the threshold (straight in), side R: the tangent of a
    // circle of radius R seen from distance d, turn angle = the tangent's offset from the bearing.
    const double R = 6000;
    const VECTOR3 p = _V(X_HAC_m - 40000, 0, -20000);
    g = ComputeHACGeometry(p, +1, R);
    const double d = std::hypot(40000.0, HAC_OFFSET_m);
    EXPECT_NEAR(g.dist_m, d, 1e-6);
    EXPECT_NEAR(g.tangent_m, std::sqrt(d * d - R * R), 1e-6);
    const double bearing = std::atan2(HAC_OFFSET_m, 40000.0) * DEG;
    EXPECT_NEAR(g.tau, bearing - std::atan2(R, g.tangent_m) * DEG, 1e-9);
    EXPECT_NEAR(g.psi, std::fmod(-g.tau + 360.0, 360.0), 1e-9);
    EXPECT_NEAR(g.radius_m, HAC_R1_m + HAC_R2_m_deg2 * g.psi * g.psi, 1e-9);
}

TEST_F(TAEMGuidanceTest, AcquisitionBankIsTwoAndAHalfTimesTheErrorUpToTheMachLimit) {
    struct Case {
        double error_deg, mach, bank_deg;
    } const cases[] = {
        {10, 2.0, 25},   {-10, 2.0, -25}, {30, 2.0, 30},  {-30, 2.0, -30}, {30, 0.9, 50},
        {-30, 0.9, -50}, {0, 2.0, 0},     {170, 0.5, 50}, {10, 0.95, 25},  {20, 0.95, 50},
    };
    for (const Case& c : cases) {
        HACGeometry g;
        g.tau = c.error_deg;  // flying along the runway direction: the heading error is tau itself
        const AcquisitionCommand a = AcquisitionGuidance(g, {200, 0, 20}, c.mach);
        EXPECT_NEAR(a.deltaPsi, c.error_deg, 1e-9);
        EXPECT_NEAR(a.bank, c.bank_deg, 1e-9) << c.error_deg << " at Mach " << c.mach;
    }
}

TEST_F(TAEMGuidanceTest, AcquisitionErrorWrapsAcrossSouth) {
    // Target at 179 deg, flying at -179 deg: 2 deg to the left, not 358 to the right.
    HACGeometry g;
    g.tau = 179;
    const double track = -179 * RAD;
    const AcquisitionCommand a =
        AcquisitionGuidance(g, {200 * std::cos(track), 200 * std::sin(track), 0}, 2.0);
    EXPECT_NEAR(a.deltaPsi, -2.0, 1e-9);
    EXPECT_NEAR(a.bank, -5.0, 1e-9);
}

TEST_F(TAEMGuidanceTest, AcquisitionRangeAddsTheTurnAndTheStraightLeg) {
    HACGeometry g;
    g.tau = 0;
    g.tangent_m = 30000;
    // On course: the extra range is the straight leg alone.
    EXPECT_NEAR(AcquisitionGuidance(g, {300, 0, 30}, 2.0).extraRange_m, 30000, 1e-6);
    // No speed: no turn radius, still the leg.
    EXPECT_NEAR(AcquisitionGuidance(g, {0, 0, 0}, 2.0).extraRange_m, 30000, 1e-6);
}

TEST_F(TAEMGuidanceTest, HeadingAlignmentOnTheConeCentreStaysFinite) {
    const VECTOR3 centre = _V(X_HAC_m, HAC_OFFSET_m, -5000);
    const HACGeometry g = ComputeHACGeometry(centre, +1, HAC_INITIAL_RADIUS_m);
    EXPECT_EQ(g.dist_m, 0.0);
    const double bank = HeadingAlignmentBank(g, centre, {150, 20, 30}, +1);
    EXPECT_TRUE(std::isfinite(bank));
    EXPECT_GE(bank, 0.0);
}

TEST_F(TAEMGuidanceTest, HeadingAlignmentBanksTowardTheConeSide) {
    // Flying a circle of the cone's radius around its centre at 150 m/s: bank about the coordinated
    // turn's atan(V^2/(gR)) in sense of the side.
    for (double side : {+1.0, -1.0}) {
        const double R = HAC_R1_m;
        const VECTOR3 p = _V(X_HAC_m - R, side * HAC_OFFSET_m, -3000);
        HACGeometry g = ComputeHACGeometry(p, side, R);
        g.psi = 0;
        g.radius_m = R;
        // Tangential: perpendicular to the radius, so the radial rate is 0.
        const RunwayVelocity v{0, side * 150.0, 0};
        const double bank = HeadingAlignmentBank(g, p, v, side);
        EXPECT_EQ(std::signbit(bank), side < 0) << side;
        EXPECT_NEAR(std::abs(bank), 150.0 * 150.0 * DEG / (R * G_m_s2), 1e-6);
    }
}

TEST_F(TAEMGuidanceTest, AltitudeRangeProfileIsContinuousAtItsJoints) {
    const double x0 = OGS_REFERENCE_ALTITUDE_m / std::tan(OGS_ANGLE_deg * RAD) + OGS_AIM_POINT_m;
    EXPECT_NEAR(x0, -10675.384934654487, 1e-6);
    // At the outer glide slope's origin and at the break to the straight TAEM line.
    for (double x : {0.0, 93911.77560037564}) {
        const ProfilePoint below = AltitudeRangeProfile(x - x0 - 1e-3);
        const ProfilePoint above = AltitudeRangeProfile(x - x0 + 1e-3);
        EXPECT_NEAR(below.href_m, above.href_m, 0.05) << x;
    }
    // The slope never lies outside [tan(-20 deg), -0.1125953].
    for (double range = 0; range < 150000; range += 997) {
        const ProfilePoint pp = AltitudeRangeProfile(range);
        EXPECT_GE(pp.slope, std::tan(OGS_ANGLE_deg * RAD) - 1e-12) << range;
        EXPECT_LE(pp.slope, -0.1125953 + 1e-12) << range;
    }
}

TEST_F(TAEMGuidanceTest, NzCommandIsRateLimitedExceptOnTheOuterGlideSlope) {
    // 2000 m below the profile at 20 km range: a pull-up the rate limit spreads over seconds.
    const RunwayVelocity v{150, 0, 50};
    const double range = 20000, h = AltitudeRangeProfile(range).href_m - 2000;
    const double free = TAEMNzCommand(v, range, h, 0.02, 0.0, false);
    const double limited = TAEMNzCommand(v, range, h, 0.02, 0.0, true);
    EXPECT_GT(free, 0.05);
    EXPECT_NEAR(limited, 0.02 * 0.1, 1e-12);
    // Never more than half a g either way.
    EXPECT_DOUBLE_EQ(TAEMNzCommand(v, range, h - 50000, 0.02, 0.0, false), 0.5);
    EXPECT_DOUBLE_EQ(TAEMNzCommand({150, 0, -500}, range, h + 60000, 0.02, 0.0, false), -0.5);
}

TEST_F(TAEMGuidanceTest, FlareRaisesTheFlightPathCommandAndHoldsItOnTheShallowGlide) {
    // At 500 m on the steep glide, 2.5 km before the aim point, at 150 m/s.
    const VECTOR3 p = _V(-2500, 0, -500);
    const double gamma = -20 * RAD, pitch = -12 * RAD, aoa = pitch - gamma;
    double gammaC = FLARE_GAMMA_INITIAL_deg;
    const double dx = p.x - FLARE_AIM_POINT_m, a = FLARE_GLIDE_deg * RAD;
    const double omega = 150 *
                         ((std::cos(a) - std::cos(gamma)) + std::tan(a) * (std::sin(a) + std::sin(gamma))) /
                         (std::tan(a) * dx - p.z);
    ASSERT_GT(omega, 0);
    FlareNzCommand(pitch, aoa, 150, p, 0.1, gammaC);
    EXPECT_NEAR(gammaC, -20 + omega * DEG * 0.1, 1e-9);
    for (int i = 0; i < 2000; ++i) FlareNzCommand(pitch, aoa, 150, p, 0.1, gammaC);
    EXPECT_DOUBLE_EQ(gammaC, -1.5);
}

TEST_F(TAEMGuidanceTest, FlareOnTheShallowGlideLineStaysFinite) {
    // The denominator is zero on the 1.5 deg line through the aim point.
    const double a = FLARE_GLIDE_deg * RAD;
    for (double x : {-3000.0, 0.0, FLARE_AIM_POINT_m}) {
        const VECTOR3 p = _V(x, 0, std::tan(a) * (x - FLARE_AIM_POINT_m));
        double gammaC = FLARE_GAMMA_INITIAL_deg;
        const double n = FlareNzCommand(-10 * RAD, 8 * RAD, 120, p, 0.02, gammaC);
        EXPECT_TRUE(std::isfinite(n)) << x;
        EXPECT_LE(gammaC, -1.5);
    }
}

TEST_F(TAEMGuidanceTest, ApproachBankFadesInOverFiveSeconds) {
    double fade = BANK_FADE_INITIAL_s;
    // 100 m right of the centreline, no drift: the law asks for about -23 deg.
    const double target = -0.22965879265 * 100;
    double bank = ApproachBankCommand(100, 0, 0, 0.5, fade);
    EXPECT_NEAR(bank, 0.5 * target / 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(fade, 4.5);
    for (int i = 0; i < 20; ++i) bank = ApproachBankCommand(100, 0, bank, 0.5, fade);
    EXPECT_LE(fade, 1.0);
    EXPECT_DOUBLE_EQ(ApproachBankCommand(100, 0, bank, 0.5, fade), target);
}

TEST_F(TAEMGuidanceTest, ApproachBankNeverPassesItsLimit) {
    // 1.6 km off the centreline and 70 m/s across it: the law alone asks for hundreds of degrees.
    struct Case {
        double y, across, bank;
    } const cases[] = {{1600, 70, -50}, {-1600, -70, 50}, {10, 1, -0.22965879265 * 10 - 2.2965879265}};
    for (const Case& c : cases) {
        double fade = 0;
        EXPECT_NEAR(ApproachBankCommand(c.y, c.across, 0, 0.02, fade), c.bank, 1e-9) << c.y;
    }
}

TEST_F(TAEMGuidanceTest, HACSideByApproachModeAndCrossPosition) {
    struct Case {
        double y;
        int mode;
        bool sideR;
    } const cases[] = {{-100, 0, true},  {100, 0, false}, {0, 0, false},
                       {-100, 1, false}, {100, 1, true},  {0, 1, true}};
    for (const Case& c : cases) EXPECT_EQ(HACSideForPosition(c.y, c.mode), c.sideR) << c.y << " " << c.mode;
}

TEST_F(TAEMGuidanceTest, FinalFlareNearTheGround) {
    struct Case {
        double altitude, vy;
        bool reached;
    } const cases[] = {{100, -3, false}, {79, -3, false}, {29, -3, true}, {50, 10, true}, {85, 10, false}};
    for (const Case& c : cases) EXPECT_EQ(FinalFlareReached(c.altitude, c.vy), c.reached) << c.altitude;
}

TEST_F(TAEMGuidanceTest, FlareNzCommandStaysBoundedCloseToTheShallowGlideLine) {
    // Low and steep, a few metres from the 1.5 deg line: the pull-up term alone asks for many g.
    const double a = FLARE_GLIDE_deg * RAD;
    for (double offset : {-5.0, -2.0, 2.0, 5.0}) {
        const VECTOR3 p = _V(-800, 0, std::tan(a) * (-800 - FLARE_AIM_POINT_m) + offset);
        double gammaC = FLARE_GAMMA_INITIAL_deg;
        const double n = FlareNzCommand(-12 * RAD, 8 * RAD, 125, p, 0.02, gammaC);
        EXPECT_GE(n, FLARE_NZ_MIN_g) << offset;
        EXPECT_LE(n, FLARE_NZ_MAX_g) << offset;
    }
}

TEST_F(TAEMGuidanceTest, FinalFlareSinkRateFallsWithTheWheelHeight) {
    // Error = sink rate to hold at that height less the vertical speed (up positive).
    struct Case {
        double altitude, vy, error;
    } const cases[] = {
        {MAIN_GEAR_HEIGHT_m + 50, -6.0, 3.0},  // high: at most 3 m/s held
        {MAIN_GEAR_HEIGHT_m + 10, -1.2, 0.0},  // 0.6 + 0.06 x 10
        {MAIN_GEAR_HEIGHT_m, -0.6, 0.0},       // on the wheels: 0.6 m/s
        {0.0, -4.0, 3.4},                      // below the wheel height counts as on them
        {MAIN_GEAR_HEIGHT_m + 2, 1.0, -1.72},  // climbing: pitch down
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FinalFlareSinkRateError(c.altitude, c.vy), c.error, 1e-9) << c.altitude << " " << c.vy;
}

}  // namespace
}  // namespace entry_test
