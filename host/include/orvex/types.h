// Value types and handles shared by the host and every vessel module.
//
// Frames are left-handed: vessel x to starboard, y up, z forward. Units are SI
// and radians unless a name says otherwise.
#pragma once

#include <cmath>
#include <cstdint>

using DWORD = std::uint32_t;
using UINT = unsigned int;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = int;
using LONG = std::int32_t;

constexpr double PI = 3.14159265358979323846;
constexpr double PI05 = PI / 2.0;
constexpr double PI2 = PI * 2.0;
// Multiply degrees by RAD to get radians: 90 * RAD is about 1.5708, the value of PI05. DEG undoes
// it.
constexpr double RAD = PI / 180.0;  //!< degrees to radians
constexpr double DEG = 180.0 / PI;  //!< radians to degrees
constexpr double GGRAV = 6.67259e-11;  //!< [m^3 kg^-1 s^-2] gravitational constant the flight software uses

// Stays an aggregate with x, y, z in this order: _V and the operators below fill it by position
// from a braced list, so reordering the members would silently swap axes. A default-constructed
// vector is zero.
struct VECTOR3 {
    double x = 0.0, y = 0.0, z = 0.0;
    // Returns a reference, so v[1] = 2 writes y. Any index other than 0 or 1 selects z, so callers
    // keep i within 0..2.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct VECTOR4 {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
};

//! Row-major 3x3 matrix.
struct MATRIX3 {
    // The first digit is the row, the second the column. Without arguments this is the zero
    // matrix, not a rotation; start from identity() for that.
    double m11 = 0, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 0, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 0;
};

inline VECTOR3 _V(double x, double y, double z) { return VECTOR3{x, y, z}; }
inline MATRIX3 _M(double m11, double m12, double m13, double m21, double m22, double m23, double m31,
                  double m32, double m33) {
    return MATRIX3{m11, m12, m13, m21, m22, m23, m31, m32, m33};
}
inline MATRIX3 identity() { return _M(1, 0, 0, 0, 1, 0, 0, 0, 1); }

inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 operator-(const VECTOR3& a) { return {-a.x, -a.y, -a.z}; }
inline VECTOR3 operator*(const VECTOR3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline VECTOR3 operator*(double f, const VECTOR3& a) { return a * f; }
// The divisor is not checked: zero gives infinities or NaN, which is why unit() tests the length
// first.
inline VECTOR3 operator/(const VECTOR3& a, double f) { return {a.x / f, a.y / f, a.z / f}; }
inline VECTOR3& operator+=(VECTOR3& a, const VECTOR3& b) { return a = a + b; }
inline VECTOR3& operator-=(VECTOR3& a, const VECTOR3& b) { return a = a - b; }
inline VECTOR3& operator*=(VECTOR3& a, double f) { return a = a * f; }
inline VECTOR3& operator/=(VECTOR3& a, double f) { return a = a / f; }
// Exact comparison without a tolerance: results that differ only by rounding are unequal, and a
// vector holding NaN does not equal itself.
inline bool operator==(const VECTOR3& a, const VECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline double dotp(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments matters, as swapping them flips the sign. (1,0,0) with (0,1,0) gives
// (0,0,1), so starboard by up gives forward in the vessel frame.
inline VECTOR3 crossp(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
inline double length(const VECTOR3& a) { return std::sqrt(dotp(a, a)); }
inline double dist(const VECTOR3& a, const VECTOR3& b) { return length(a - b); }
//! Unit vector along a; the zero vector stays zero.
inline VECTOR3 unit(const VECTOR3& a) {
    const double l = length(a);
    // The test is false for a NaN length too, so such a vector comes back unchanged. Otherwise
    // (0,3,4) has length 5 and becomes (0,0.6,0.8).
    return l > 0.0 ? a / l : a;
}
inline void normalise(VECTOR3& a) { a = unit(a); }

// Treats v as a column: each result component is one row of m times v. With the vessel-to-global
// matrix of GetRotationMatrix it turns a vessel direction into a global one.
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
//! Transposed matrix times vector (the inverse rotation for a rotation matrix).
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
    // Sums down the columns of m, which saves building transp(m). If m has the rows (0,-1,0),
    // (1,0,0), (0,0,1), mul takes (1,0,0) to (0,1,0) and tmul takes that back to (1,0,0).
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}
// The right-hand matrix acts first: mul(mul(a, b), v) equals mul(a, mul(b, v)) up to rounding.
inline MATRIX3 mul(const MATRIX3& a, const MATRIX3& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
            a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
            a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
            a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
            a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33};
}
inline MATRIX3 transp(const MATRIX3& m) {
    return {m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33};
}
// Scales every element, so a rotation matrix scaled by anything but 1 or -1 no longer has tmul as
// its inverse. Matrix products go through mul.
inline MATRIX3 operator*(const MATRIX3& m, double f) {
    return {m.m11 * f, m.m12 * f, m.m13 * f, m.m21 * f, m.m22 * f, m.m23 * f, m.m31 * f, m.m32 * f, m.m33 * f};
}
inline MATRIX3 operator+(const MATRIX3& a, const MATRIX3& b) {
    return {a.m11 + b.m11, a.m12 + b.m12, a.m13 + b.m13, a.m21 + b.m21, a.m22 + b.m22,
            a.m23 + b.m23, a.m31 + b.m31, a.m32 + b.m32, a.m33 + b.m33};
}

// ---- Opaque handles. Each points to a host-owned record; null means "none". ----
struct OrvexObject;
// Each tag is a separate incomplete type, so passing a thruster handle where a propellant handle
// is expected does not compile.
struct OrvexThruster;
struct OrvexThrusterGroup;
struct OrvexPropellant;
struct OrvexAttachment;
struct OrvexAirfoil;
struct OrvexControlSurface;
struct OrvexMesh;
struct OrvexDevMesh;
struct OrvexSurface;
struct OrvexFile;
struct OrvexVisual;
struct OrvexAnimationComponent;
// Both HINSTANCE and HMODULE point to this type, so the two are interchangeable.
struct OrvexModule;
struct OrvexAnnotation;
struct OrvexWindow;
struct OrvexTexture;

using OBJHANDLE = OrvexObject*;
using THRUSTER_HANDLE = OrvexThruster*;
using THGROUP_HANDLE = OrvexThrusterGroup*;
using PROPELLANT_HANDLE = OrvexPropellant*;
using ATTACHMENTHANDLE = OrvexAttachment*;
using AIRFOILHANDLE = OrvexAirfoil*;
using CTRLSURFHANDLE = OrvexControlSurface*;
using MESHHANDLE = OrvexMesh*;
using DEVMESHHANDLE = OrvexDevMesh*;
using SURFHANDLE = OrvexSurface*;
using FILEHANDLE = OrvexFile*;  //!< a class configuration, scenario or host-opened file
using VISHANDLE = OrvexVisual*;
using ANIMATIONCOMPONENT_HANDLE = OrvexAnimationComponent*;
using HINSTANCE = OrvexModule*;
using HMODULE = OrvexModule*;
using NOTEHANDLE = OrvexAnnotation*;
using HWND = OrvexWindow*;
using TEXHANDLE = OrvexTexture*;
