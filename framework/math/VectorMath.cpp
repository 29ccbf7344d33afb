/*
 * Supplies the vector and matrix helpers for attitude work: products, axis rotations, Euler
 * angles, axis and angle, and reference frames. The frame builders compose the rotation helpers
 * and assemble the result by rows or by columns. Angles go in as radians, while the two rate
 * functions at the end scale their results to degrees. The Euler functions do not share one
 * rotation order, so check the order before pairing two of them.
 */
#include "math/VectorMath.h"

#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

//! Obliquity of the frame the GPC software works in, relative to the host's global frame.
const double kObliquity = 23.4458878 * PI / 180.0;

MATRIX3 FromRows(const VECTOR3& r1, const VECTOR3& r2, const VECTOR3& r3) {
    return _M(r1.x, r1.y, r1.z, r2.x, r2.y, r2.z, r3.x, r3.y, r3.z);
}

MATRIX3 FromColumns(const VECTOR3& c1, const VECTOR3& c2, const VECTOR3& c3) {
    return _M(c1.x, c2.x, c3.x, c1.y, c2.y, c3.y, c1.z, c2.z, c3.z);
}

// The test is per component, so it expects a vector of unit length.
bool NearVertical(const VECTOR3& v) {
    return VectorsEqual(v, _V(0, 1, 0), 0.01) || VectorsEqual(v, _V(0, -1, 0), 0.01);
}

}  // namespace

VECTOR3 MatrixVectorMultiply(const MATRIX3& m, const VECTOR3& v) {
    return mul(m, v);
}

VECTOR3 TransposeMultiply(const MATRIX3& m, const VECTOR3& v) {
    return tmul(m, v);
}

MATRIX3 MatrixMultiply(const MATRIX3& a, const MATRIX3& b) {
    return mul(a, b);
}

int Round(double x) {
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(x + 0.5));
}

