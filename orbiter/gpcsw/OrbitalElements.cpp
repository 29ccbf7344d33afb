/*
 * Converts between a position and velocity and a set of conic elements, and moves either forward
 * in time, with optional J2 drift of the orbit's orientation. The reference plane is x-y, with z
 * as its normal. Elements carry the place along the orbit as a mean longitude L, so getting back
 * to a state goes from L to mean anomaly, through Kepler's equation to eccentric or hyperbolic
 * anomaly, then to true anomaly and the vectors. The same functions serve closed and hyperbolic
 * orbits: a is negative and angles along the path are signed and unwrapped for hyperbolas, while
 * closed orbits wrap at 2π. No state is kept between calls; times are offsets in seconds from the
 * moment the elements describe.
 */
#include "gpcsw/OrbitalElements.h"

#include <math/VectorMath.h>

#include <algorithm>
#include <cmath>

namespace {

//! Below this a quantity counts as zero (node vector, eccentricity, near-radial guard factor).
constexpr double kTiny = 1e-12;

//! x modulo 2π, in 0 … 2π.
double Wrap2Pi(double x) {
    // fmod keeps the sign of x, so −1 stays −1 and becomes about 5.283 on the next line. A
    // negative x too small to register in the sum gives PI2 itself, so the upper end is included.
    x = std::fmod(x, PI2);
    return x < 0.0 ? x + PI2 : x;
}

//! acos of a cosine that rounding may have pushed just outside −1 … 1.
double SafeAcos(double c) {
    return std::acos(std::clamp(c, -1.0, 1.0));
}

//! An eccentricity of exactly 1 has no conic formulas of its own; it is treated as just hyperbolic.
double NudgedEccentricity(double e) {
    return e == 1.0 ? e + kTiny : e;
}

// The absolute value lets hyperbolas, whose a is negative, share the formula.
double MeanMotion(double mu, double a) {
    return std::sqrt(mu / std::pow(std::abs(a), 3));
}

//! Starting value of the hyperbolic anomaly for the mean anomaly M (odd in M, so approaching
//! branches with M < 0 start on the right side).
double HyperbolicFirstGuess(double M, double e) {
    // The 1.8 keeps the logarithm positive even at M = 0, where the guess is ln 1.8, about 0.59;
    // copysign then restores the side of periapsis.
    return std::copysign(std::log(2.0 * std::abs(M) / e + 1.8), M);
}

}  // namespace

