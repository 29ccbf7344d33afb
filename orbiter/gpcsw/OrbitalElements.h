// Two-body orbital mechanics for the flight software: state vector <-> osculating elements, Kepler's
// equation, conic propagation with an optional J2 secular drift of node and periapsis, time to a
// radius, day/hour/minute/second times and LVLH-relative attitudes.
//
// Frame of the element functions: right-handed, z along the planet's axis (the host's left-handed
// frames become this one by exchanging y and z). Radians, metres, seconds, mu in m^3/s^2.
// ELEMENTS and ORBITPARAM are plain records here; these functions fill them, not the host.
#pragma once

#include <orvex/records.h>
#include <orvex/types.h>

#include <optional>

//! Exchanges y and z: the host's left-handed frames (y along the axis) <-> the elements' frame.
inline VECTOR3 SwapYZ(const VECTOR3& v) {
    return _V(v.x, v.z, v.y);
}

//! Day, hour, minute, second of a time in seconds.
struct DHMS {
    double day = 0;
    double hour = 0;
    double minute = 0;
    double second = 0;
};

//! Osculating elements of the state (r, v). prm may be null. False (records untouched) for a zero or
//! non-finite position, which has no orbit.
bool StateToElements(double mu, const VECTOR3& r, const VECTOR3& v, ELEMENTS& el, ORBITPARAM* prm);
//! Position and velocity at true anomaly nu on the conic of el.
void ElementsToState(double mu, const ELEMENTS& el, VECTOR3& r, VECTOR3& v, double trueAnomaly);

//! L − ϖ, brought into 0 … 2π for closed orbits.
double GetMeanAnomaly(const ELEMENTS& el);
//! Newton solution of Kepler's equation (elliptic E or hyperbolic H) for the mean anomaly M from the
//! first guess E0. Iterations used, or 0 when not converged (the last iterate is then in anomaly).
int SolveKeplerEquation(const ELEMENTS& el, double& anomaly, double meanAnomaly, double firstGuess,
                        double tolerance, int maxIterations);
//! True anomaly of an eccentric (e < 1) or hyperbolic (e ≥ 1) anomaly.
double EccentricToTrueAnomaly(const ELEMENTS& el, double anomaly);
//! True anomaly at the epoch of el; result of the Kepler solution.
int GetTrueAnomaly(double mu, const ELEMENTS& el, double& trueAnomaly, double tolerance, int maxIterations);
//! True anomaly a time t after the epoch of el (t may be negative); result of the Kepler solution.
int AdvanceTrueAnomaly(double mu, const ELEMENTS& el, double& trueAnomaly, double t, double tolerance,
                       int maxIterations);

//! Ω after a time t under the J2 secular drift (closed orbits only; otherwise Ω unchanged).
double PropagateAscendingNode(double mu, const ELEMENTS& el, double planetRadius, double J2, double t);
//! Argument of periapsis (ϖ − Ω) after a time t under the J2 secular drift (closed orbits only).
double PropagateArgumentOfPeriapsis(double mu, const ELEMENTS& el, double planetRadius, double J2, double t);
//! Elements a time t later: mean motion, and for planetRadius > 1e-12 the J2 drift of node and periapsis.
void PropagateElements(double mu, const ELEMENTS& in, ELEMENTS& out, double t, double planetRadius,
                       double J2);
//! State a time t after the epoch of el; result of the Kepler solution.
int PropagateStateVector(double mu, const ELEMENTS& el, VECTOR3& r, VECTOR3& v, double t, double tolerance,
                         int maxIterations, double planetRadius, double J2);

//! Time from the epoch of el to the nearer crossing of the radius (possibly in the past). Closed orbits
//! only; empty when the orbit never reaches that radius or is not closed.
std::optional<double> TimeToRadius(double radius, const ELEMENTS& el, double mu);

double DHMSToSeconds(const DHMS& time);
void SecondsToDHMS(double seconds, DHMS& time);
DHMS SecondsToDHMS(double seconds);

//! Euler angles (GetEulerAnglesYZX order) of an attitude given relative to the LVLH frame of (r, v), in
//! the frame of r and v.
VECTOR3 GetInertialAttitudeAngles(const MATRIX3& attitude, const VECTOR3& r, const VECTOR3& v);