bool VectorsEqual(const VECTOR3& a, const VECTOR3& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

double SignedAngle(const VECTOR3& a, const VECTOR3& b, const VECTOR3& n) {
    if (length(a) == 0.0 || length(b) == 0.0) return 0.0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
    const double angle = std::acos(std::clamp(dotp(unit(a), unit(b)), -1.0, 1.0));
    // Parallel and opposite vectors have a zero cross product, so they take the unnegated angle, 0
    // or pi.
    return dotp(crossp(a, b), n) > 0.0 ? -angle : angle;
}

void GetRotationMatrixX(double angle, MATRIX3& m) {
    const double c = std::cos(angle), s = std::sin(angle);
    m = _M(1, 0, 0, 0, c, -s, 0, s, c);
}

void GetRotationMatrixY(double angle, MATRIX3& m) {
    const double c = std::cos(angle), s = std::sin(angle);
    m = _M(c, 0, s, 0, 1, 0, -s, 0, c);
}

void GetRotationMatrixZ(double angle, MATRIX3& m) {
    const double c = std::cos(angle), s = std::sin(angle);
    m = _M(c, -s, 0, s, c, 0, 0, 0, 1);
}

MATRIX3 GetRotationMatrixX(double angle) {
    MATRIX3 m;
    GetRotationMatrixX(angle, m);
    return m;
}

MATRIX3 GetRotationMatrixY(double angle) {
    MATRIX3 m;
    GetRotationMatrixY(angle, m);
    return m;
}

MATRIX3 GetRotationMatrixZ(double angle) {
    MATRIX3 m;
    GetRotationMatrixZ(angle, m);
    return m;
}

MATRIX3 GetMatrixFromEulerAngles(const VECTOR3& angles) {
    // The rightmost factor acts first: a vector is turned about X, then Z, then Y.
    return mul(mul(GetRotationMatrixY(angles.y), GetRotationMatrixZ(angles.z)), GetRotationMatrixX(angles.x));
}

void RotateVectorByEulerAngles(const VECTOR3& v, const VECTOR3& angles, VECTOR3& w) {
    // Here the turns run Z, then Y, then X, so this is not the product GetMatrixFromEulerAngles
    // builds.
    w = mul(GetRotationMatrixX(angles.x),
            mul(GetRotationMatrixY(angles.y), mul(GetRotationMatrixZ(angles.z), v)));
}

VECTOR3 RotateVectorByEulerAngles(const VECTOR3& v, const VECTOR3& angles) {
    VECTOR3 w;
    RotateVectorByEulerAngles(v, angles, w);
    return w;
}

// Reads the angles out of a matrix composed as Z times Y times X, where m31 is minus the sine of
// the Y angle.
VECTOR3 GetEulerAnglesXYZ(const MATRIX3& m) {
    // Rounding can put a sine a hair beyond ±1; asin would then give NaN.
    return _V(std::atan2(m.m32, m.m33), -std::asin(std::clamp(m.m31, -1.0, 1.0)), std::atan2(m.m21, m.m11));
}

// Reads a matrix composed as Y times Z times X. The result holds the angles in that order, so its
// x component is the turn about Y, not about X.
VECTOR3 GetEulerAnglesYZX(const MATRIX3& m) {
    const double beta = std::asin(std::clamp(m.m21, -1.0, 1.0));
    // All four elements used below carry the cosine of the middle angle as a factor. Within about
    // 0.8 degrees of a quarter turn they are too small to rely on, and the first angle is set to 0
    // instead.
    if (std::fabs(std::fabs(m.m21) - 1.0) > 0.0001) {
        return _V(std::atan2(-m.m31, m.m11), beta, std::atan2(-m.m23, m.m22));
    }
    return _V(0.0, beta, std::atan2(m.m32, -m.m12));
}

double GetAxisAngle(const MATRIX3& m, VECTOR3& axis) {
    // The trace of a rotation is 1 + 2 cos(angle). A quarter turn about Z has trace 1, so the
    // angle is pi/2, and m21 - m12 = 2 then gives the axis (0, 0, 1).
    const double angle = std::acos(std::clamp((m.m11 + m.m22 + m.m33 - 1.0) / 2.0, -1.0, 1.0));
    const double s = std::sin(angle);
    if (s > 1e-6) {
        axis = _V(m.m32 - m.m23, m.m13 - m.m31, m.m21 - m.m12) / (2.0 * s);
    } else if (angle < PI05) {
        // No rotation: every axis is as good as any other.
        axis = _V(1, 0, 0);
    } else {
        // A half turn is M = 2kkᵀ − I: the axis comes from the largest diagonal element.
        const double xx = (m.m11 + 1.0) / 2.0, yy = (m.m22 + 1.0) / 2.0, zz = (m.m33 + 1.0) / 2.0;
        // At a half turn xx, yy and zz add up to 1, so the largest is at least 1/3 and the
        // division by its root is well conditioned. The axis sign is arbitrary, since k and -k
        // describe the same half turn.
        if (xx >= yy && xx >= zz) {
            const double x = std::sqrt(std::max(xx, 0.0));
            axis = _V(x, (m.m12 + m.m21) / (4.0 * x), (m.m13 + m.m31) / (4.0 * x));
        } else if (yy >= zz) {
            const double y = std::sqrt(std::max(yy, 0.0));
            axis = _V((m.m12 + m.m21) / (4.0 * y), y, (m.m23 + m.m32) / (4.0 * y));
        } else {
            const double z = std::sqrt(std::max(zz, 0.0));
            axis = _V((m.m13 + m.m31) / (4.0 * z), (m.m23 + m.m32) / (4.0 * z), z);
        }
        axis = unit(axis);
    }
    return angle;
}

VECTOR3 RotateVector(const VECTOR3& k, double angle, const VECTOR3& v) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Rodrigues' formula; k must have unit length, as it is not normalised here.
    return v * c + crossp(k, v) * s + k * (dotp(k, v) * (1.0 - c));
}