// Derives the elements from the angular momentum, node and eccentricity vectors. Returns false,
// with el and prm untouched, for a zero or non-finite position or a non-finite velocity; prm may
// be null.
bool StateToElements(double mu, const VECTOR3& r, const VECTOR3& vIn, ELEMENTS& el, ORBITPARAM* prm) {
    const double rl = length(r);
    if (!(rl > 0.0) || !std::isfinite(rl) || !std::isfinite(length(vIn))) return false;

    VECTOR3 v = vIn;
    VECTOR3 h = crossp(r, v);
    if (mu * kTiny * rl > dotp(h, h)) {
        // Almost radial: a tiny horizontal speed gives the state a plane and a finite eccentricity vector.
        const VECTOR3 radial = r * (dotp(r, v) / (rl * rl));
        // This speed makes h² equal mu·kTiny·rl, exactly the threshold tested above, so the
        // substitute orbit sits at the edge of what is accepted as it is.
        v = radial + unit(crossp(r, _V(0, 0, 1))) * std::sqrt(mu * kTiny / rl);
        h = crossp(r, v);
    }
    const double hl = length(h);
    // The z axis crossed with h: it points to the ascending node and vanishes when the orbit lies
    // in the x-y plane.
    const VECTOR3 n = _V(-h.y, h.x, 0.0);
    const double nl = length(n);
    double energy = 0.5 * dotp(v, v) - mu / rl;
    // A parabola would make a infinite in the division below.
    if (energy == 0.0) energy = kTiny;

    const VECTOR3 ecc = (crossp(v, h) * (rl / mu) - r) / rl;
    double e = length(ecc);
    // Moves e off 1 to the side the energy indicates, so that e and the sign of a agree on whether
    // the orbit is closed.
    if (e > 1.0 - kTiny && e < 1.0 + kTiny) e = energy >= 0.0 ? 1.0 + kTiny : 1.0 - kTiny;

    const bool equatorial = nl < kTiny;
    const bool circular = e < kTiny;
    const bool hyperbolic = e >= 1.0;

    const double a = -mu / (2.0 * energy);
    // A zero h has no direction, so the inclination falls back to the latitude of the position.
    const double inc = hl > 0.0 ? SafeAcos(h.z / hl) : std::asin(r.z / rl);

    double node = 0.0;
    if (!equatorial) {
        node = SafeAcos(n.x / nl);
        if (n.y < 0.0) node = PI2 - node;
    }

    double argPeriapsis = 0.0;
    if (!circular) {
        if (equatorial) {
            argPeriapsis = std::atan2(ecc.y, ecc.x);
            // A retrograde orbit runs clockwise seen from +z, so the angle measured in the
            // direction of motion has the opposite sign.
            if (h.z < 0.0) argPeriapsis = -argPeriapsis;
        } else {
            argPeriapsis = SafeAcos(dotp(n, ecc) / (nl * e));
            if (ecc.z < 0.0) argPeriapsis = PI2 - argPeriapsis;
        }
    }

    double trueAnomaly = 0.0;
    bool approaching = false;
    if (!circular) {
        trueAnomaly = SafeAcos(dotp(ecc, r) / (e * rl));
        // acos covers only half a turn; a negative r·v means the vehicle is falling towards
        // periapsis, in the other half.
        if (dotp(r, v) < 0.0) {
            trueAnomaly = PI2 - trueAnomaly;
            approaching = true;
        }
    } else if (equatorial) {
        // With neither periapsis nor node to measure from, the angle runs from the x axis. On the
        // second half of the turn x is growing again: at r along −y with v along +x, acos gives
        // π/2 and the result is 3π/2.
        trueAnomaly = SafeAcos(r.x / rl);
        if (v.x > 0.0) {
            trueAnomaly = PI2 - trueAnomaly;
            approaching = true;
        }
    } else {
        trueAnomaly = SafeAcos(dotp(n, r) / (nl * rl));
        // Here the angle runs from the ascending node; moving back towards the node means the
        // second half of the turn.
        if (dotp(n, v) > 0.0) {
            trueAnomaly = PI2 - trueAnomaly;
            approaching = true;
        }
    }

    const double longitudePeriapsis = Wrap2Pi(node + argPeriapsis);

    double anomaly = 0.0;
    double meanAnomaly = 0.0;
    if (hyperbolic) {
        const double q = (1.0 - rl / a) / e;
        // q is the hyperbolic cosine of the anomaly. At periapsis rounding can put it below 1,
        // where acosh has no real value.
        anomaly = q <= 1.0 ? 0.0 : std::acosh(q);
        if (approaching) anomaly = -anomaly;
        meanAnomaly = e * std::sinh(anomaly) - anomaly;
    } else if (circular) {
        // Every anomaly is the same on a circle; taking the true one keeps the position in L.
        anomaly = trueAnomaly;
        meanAnomaly = trueAnomaly;
    } else {
        anomaly = SafeAcos((1.0 - rl / a) / e);
        if (approaching) anomaly = PI2 - anomaly;
        meanAnomaly = anomaly - e * std::sin(anomaly);
    }

    el.a = a;
    el.e = e;
    el.i = inc;
    el.theta = node;
    el.omegab = longitudePeriapsis;
    // A hyperbola's L stays unwrapped, because subtracting omegab must give back the signed mean
    // anomaly.
    el.L = hyperbolic ? meanAnomaly + longitudePeriapsis : Wrap2Pi(meanAnomaly + longitudePeriapsis);

    if (prm) {
        prm->SMi = hyperbolic ? std::sqrt(a * a * (e * e - 1.0)) : std::sqrt(a * a * (1.0 - e * e));
        prm->PeD = a * (1.0 - e);
        prm->ApD = (1.0 + e) * a;
        prm->MnA = meanAnomaly;
        prm->TrA = trueAnomaly;
        prm->TrL = Wrap2Pi(trueAnomaly + longitudePeriapsis);
        prm->EcA = anomaly;
        prm->Lec = e * a;
        prm->T = PI2 * std::sqrt(std::abs(a * a * a) / mu);
        const double sincePeriapsis = prm->T * meanAnomaly / PI2;
        // Time to the next periapsis on a closed orbit; on a hyperbola it turns negative once
        // periapsis is passed. With T = 5400 s and a mean anomaly of 3π/2, 4050 s have gone by, so
        // PeT is 1350 s and ApT is −1350 + 5400 = 4050 s.
        prm->PeT = hyperbolic ? -sincePeriapsis : prm->T - sincePeriapsis;
        prm->ApT = prm->T / 2.0 - sincePeriapsis;
        if (prm->ApT < 0.0) prm->ApT += prm->T;
        prm->AgP = argPeriapsis;
    }
    return true;
}

