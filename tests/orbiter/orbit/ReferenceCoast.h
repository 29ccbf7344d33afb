// An independent reference for trajectory tests: point-mass plus J2 gravity in the flight software's
// planet-centred frame (left-handed, y along the axis) and a fourth-order Runge-Kutta coast through it,
// so a solution can be checked against an integration that shares no code with the one it came from.
#pragma once

#include <orvex/types.h>

#include <algorithm>
#include <cmath>

namespace orbit_test {

struct ReferenceGravity {
    double mu;      //!< [m^3/s^2]
    double radius;  //!< [m] reference radius of J2
    double J2;

    //! [m/s^2] at p.
    VECTOR3 operator()(const VECTOR3& p) const {
        const double r = length(p);
        const double s2 = p.y * p.y / (r * r);
        const double k = 1.5 * J2 * mu * radius * radius / (r * r * r * r * r);
        return -p * (mu / (r * r * r)) - _V(p.x * (1 - 5 * s2), p.y * (3 - 5 * s2), p.z * (1 - 5 * s2)) * k;
    }
};

//! Flies (p, v) over t [s] (t > 0) in equal steps of at most h [s] under gravity and a constant extra
//! acceleration [m/s^2] (a burn's thrust / mass).
inline void ReferenceBurn(const ReferenceGravity& g, const VECTOR3& acceleration, VECTOR3& p, VECTOR3& v,
                          double t, double h = 1.0) {
    const int n = std::max(1, static_cast<int>(std::ceil(t / h)));
    const double dt = t / n;
    auto a = [&](const VECTOR3& x) { return g(x) + acceleration; };
    for (int i = 0; i < n; ++i) {
        const VECTOR3 k1v = a(p), k1p = v;
        const VECTOR3 k2v = a(p + k1p * (dt / 2)), k2p = v + k1v * (dt / 2);
        const VECTOR3 k3v = a(p + k2p * (dt / 2)), k3p = v + k2v * (dt / 2);
        const VECTOR3 k4v = a(p + k3p * dt), k4p = v + k3v * dt;
        p += (k1p + k2p * 2 + k3p * 2 + k4p) * (dt / 6);
        v += (k1v + k2v * 2 + k3v * 2 + k4v) * (dt / 6);
    }
}

//! Coasts (p, v) over t [s] (t > 0) in equal steps of at most h [s].
inline void ReferenceCoast(const ReferenceGravity& g, VECTOR3& p, VECTOR3& v, double t, double h = 1.0) {
    ReferenceBurn(g, _V(0, 0, 0), p, v, t, h);
}

}  // namespace orbit_test
