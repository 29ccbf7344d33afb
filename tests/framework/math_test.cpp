/*
 * Checks the framework's numeric helpers against values worked out by hand: a PID controller, a
 * time-windowed average, rotation and frame matrices, angle conversions and table interpolation.
 * The controller and the filter keep state, so their tests are sequences in which a result depends
 * on the calls before it and the steps can't be reordered. The matrix tests build the expected
 * matrix from the three basic rotations and compare element by element, or check the rows for
 * orthonormality. Degenerate input such as zero vectors, gimbal lock and empty tables has a fixed
 * expected answer instead of NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/Interpolation.h"
#include "math/MovingAverageFilter.h"
#include "math/PIDController.h"
#include "math/VectorMath.h"
#include "testing/test_host.h"

namespace {

void ExpectVectorNear(const VECTOR3& actual, const VECTOR3& expected, double tol = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectMatrixNear(const MATRIX3& a, const MATRIX3& b, double tol = 1e-12) {
    const double av[] = {a.m11, a.m12, a.m13, a.m21, a.m22, a.m23, a.m31, a.m32, a.m33};
    const double bv[] = {b.m11, b.m12, b.m13, b.m21, b.m22, b.m23, b.m31, b.m32, b.m33};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(av[i], bv[i], tol) << "element " << i;
}

// The product with the transpose is the identity for a mirror matrix as well as for a rotation, so
// this proves unit rows at right angles but not handedness.
void ExpectOrthonormal(const MATRIX3& m, double tol = 1e-12) {
    ExpectMatrixNear(mul(m, transp(m)), identity(), tol);
}

// One controller with its run. The controller lives in the case and changes as it is stepped, so
// the loop takes cases by non-const reference; outputs[i] answers steps[i], so both lists need the
// same length.
struct PidCase {
    const char* name;
    PIDController pid;
    std::vector<std::pair<double, double>> steps;  // (error, dt)
    std::vector<double> outputs;
};

}  // namespace

TEST(PIDController, StepsFollowTheTrapezoidIntegralAndTheLimits) {
    // The gains come in the order proportional, derivative, integral. In the first case the second
    // step adds (2 + 2) / 2 * 0.1 = 0.2 to the integral, which gives 2 + 0.2 = 2.2.
    std::vector<PidCase> cases = {
        {"first step has no derivative and leaves the integral",
         PIDController(1, 0, 1),
         {{2, 0.1}, {2, 0.1}},
         {2.0, 2.2}},
        {"derivative from the second step on",
         PIDController(0, 1, 0),
         {{1, 0.5}, {2, 0.5}, {2, 0.5}},
         {0.0, 2.0, 0.0}},
        {"output clamped at its limits",
         PIDController(7, 0, 0, -5, 5),
         {{1, 0.1}, {-1, 0.1}, {0.5, 0.1}},
         {5.0, -5.0, 3.5}},
        {"no derivative over a step of no length",
         PIDController(1, 1, 0),
         {{1, 0.1}, {3, 0.0}, {4, -1.0}},
         {1.0, 3.0, 4.0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_NEAR(c.pid.Step(c.steps[i].first, c.steps[i].second), c.outputs[i], 1e-12) << "step " << i;
        }
    }
}

TEST(PIDController, IntegralLimitClampsTheOutputButNotTheStoredIntegral) {
    // Integral term alone, limited to [-1, 1].
    PIDController pid(0, 0, 1, -100, 100, -1, 1);
    pid.Step(1, 1);                              // first step: integral stays 0
    // The integral gain is 1 and both ends of each step have error 1, so a step of length 1 adds
    // exactly 1.
    for (int i = 0; i < 4; ++i) pid.Step(1, 1);  // stored integral 4
    EXPECT_DOUBLE_EQ(pid.Step(1, 1), 1.0);       // 5, clamped to 1
    // A negative error winds the stored integral down from 5; the output stays at the limit until
    // the integral is back below 1.
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 1.0);  // 5
    // The step before this one averaged the errors 1 and -1 to zero, which is why the integral was
    // still 5. From here both ends are -1 and each step takes off 1.
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 1.0);  // 4
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 1.0);  // 3
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 1.0);  // 2
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 1.0);  // 1
    EXPECT_DOUBLE_EQ(pid.Step(-1, 1), 0.0);  // 0
}

TEST(PIDController, ResetMakesTheNextStepAFirstStep) {
    PIDController pid(0, 1, 1);
    pid.Step(1, 1);
    pid.Step(3, 1);
    pid.Reset();
    // Had the error 3 survived the reset, the derivative alone would give (10 - 3) / 1 = 7.
    EXPECT_DOUBLE_EQ(pid.Step(10, 1), 0.0);  // no derivative, integral back at 0
    // New gains apply without a reset: the integral has moved on, but its gain is now 0, so the
    // output is 2 * 3 = 6.
    pid.SetGains(2, 0, 0);
    EXPECT_DOUBLE_EQ(pid.Step(3, 1), 6.0);
}

TEST(MovingAverageFilter, AveragesTheValuesOfTheWindow) {
    MovingAverageFilter filter(1.0);
    EXPECT_DOUBLE_EQ(filter.GetAverage(), 0.0);
    filter.NewValue(1, 0.0);
    filter.NewValue(3, 0.5);
    EXPECT_DOUBLE_EQ(filter.GetAverage(), 2.0);
    filter.NewValue(5, 1.2);  // 1.2 - 0.0 > 1: the first value leaves
    // The values left are 3 and 5. A value is dropped when its age exceeds the window, not when it
    // equals it, so the 3 still counts below: (3 + 5 + 7) / 3 = 5.
    EXPECT_DOUBLE_EQ(filter.GetAverage(), 4.0);
    filter.NewValue(7, 1.5);  // 1.5 - 0.5 = 1 is still inside
    EXPECT_DOUBLE_EQ(filter.GetAverage(), 5.0);
}

TEST(VectorMath, RoundHalvesUp) {
    // Halves go towards plus infinity, not away from zero: -2.5 gives -2, where std::round would
    // give -3.
    const std::vector<std::pair<double, int>> cases = {
        {2.5, 3}, {-2.5, -2}, {2.4999, 2}, {-0.5, 0}, {-0.51, -1}};
    for (const auto& [x, expected] : cases) EXPECT_EQ(Round(x), expected) << x;
}

TEST(VectorMath, SignedAngleIsNegativeWhenTheCrossProductPointsAlongTheNormal) {
    // x cross y is +z, along the normal, hence -90°. Opposite vectors have a zero cross product
    // and so no side; for them the result is +180°.
    EXPECT_NEAR(SignedAngle(_V(1, 0, 0), _V(0, 1, 0), _V(0, 0, 1)), -PI05, 1e-12);
    EXPECT_NEAR(SignedAngle(_V(1, 0, 0), _V(0, 1, 0), _V(0, 0, -1)), PI05, 1e-12);
    EXPECT_NEAR(SignedAngle(_V(2, 0, 0), _V(-3, 0, 0), _V(0, 0, 1)), PI, 1e-12);
    // Parallel and zero vectors give no NaN.
    EXPECT_NEAR(SignedAngle(_V(1, 1, 0), _V(2, 2, 0), _V(0, 0, 1)), 0.0, 1e-7);
    EXPECT_DOUBLE_EQ(SignedAngle(_V(0, 0, 0), _V(1, 0, 0), _V(0, 0, 1)), 0.0);
}

TEST(VectorMath, RotationMatricesTurnCounterClockwiseAboutTheirAxis) {
    // The three checks go round the cycle y to z, z to x, x to y. A transposed matrix would give
    // the negated vector.
    ExpectVectorNear(mul(GetRotationMatrixX(PI05), _V(0, 1, 0)), _V(0, 0, 1));
    ExpectVectorNear(mul(GetRotationMatrixY(PI05), _V(0, 0, 1)), _V(1, 0, 0));
    ExpectVectorNear(mul(GetRotationMatrixZ(PI05), _V(1, 0, 0)), _V(0, 1, 0));
    MATRIX3 m;
    GetRotationMatrixZ(0.3, m);
    ExpectMatrixNear(m, GetRotationMatrixZ(0.3));
}

TEST(VectorMath, EulerAnglesRoundTrip) {
    // The angles come back in the order of the factors, (y, z, x), whereas
    // GetMatrixFromEulerAngles takes (x, y, z). That is why 0.3, 0.2, 0.1 turns into 0.1, 0.3, 0.2
    // below.
    const MATRIX3 yzx = mul(mul(GetRotationMatrixY(0.3), GetRotationMatrixZ(0.2)), GetRotationMatrixX(0.1));
    ExpectVectorNear(GetEulerAnglesYZX(yzx), _V(0.3, 0.2, 0.1));
    // The component order of GetMatrixFromEulerAngles is (x, y, z).
    ExpectMatrixNear(GetMatrixFromEulerAngles(_V(0.1, 0.3, 0.2)), yzx);

    const MATRIX3 zyx = mul(mul(GetRotationMatrixZ(-0.4), GetRotationMatrixY(0.25)), GetRotationMatrixX(1.1));
    ExpectVectorNear(GetEulerAnglesXYZ(zyx), _V(1.1, 0.25, -0.4));

    // Gimbal lock: β = 90°, the remaining rotation goes into γ.
    const MATRIX3 locked = mul(GetRotationMatrixZ(PI05), GetRotationMatrixX(0.7));
    // With z at 90° the y and x rotations act about the same axis, so just their sum is
    // determined. The convention puts 0 into y and leaves 0.7 to x.
    const VECTOR3 a = GetEulerAnglesYZX(locked);
    EXPECT_DOUBLE_EQ(a.x, 0.0);
    EXPECT_NEAR(a.y, PI05, 1e-7);
    // Reorders (y, z, x) to (x, y, z). Comparing the rebuilt matrix checks the lock without
    // relying on how the angle was shared out.
    ExpectMatrixNear(GetMatrixFromEulerAngles(_V(a.z, a.x, a.y)), locked, 1e-7);
}

TEST(VectorMath, RotateVectorByEulerAnglesAppliesZThenYThenX) {
    const VECTOR3 angles = _V(0.2, -0.5, 1.3);
    const VECTOR3 v = _V(1, 2, 3);
    const VECTOR3 expected =
        mul(GetRotationMatrixX(0.2), mul(GetRotationMatrixY(-0.5), mul(GetRotationMatrixZ(1.3), v)));
    ExpectVectorNear(RotateVectorByEulerAngles(v, angles), expected);
    // The arguments are axis, angle, vector: x turned by 90° about z gives y.
    ExpectVectorNear(RotateVector(_V(0, 0, 1), PI05, _V(1, 0, 0)), _V(0, 1, 0));
}

TEST(VectorMath, AxisAngleIsDefinedForEveryRotation) {
    VECTOR3 axis;
    EXPECT_NEAR(GetAxisAngle(GetRotationMatrixY(0.8), axis), 0.8, 1e-12);
    ExpectVectorNear(axis, _V(0, 1, 0));

    // No rotation: angle 0 with a unit axis.
    EXPECT_DOUBLE_EQ(GetAxisAngle(identity(), axis), 0.0);
    ExpectVectorNear(axis, _V(1, 0, 0));

    // Rounding that puts the trace a hair above 3 gives no NaN.
    MATRIX3 nearlyIdentity = identity();
    // An unclamped (trace - 1) / 2 would exceed 1 here, outside the domain of the arccosine.
    nearlyIdentity.m11 = 1.0 + 1e-15;
    EXPECT_FALSE(std::isnan(GetAxisAngle(nearlyIdentity, axis)));

    // A half turn about a tilted axis: the axis comes back (up to its sign).
    const VECTOR3 k = unit(_V(1, 2, -2));
    // This is 2kkᵀ - I, the rotation by 180° about k. It is symmetric, so the differences of
    // mirrored elements, which give the axis for other angles, are all zero.
    const MATRIX3 halfTurn =
        _M(2 * k.x * k.x - 1, 2 * k.x * k.y, 2 * k.x * k.z, 2 * k.y * k.x, 2 * k.y * k.y - 1, 2 * k.y * k.z,
           2 * k.z * k.x, 2 * k.z * k.y, 2 * k.z * k.z - 1);
    EXPECT_NEAR(GetAxisAngle(halfTurn, axis), PI, 1e-7);
    EXPECT_NEAR(std::fabs(dotp(axis, k)), 1.0, 1e-12);
}

TEST(VectorMath, FrameFromDirectionHasTheDirectionAsFirstColumn) {
    // With a second argument of 0 this equals a turn of 90° about z; the first column is m11, m21,
    // m31 = (0, 1, 0).
    ExpectMatrixNear(GetFrameFromDirection(_V(0, 1, 0), 0), _M(0, -1, 0, 1, 0, 0, 0, 0, 1));
    const VECTOR3 d = unit(_V(1, 0.5, -2));
    const MATRIX3 f = GetFrameFromDirection(d, 0.7);
    ExpectOrthonormal(f);
    ExpectVectorNear(_V(f.m11, f.m21, f.m31), d);
}

TEST(VectorMath, PointingMatrixLogsItsElements) {
    // GetPointingMatrix writes to the log and to the debug line, so a host has to exist before the
    // call.
    orvex::testing::TestHost t;
    const MATRIX3 m = GetPointingMatrix(0.4, 0.3, 0.2);
    ExpectOrthonormal(m);
    const MATRIX3 p = mul(GetRotationMatrixY(0.4), GetRotationMatrixZ(0.3));
    // The pointing direction, the first column of p, ends up as the last row of the result.
    ExpectVectorNear(_V(m.m31, m.m32, m.m33), _V(p.m11, p.m21, p.m31));
    EXPECT_TRUE(t.logContains("m11: "));
    EXPECT_EQ(std::string(oapiDebugString()).rfind("m11: ", 0), 0u);
    // Pointing straight up uses another up vector and stays well defined.
    ExpectOrthonormal(GetPointingMatrix(0, PI05, 0));
}

TEST(VectorMath, LvlhFrameAndItsDegenerateCases) {
    const VECTOR3 r = _V(7e6, 0, 0), v = _V(0, 0, 7.5e3);
    const MATRIX3 m = GetGlobalToLVLHMatrix(r, v, false);
    ExpectOrthonormal(m);
    ExpectVectorNear(mul(m, -r / length(r)), _V(0, 0, 1));  // z towards the centre
    ExpectVectorNear(mul(m, v / length(v)), _V(1, 0, 0));   // x along a circular velocity
    // The flag negates the y row and keeps the x row.
    const MATRIX3 flipped = GetGlobalToLVLHMatrix(r, v, true);
    ExpectVectorNear(_V(flipped.m21, flipped.m22, flipped.m23), -_V(m.m21, m.m22, m.m23));
    ExpectVectorNear(_V(flipped.m11, flipped.m12, flipped.m13), _V(m.m11, m.m12, m.m13));

    // Without a position, without a velocity, or with both on one line there is no orbital plane
    // to take the y axis from; the answer is then the identity.
    ExpectMatrixNear(GetGlobalToLVLHMatrix(_V(0, 0, 0), v, false), identity());
    ExpectMatrixNear(GetGlobalToLVLHMatrix(r, _V(0, 0, 0), false), identity());
    ExpectMatrixNear(GetGlobalToLVLHMatrix(r, _V(-10, 0, 0), false), identity());
}

TEST(VectorMath, GlobalToInertialKeepsARotation) {
    // Both factors below have determinant -1, so their product is a proper rotation.
    const double e = 23.4458878 * PI / 180.0;
    // For the identity the result is (P · T)ᵀ.
    ExpectMatrixNear(ConvertGlobalToInertialMatrix(identity()),
                     transp(mul(_M(0, 0, 1, 1, 0, 0, 0, -1, 0),
                                _M(1, 0, 0, 0, -std::sin(e), std::cos(e), 0, std::cos(e), std::sin(e)))));
    ExpectOrthonormal(ConvertGlobalToInertialMatrix(GetMatrixFromEulerAngles(_V(0.3, -1.0, 2.0))));
}

TEST(VectorMath, AngleHelpersInDegrees) {
    EXPECT_NEAR(GetNullRatesAngle(0.1, 2, 3, 4), 0.5 * 0.01 * 2 * 3 / 4 * kDegreesPerRadian, 1e-12);
    // The formula would give a tiny positive angle; a rate this small counts as none and returns
    // exactly 0.
    EXPECT_DOUBLE_EQ(GetNullRatesAngle(0.00001, 2, 3, 4), 0.0);
    EXPECT_NEAR(GetRotationRateChange(2, 3, 4, 5), 4.0 / 6.0 * 5 * kDegreesPerRadian, 1e-12);
    EXPECT_TRUE(VectorsEqual(_V(1, 2, 3), _V(1.005, 1.995, 3), 0.01));
    EXPECT_FALSE(VectorsEqual(_V(1, 2, 3), _V(1.02, 2, 3), 0.01));
}

TEST(Interpolation, IntervalIndicesAtInnerPointsAndOutside) {
    const std::vector<double> t = {0, 1, 2};
    struct Case {
        double x;
        int interval;       // an inner entry ends its interval
        int arrayInterval;  // an inner entry starts its interval
    };
    // At the inner point 1 the two functions differ: GetIntervalIndex stays in [0, 1],
    // GetArrayIntervalIndex moves to [1, 2]. Outside the table both hold the first or last
    // interval.
    const std::vector<Case> cases = {{-1, 0, 0},  {0, 0, 0}, {0.5, 0, 0}, {1, 0, 1},
                                     {1.5, 1, 1}, {2, 1, 1}, {5, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetIntervalIndex(t, c.x), c.interval) << c.x;
        EXPECT_EQ(GetArrayIntervalIndex(t.data(), 3, c.x), c.arrayInterval) << c.x;
    }
    // Too short a table has only interval 0.
    EXPECT_EQ(GetArrayIntervalIndex(t.data(), 1, 5), 0);
    EXPECT_EQ(GetArrayIntervalIndex(t.data(), 0, 5), 0);
    EXPECT_EQ(GetIntervalIndex({}, 5), 0);
}

TEST(Interpolation, LinearInsideAndExtrapolatedOutside) {
    struct Case {
        std::vector<double> xs, ys;
        double x, y;
    };
    // Outside the table the end interval's line goes on: from (1, 10) to (3, 0) the slope is -5,
    // so x = 4 gives -5. A single point is a constant.
    const std::vector<Case> cases = {
        {{0, 1}, {0, 10}, 2, 20},       {{0, 1}, {0, 10}, -1, -10},     {{0, 1, 3}, {0, 10, 0}, 2, 5},
        {{0, 1, 3}, {0, 10, 0}, 1, 10}, {{0, 1, 3}, {0, 10, 0}, 4, -5}, {{5}, {7}, 100, 7},
        {{0, 1, 1}, {0, 1, 5}, 3, 1},  // a last interval of no width gives its first value, no NaN
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TableInterpolate(c.xs, c.ys, c.x), c.y) << c.x;
    // The arguments are x0, y0, x1, y1, x. Equal x0 and x1 return y0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(LinearInterpolate(2, 3, 2, 9, 2), 3.0);
    EXPECT_DOUBLE_EQ(LinearInterpolate(0, 0, 4, 8, 1), 2.0);
}