MATRIX3 GetFrameFromDirection(const VECTOR3& d, double angle) {
    // p is perpendicular to d by construction. Near the vertical, d.x and d.z are too small to
    // give a direction, so a fixed axis stands in. For d = (1, 0, 0) and angle 0 the frame is the
    // identity.
    const VECTOR3 p = NearVertical(d) ? _V(0, 0, 1) : unit(_V(-d.z, 0, d.x));
    const VECTOR3 r = RotateVector(d, angle, p);
    return FromColumns(d, crossp(r, d), r);
}

MATRIX3 GetPointingMatrix(double angle1, double angle2, double roll) {
    const MATRIX3 pm = mul(GetRotationMatrixY(angle1), GetRotationMatrixZ(angle2));
    // The first column is where the two turns take the X axis, and it becomes the last row of the
    // result.
    const VECTOR3 p = _V(pm.m11, pm.m21, pm.m31);
    const VECTOR3 up = NearVertical(p) ? _V(0, 0, -1) : _V(0, 1, 0);
    const VECTOR3 u = roll > 0.0 ? RotateVector(p, -roll, up) : up;
    // u need not be perpendicular to p, so the cross product has to be normalised.
    const VECTOR3 w = unit(crossp(u, p));
    const MATRIX3 m = FromRows(w, crossp(p, w), p);

    char line[400];
    std::snprintf(line, sizeof line, "m11: %f m12: %f m13 %f m21: %f m22: %f m23 %f m31: %f m32: %f m33 %f",
                  m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
    // Each call overwrites the host's debug line, cut to 255 characters, and adds a log line, so
    // calling this every frame fills the log.
    std::snprintf(oapiDebugString(), 256, "%.255s", line);
    oapiWriteLog(line);
    return m;
}

MATRIX3 GetGlobalToLVLHMatrix(const VECTOR3& position, const VECTOR3& velocity, bool changeHandedness) {
    const double r = length(position), v = length(velocity);
    if (r == 0.0 || v == 0.0) return identity();
    const VECTOR3 z = -position / r;
    // z points from the vessel to the origin, so y is opposite to the orbital angular momentum and
    // x lies on the forward side. For position (1, 0, 0) and velocity (0, 1, 0), z is (-1, 0, 0),
    // y is (0, 0, -1) and x is (0, 1, 0).
    const VECTOR3 normal = crossp(z, velocity / v);
    // Radial motion leaves the orbit plane undefined.
    if (length(normal) < 1e-12) return identity();
    const VECTOR3 y = unit(normal);
    const VECTOR3 x = crossp(y, z);
    // The flip comes after x is formed, so it changes only the middle row.
    return FromRows(x, changeHandedness ? -y : y, z);
}

MATRIX3 ConvertGlobalToInertialMatrix(const MATRIX3& rotation) {
    const double s = std::sin(kObliquity), c = std::cos(kObliquity);
    const MATRIX3 p = _M(0, 0, 1, 1, 0, 0, 0, -1, 0);
    const MATRIX3 t = _M(1, 0, 0, 0, -s, c, 0, c, s);
    // p and t each have determinant -1, so together they keep the handedness of the rotation
    // passed in.
    return transp(mul(mul(p, transp(rotation)), t));
}

double GetNullRatesAngle(double rate, double a, double b, double c) {
    if (std::fabs(rate) <= 0.00001) return 0.0;
    // Angle covered while braking to rest, rate² / (2·acceleration), with the acceleration c /
    // (a·b) that GetRotationRateChange multiplies by time. Squaring drops the sign of the rate.
    return 0.5 * rate * rate * a * b / c * kDegreesPerRadian;
}

double GetRotationRateChange(double a, double b, double c, double t) {
    return c / (a * b) * t * kDegreesPerRadian;
}