// Places the vehicle at the given true anomaly and does not read el.L, so the caller must solve
// for the anomaly first.
void ElementsToState(double mu, const ELEMENTS& el, VECTOR3& r, VECTOR3& v, double trueAnomaly) {
    const double e = NudgedEccentricity(el.e);
    const bool closed = e < 1.0;
    const VECTOR3 nodeDir = _V(std::cos(el.theta), std::sin(el.theta), 0.0);
    const VECTOR3 normal =
        unit(_V(std::sin(el.i) * std::sin(el.theta), -std::sin(el.i) * std::cos(el.theta), std::cos(el.i)));

    const double periapsis =
        closed ? (1.0 - e * e) * el.a / (e + 1.0) : std::abs(el.a) * (e * e - 1.0) / (e + 1.0);
    // Vis-viva at periapsis, where the velocity is wholly horizontal, so speed times distance
    // gives the size of h directly.
    const double periapsisSpeed2 =
        closed ? mu * (2.0 / periapsis - 1.0 / el.a) : mu * (1.0 / std::abs(el.a) + 2.0 / periapsis);
    const VECTOR3 h = normal * (std::sqrt(periapsisSpeed2) * periapsis);

    // Angle from the ascending node to the vehicle, measured in the orbit plane.
    const double u = el.omegab - el.theta + trueAnomaly;
    const VECTOR3 radialDir = nodeDir * std::cos(u) + crossp(normal, nodeDir) * std::sin(u);
    const double p = closed ? el.a * (1.0 - e * e) : std::abs(el.a) * (e * e - 1.0);
    r = radialDir * (p / (1.0 + e * std::cos(trueAnomaly)));

    const double rl = length(r);
    const double speed2 = closed ? mu * (2.0 / rl - 1.0 / el.a) : mu * (2.0 / rl + 1.0 / std::abs(el.a));
    const double horizontalSpeed = length(h) / rl;
    const VECTOR3 horizontal = unit(crossp(h, r)) * horizontalSpeed;
    VECTOR3 radial{};
    const double s = std::sin(trueAnomaly);
    if (s != 0.0) {
        // The radial part is what the total speed leaves after the horizontal part; rounding near
        // an apsis can make the difference slightly negative. Its sign comes from the sine:
        // outbound after periapsis, inbound before it.
        const double radialSpeed = std::sqrt(std::max(0.0, speed2 - horizontalSpeed * horizontalSpeed));
        radial = radialDir * std::copysign(radialSpeed, s);
    }
    v = horizontal + radial;
}

double GetMeanAnomaly(const ELEMENTS& el) {
    double M = el.L - el.omegab;
    if (el.e < 1.0) {
        // One turn is enough as long as L and omegab differ by less than two turns, as they do
        // when both lie in 0 … 2π.
        if (M < 0.0) M += PI2;
        if (M > PI2) M -= PI2;
    }
    return M;
}

