// Matrix and vector functions, rotation builders, attitude frames and angle helpers.
//
// Matrices are the host's row-major MATRIX3; angles are radians unless a name says degrees.
// Rx, Ry, Rz below are the matrices of GetRotationMatrixX/Y/Z.
#pragma once

#include <orvex/types.h>

//! Degrees per radian as the flight software uses it.
constexpr double kDegreesPerRadian = 57.29577951308232;

VECTOR3 MatrixVectorMultiply(const MATRIX3& m, const VECTOR3& v);
//! Mᵀ · v.
VECTOR3 TransposeMultiply(const MATRIX3& m, const VECTOR3& v);
MATRIX3 MatrixMultiply(const MATRIX3& a, const MATRIX3& b);

//! floor(x + 0.5): halves round up (2.5 → 3, −2.5 → −2).
int Round(double x);
//! Every component within the tolerance.
bool VectorsEqual(const VECTOR3& a, const VECTOR3& b, double tolerance);
//! Angle between a and b (0 … π), negative when (a × b) · n > 0; 0 when a or b is zero.
double SignedAngle(const VECTOR3& a, const VECTOR3& b, const VECTOR3& n);

void GetRotationMatrixX(double angle, MATRIX3& m);
void GetRotationMatrixY(double angle, MATRIX3& m);
void GetRotationMatrixZ(double angle, MATRIX3& m);
MATRIX3 GetRotationMatrixX(double angle);
MATRIX3 GetRotationMatrixY(double angle);
MATRIX3 GetRotationMatrixZ(double angle);

//! Ry(angles.y) · Rz(angles.z) · Rx(angles.x).
MATRIX3 GetMatrixFromEulerAngles(const VECTOR3& angles);
//! w = Rx(angles.x) · Ry(angles.y) · Rz(angles.z) · v.
void RotateVectorByEulerAngles(const VECTOR3& v, const VECTOR3& angles, VECTOR3& w);
VECTOR3 RotateVectorByEulerAngles(const VECTOR3& v, const VECTOR3& angles);
//! Angles about x, y, z for M = Rz · Ry · Rx.
VECTOR3 GetEulerAnglesXYZ(const MATRIX3& m);
//! (α, β, γ) for M = Ry(α) · Rz(β) · Rx(γ), returned as x = α, y = β, z = γ; at gimbal lock α = 0.
VECTOR3 GetEulerAnglesYZX(const MATRIX3& m);
//! Rotation angle (0 … π) of M and its axis. At angle 0 the axis is (1, 0, 0); near π it is taken
//! from the diagonal.
double GetAxisAngle(const MATRIX3& m, VECTOR3& axis);
//! Rodrigues rotation of v about the unit axis k by θ.
VECTOR3 RotateVector(const VECTOR3& k, double angle, const VECTOR3& v);

//! Frame with columns d, r × d, r, where r is a reference perpendicular to d rotated about d by angle.
MATRIX3 GetFrameFromDirection(const VECTOR3& d, double angle);
//! Pointing frame for the direction of Ry(angle1) · Rz(angle2), rolled by roll (> 0 only).
//! Writes its elements to the debug line and the log on every call.
MATRIX3 GetPointingMatrix(double angle1, double angle2, double roll);
//! Rows x̂, ŷ, ẑ of the local-vertical local-horizontal frame (ẑ to the body centre); with
//! changeHandedness the middle row is −ŷ. Identity for a zero position or velocity or for a
//! position parallel to the velocity.
MATRIX3 GetGlobalToLVLHMatrix(const VECTOR3& position, const VECTOR3& velocity, bool changeHandedness);
//! Turns the host's global rotation matrix of the vessel into the GPC software's inertial frame.
MATRIX3 ConvertGlobalToInertialMatrix(const MATRIX3& rotation);

//! [deg] 0.5 · rate² · a · b / c, 0 for |rate| ≤ 1e-5.
double GetNullRatesAngle(double rate, double a, double b, double c);
//! [deg] c / (a · b) · t.
double GetRotationRateChange(double a, double b, double c, double t);
