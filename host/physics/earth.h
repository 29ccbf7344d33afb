// Earth, its atmosphere and the Sun: pure functions of position and time, no host state.
//
// Frames (all left-handed):
//   global      inertial, Earth at the origin, y toward the ecliptic north, x toward the equinox
//   equatorial  the global frame turned about x by the obliquity: y along Earth's rotation axis
//   planet      the equatorial frame turned with Earth's daily rotation (x at longitude 0)
//   horizon     at a point: x east, y up, z north
#pragma once

#include <orvex/physics.h>
#include <orvex/types.h>

namespace orvex::host::physics::earth {

constexpr double kMu = 3.986004418e14;  //!< [m^3/s^2]
constexpr double kMass = kMu / GGRAV;   //!< [kg] so that GGRAV * mass is kMu
constexpr double kRadius = 6.371e6;     //!< [m] mean radius, the flat terrain's level
constexpr double kJ2 = 1.0826e-3;
constexpr double kObliquity = 23.4458878 * RAD;           //!< [rad]
constexpr double kSiderealDay = 86400.0 / 1.00273790935;  //!< [s] 86164.09
constexpr double kRotationRate = PI2 / kSiderealDay;      //!< [rad/s]
constexpr double kSeaLevelPressure = 101325.0;            //!< [Pa]
constexpr double kAU = 1.495978707e11;                    //!< [m]
constexpr double kSunMass = 1.98847e30;                   //!< [kg]
constexpr double kSunRadius = 6.957e8;                    //!< [m]

//! Equatorial -> global. A constant, read by every gravity evaluation with J2.
extern const MATRIX3 kObliquityMatrix;
inline const MATRIX3& obliquityMatrix() {
    return kObliquityMatrix;
}
//! Rotation angle of the planet frame about the axis at a time (Greenwich sidereal angle).
double rotationAngle(double mjd);
//! Planet frame -> global at a rotation angle.
MATRIX3 planetMatrix(double rotationAngle);
//! Rotation vector w of the planet in the global frame, such that a planet-fixed point moves
//! at crossp(w, r). A constant, read several times per vessel and frame.
extern const VECTOR3 kRotationVector;
inline const VECTOR3& rotationVector() {
    return kRotationVector;
}

//! Planet-frame point of a longitude, latitude [rad] and radius [m].
VECTOR3 equToLocal(double lng, double lat, double rad);
void localToEqu(const VECTOR3& loc, double& lng, double& lat, double& rad);

//! Columns east, up, north of the horizon frame at a planet-frame point, in the planet frame.
MATRIX3 horizonAxesLocal(double lng, double lat);

//! Sun position [m] in the global frame at a date (low-precision solar ephemeris).
VECTOR3 sunPosition(double mjd);

//! US Standard Atmosphere 1976 at a geometric altitude [m]; above 1000 km the last layer's
//! exponential decay continues. Below -5 km the values at -5 km hold.
ATMPARAM atmosphere(double altitude_m);
double speedOfSound(double temperature_K);

//! Gravitational acceleration at a global position: point mass, plus J2 when j2 is set.
VECTOR3 gravity(const VECTOR3& r, bool j2);

}  // namespace orvex::host::physics::earth