// Newton iteration from E0, taking at least one step. Returns the number of steps, or 0 when the
// residual did not get below the tolerance; anomaly is written either way, so callers must check
// the result.
int SolveKeplerEquation(const ELEMENTS& el, double& anomaly, double M, double E0, double tolerance,
                        int maxIterations) {
    if (el.e == 0.0) {
        anomaly = M;
        return 1;
    }
    const double e = NudgedEccentricity(el.e);
    const bool closed = e < 1.0;
    const double tol = std::abs(tolerance);
    // Relative to M, except near M = 0 where a relative residual is 0/0 or rounding noise: there the
    // residual is the absolute error of M.
    const double scale = std::max(std::abs(M), 1.0);
    double x = E0;
    double residual = 0.0;
    int iterations = 0;
    do {
        if (closed) {
            x -= (x - e * std::sin(x) - M) / (1.0 - e * std::cos(x));
        } else {
            x -= (e * std::sinh(x) - x - M) / (e * std::cosh(x) - 1.0);
        }
        ++iterations;
        const double Mx = closed ? x - e * std::sin(x) : e * std::sinh(x) - x;
        residual = (M - Mx) / scale;
    } while (iterations < maxIterations && std::abs(residual) > tol);

    if (closed) x = Wrap2Pi(x);
    anomaly = x;
    return tol > std::abs(residual) ? iterations : 0;
}

// For a closed orbit the result lies in −π … π even though the anomaly comes in as 0 … 2π: with e
// = 0, 3π/2 gives −π/2, the same direction. The hyperbolic acos loses the sign, which is taken
// from the anomaly.
double EccentricToTrueAnomaly(const ELEMENTS& el, double anomaly) {
    const double e = NudgedEccentricity(el.e);
    if (e < 1.0) return 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(anomaly / 2.0));
    const double ch = std::cosh(anomaly);
    const double nu = SafeAcos((ch - e) / (1.0 - e * ch));
    return anomaly < 0.0 ? -nu : nu;
}

int GetTrueAnomaly(double, const ELEMENTS& el, double& trueAnomaly, double tolerance, int maxIterations) {
    const double M = GetMeanAnomaly(el);
    const double guess = el.e < 1.0 ? M : HyperbolicFirstGuess(M, NudgedEccentricity(el.e));
    double anomaly = 0.0;
    const int result = SolveKeplerEquation(el, anomaly, M, guess, tolerance, maxIterations);
    trueAnomaly = EccentricToTrueAnomaly(el, anomaly);
    return result;
}

int AdvanceTrueAnomaly(double mu, const ELEMENTS& el, double& trueAnomaly, double t, double tolerance,
                       int maxIterations) {
    const double m = MeanMotion(mu, el.a);
    const bool closed = el.e < 1.0;
    // The hyperbolic mean anomaly grows without bound; only a closed orbit's repeats every 2π.
    double M = m * t + el.L - el.omegab;
    if (closed) M = Wrap2Pi(M);
    const double guess = closed ? M : HyperbolicFirstGuess(M, NudgedEccentricity(el.e));
    double anomaly = 0.0;
    const int result = SolveKeplerEquation(el, anomaly, M, guess, tolerance, maxIterations);
    trueAnomaly = EccentricToTrueAnomaly(el, anomaly);
    return result;
}

// Secular J2 drift of the node, left unwrapped; open orbits get none. For R = 6371 km, a = 6771
// km, e = 0, i = 51.6° and J2 = 0.0010826, the node moves about −5° a day. The drift vanishes for
// a polar orbit and reverses for a retrograde one.
double PropagateAscendingNode(double mu, const ELEMENTS& el, double R, double J2, double t) {
    if (el.e >= 1.0) return el.theta;
    const double m = MeanMotion(mu, el.a);
    const double k = (R / el.a) * (R / el.a) / std::pow(1.0 - el.e * el.e, 2);
    return el.theta + k * (-1.5 * m * t) * std::cos(el.i) * J2;
}

double PropagateArgumentOfPeriapsis(double mu, const ELEMENTS& el, double R, double J2, double t) {
    const double w = el.omegab - el.theta;
    if (el.e >= 1.0) return w;
    const double m = MeanMotion(mu, el.a);
    const double k = (R / el.a) * (R / el.a) / std::pow(1.0 - el.e * el.e, 2);
    const double c = std::cos(el.i);
    // The factor 5cos²i − 1 is zero near 63.4° inclination; with positive J2 periapsis advances
    // below that and regresses just above it.
    return w + k * (0.75 * m * t) * (5.0 * c * c - 1.0) * J2;
}

void PropagateElements(double mu, const ELEMENTS& in, ELEMENTS& out, double t, double R, double J2) {
    const double m = MeanMotion(mu, in.a);
    double M = m * t + in.L - in.omegab;
    if (in.e < 1.0) M = Wrap2Pi(M);
    out = in;
    // A zero radius switches the J2 drift off. Both drifts are computed from in before out's
    // angles change, so the two may be the same object.
    if (R > kTiny) {
        const double w = PropagateArgumentOfPeriapsis(mu, in, R, J2, t);
        const double node = PropagateAscendingNode(mu, in, R, J2, t);
        out.theta = node;
        out.omegab = node + w;
    }
    // The mean anomaly is counted from the drifted periapsis, so that the elements place the vehicle
    // where PropagateStateVector does.
    out.L = out.omegab + M;
}

int PropagateStateVector(double mu, const ELEMENTS& el, VECTOR3& r, VECTOR3& v, double t, double tolerance,
                         int maxIterations, double R, double J2) {
    double nu = 0.0;
    // The anomaly comes from the undrifted elements and the orientation from the drifted ones; J2
    // does not alter the motion along the orbit here. A result of 0 still leaves r and v filled
    // from the last iterate.
    const int result = AdvanceTrueAnomaly(mu, el, nu, t, tolerance, maxIterations);
    ELEMENTS later;
    PropagateElements(mu, el, later, t, R, J2);
    ElementsToState(mu, later, r, v, nu);
    return result;
}

// Signed time to the nearest crossing of the radius, negative when it has already happened. Empty
// for open orbits and for radii the orbit does not reach.
std::optional<double> TimeToRadius(double radius, const ELEMENTS& el, double mu) {
    if (!(el.a > 0.0) || !(el.e < 1.0) || !(radius > 0.0)) return std::nullopt;
    const double m = MeanMotion(mu, el.a);
    const double M = GetMeanAnomaly(el);
    if (el.e < kTiny) {
        // A circle is at its one radius all the time and never at any other.
        if (std::abs(radius / el.a - 1.0) < kTiny) return 0.0;
        return std::nullopt;
    }
    const double cosNu = ((1.0 - el.e * el.e) * el.a / radius - 1.0) / el.e;
    // Outside this range the radius is below periapsis or above apoapsis: a = 7000 km, e = 0.1 and
    // a radius of 8000 km give −1.34.
    if (!(cosNu >= -1.0 && cosNu <= 1.0)) return std::nullopt;
    const double E = SafeAcos((cosNu + el.e) / (el.e * cosNu + 1.0));
    const double Mr = E - el.e * std::sin(E);
    const double d1 = Mr - M;
    const double d2 = PI2 - Mr - M;
    // The radius is crossed at Mr outbound and at 2π − Mr inbound. With M = 3, Mr = 2 and a mean
    // motion of 0.001 rad/s, d1 is −1 and d2 about 1.28, so the answer is −1000 s.
    return (std::abs(d1) <= std::abs(d2) ? d1 : d2) / m;
}

double DHMSToSeconds(const DHMS& time) {
    return time.day * 86400.0 + time.hour * 3600.0 + time.minute * 60.0 + time.second;
}

// Only the seconds keep a fraction: 93784.5 s becomes 1 day, 2 h, 3 min, 4.5 s. Truncation is
// towards zero, so a negative time gives fields that are negative or zero and still add up to it:
// −90 s is −1 min, −30 s.
void SecondsToDHMS(double seconds, DHMS& time) {
    time.day = std::trunc(seconds / 86400.0);
    time.hour = std::trunc((seconds - time.day * 86400.0) / 3600.0);
    const double rest = seconds - time.day * 86400.0 - time.hour * 3600.0;
    time.minute = std::trunc(rest / 60.0);
    time.second = rest - time.minute * 60.0;
}

DHMS SecondsToDHMS(double seconds) {
    DHMS time;
    SecondsToDHMS(seconds, time);
    return time;
}

VECTOR3 GetInertialAttitudeAngles(const MATRIX3& attitude, const VECTOR3& r, const VECTOR3& v) {
    const MATRIX3 lvlh = GetGlobalToLVLHMatrix(r, v, false);
    // The transpose of a rotation is its inverse; the order of the product matters, since
    // rotations do not commute.
    return GetEulerAnglesYZX(MatrixMultiply(transp(lvlh), attitude));
}
