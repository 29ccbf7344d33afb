/*
 * Computes the drag an entering vehicle should fly so that its range to go and its speed run out
 * together, and the geometry and bank that go with it. EntryDragReference alone has memory: the
 * caller keeps one EntryProfileState and calls once per step, because the rate of d23 and the
 * transition iteration build on the previous call. The other functions depend on their arguments
 * alone, but the cone radius EntryRangeAndAzimuth returns is its own input for the next step.
 */
#include "gpcsw/EntryGuidanceLaws.h"

#include <algorithm>
#include <cmath>

#include "gpcsw/LandingGuidance.h"

namespace dps::entry {

namespace {

constexpr double G0 = 9.81;
constexpr double TWO_DQ = 2.0 * DQ_m_s2;
//! Ḋ23 above which the equilibrium-glide parameter is recomputed (0.008 ft/s^3).
constexpr double D23_RATE_LIMIT = 0.0024384;
//! Velocity margin above the transition velocities (2300 ft/s).
constexpr double V_MARGIN = 701.04;
//! Floor (sign kept) of the denominators the trajectory can drive through 0: the range left to the
//! constant-drag range, and the transition energy.
constexpr double MIN_RANGE_m = 1.0;
constexpr double MIN_ENERGY_m2_s2 = 1.0;

// Zero and NaN both come out as +floor, so a denominator passed through here is never 0 or NaN.
double SignedFloor(double value, double floor) {
    if (std::fabs(value) >= floor) return value;
    return value < 0.0 ? -floor : floor;
}

// Any non-finite value becomes lo, even +infinity, so lo must be the acceptable fallback at each
// call.
double Clamp(double v, double lo, double hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

// Temperature-control quadratics: DA is 1 at V19 with its minimum at VA; DB joins DA at VB.
struct Quadratic {
    double c1, c2, c3;
    double operator()(double v) const { return c1 + c2 * v + c3 * v * v; }
};
// a2 puts the vertex at VA and a1 fixes the value 1 at V19, where the slope comes out as -3.4573 /
// V19.
Quadratic QuadraticA() {
    const double a3 = 3.4573 / (2.0 * V19_m_s * (VA_m_s - V19_m_s));
    const double a2 = -2.0 * VA_m_s * a3;
    const double a1 = 1.0 - V19_m_s * (a2 + a3 * V19_m_s);
    return {a1, a2, a3};
}
// The same construction with the vertex at VC: b1 matches QuadraticA's value at VB, so the drag
// reference does not jump where the quadratics meet.
Quadratic QuadraticB() {
    const double daB = QuadraticA()(VB_m_s);
    const double b3 = 4.76 * daB / (2.0 * VB_m_s * (VC_m_s - VB_m_s));
    const double b2 = -2.0 * VC_m_s * b3;
    const double b1 = daB - VB_m_s * (b2 + b3 * VB_m_s);
    return {b1, b2, b3};
}

}  // namespace

// The literals are C0 / DQ and DQ - C0 and must change with those constants. The result is about
// 329 km. It makes the phases agree at VQ: 329 km plus 394 km at constant drag equals ROFF plus
// 669 km of transition, about 723 km.
double ConstantDragRangeOffset() {
    return ROFF_m - ((VQ_m_s * VQ_m_s - VTR_m_s * VTR_m_s) / TWO_DQ +
                     std::log(0.6303124242424242) * KE_m2_s2 / 3.718465512014874);
}

double ReferenceAlpha(double mach) {
    // alpha [deg] at Mach 3, 4, ... 12
    static constexpr double kAlpha[] = {16, 19, 23, 27, 30, 34, 36, 38, 39, 40};
    if (!std::isfinite(mach)) return kAlpha[9];
    if (mach > 3.0) {
        if (mach >= 12.0) return kAlpha[9];
        // Mach lies strictly between 3 and 12 here, so n is 3 to 11 and both indices stay in the
        // table. Mach 5.5 gives n = 5 and 23 + 4 * 0.5 = 25 deg.
        const int n = static_cast<int>(mach);
        const double a0 = kAlpha[n - 3], a1 = kAlpha[n - 2];
        return a0 + (a1 - a0) * (mach - n);
    }
    // The line through (3, 16) and (2.5, 15), extrapolated below.
    return 16.0 + 2.0 * (mach - 3.0);
}

double RollReversalDeadband(double mach, bool firstReversalDone) {
    // The ramp runs from 10 deg at Mach 2.8 to 17.5 deg at Mach 4, where it meets the value used
    // after the first reversal.
    if (mach < 4.0) return Clamp(10.0 + 6.25 * (mach - 2.8), 10.0, 17.5);
    return firstReversalDone ? 17.5 : 10.5;
}

double EntryDragReference(EntryProfileState& s, const EntryDragInputs& in) {
    const double V = in.airspeed_m_s, h = in.altitude_m, R = in.range_m;
    const double VS2 = VS_m_s * VS_m_s, VTR2 = VTR_m_s * VTR_m_s;
    const double c1 = (VS2 - VTR2) / TWO_DQ;
    const double rq = ConstantDragRangeOffset();

    // Constant deceleration that brings V down to VTR in the range left: at VQ with 393.7 km left
    // it is 10.0584, exactly DQ.
    const double d23 = (V * V - VTR2) / (2.0 * SignedFloor(R - rq, MIN_RANGE_m));
    if (!s.d23Primed || !std::isfinite(s.previousD23)) {
        s.previousD23 = d23;
        s.d23Primed = true;
    }
    const double d23Rate = in.dt > 0.0 ? (d23 - s.previousD23) / in.dt : 0.0;
    s.previousD23 = d23;
    s.d23 = d23;

    const double E = SignedFloor(0.5 * V * V + G0 * h - E0_m2_s2, MIN_ENERGY_m2_s2);
    // Drag linear in energy, C0 at E = 0 and d23 at E = KE; with d23 above C0 it drops below d23
    // once E is less than KE.
    const double dlin = C0_m_s2 + (d23 - C0_m_s2) * E / KE_m2_s2;

    if (!s.dragPrimed) {
        s.drag = in.dragAcceleration_m_s2;
        s.dragPrimed = true;
    }
    // Starts from the previous reference; equilibrium glide below V19 holds it on steps that do
    // not recompute deq.
    double D = s.drag;
    switch (s.phase) {
        case PRE_ENTRY:
            if (in.aeroAcceleration_m_s2 > PRE_ENTRY_DRAG_m_s2) s.phase = TEMPERATURE_CONTROL;
            D = PRE_ENTRY_DRAG_m_s2;
            break;
        case TEMPERATURE_CONTROL:
        case EQUILIBRIUM_GLIDE: {
            if (d23Rate > D23_RATE_LIMIT || V < s.vt + V_MARGIN) {
                // Above V19 deq is the glide drag at V19; below, it is the drag at the present
                // speed.
                const double vx2 = V < V19_m_s ? V * V : V19_m_s * V19_m_s;
                const double Y = VS2 - vx2;
                s.vt = VT_INITIAL_m_s;
                s.deq = std::max(s.deq, MIN_DRAG_m_s2);
                const double dq = DQ_m_s2 * Y / (VS2 - VTR2);
                // Glide drag grows with VS2 - V^2, so it reaches DQ at this speed. The condition
                // holds just when the result exceeds VTR.
                if (dq < s.deq) s.vt = std::sqrt(std::max(0.0, VS2 - DQ_m_s2 * Y / s.deq));
                // The bracket is the constant-drag range from vt to VTR, which leaves rrem for the
                // glide.
                const double rrem = SignedFloor(R - (c1 - 0.5 * Y / s.deq) - rq, MIN_RANGE_m);
                // Glide range is 0.5 * Y * ln(DQ / deq) / deq; solving for the drag gives dn, the
                // next estimate of deq.
                const double dn = 0.5 * Y * std::log(DQ_m_s2 / s.deq) / rrem;
                if (dq > dn || !(std::fabs(dn) > 1e-12)) {
                    s.deq = std::max(dn, MIN_DRAG_m_s2);
                } else {
                    const double k = 1.0 - s.deq / dn;
                    s.deq = dn + k * k * 0.5 * Y / (2.0 * rrem);
                }
                if (!std::isfinite(s.deq) || s.deq < MIN_DRAG_m_s2) s.deq = MIN_DRAG_m_s2;
                D = s.deq;
            }
            if (s.phase == TEMPERATURE_CONTROL) {
                D = DSCALE_m_s2 * (V >= VB_m_s ? QuadraticB()(V) : QuadraticA()(V));
                if (V < V19_m_s) s.phase = EQUILIBRIUM_GLIDE;
            }
            if (V >= V19_m_s && V < VA_m_s) {
                // Scales deq from V19 to the present speed: about 0.028 deq at VA, rising to deq
                // at V19.
                const double dg = (1.0 - V * V / VS2) * s.deq / (1.0 - V19_m_s * V19_m_s / VS2);
                if (dg > D || s.phase == EQUILIBRIUM_GLIDE) {
                    D = dg;
                    s.phase = EQUILIBRIUM_GLIDE;
                }
            }
            if (V < s.vt + V_MARGIN && d23 < D) s.phase = CONSTANT_DRAG;
            break;
        }
        case CONSTANT_DRAG:
            if (V < VQ_m_s + V_MARGIN && dlin < d23) s.phase = TRANSITION;
            D = d23;
            break;
        case TRANSITION: {
            // At D = C0 the range formula below is 0 / 0, so D is moved off it, keeping its side.
            if (std::fabs(D - C0_m_s2) < MIN_DRAG_m_s2)
                D = D < C0_m_s2 ? C0_m_s2 - MIN_DRAG_m_s2 : C0_m_s2 + MIN_DRAG_m_s2;
            D = std::max(D, MIN_DRAG_m_s2);
            const double X = D - C0_m_s2;
            const double sigma = X / E;
            // Range flown while drag falls linearly with energy from D to C0.
            const double rp = std::log(D / C0_m_s2) / sigma;
            // Derivative of rp with respect to D. The cap keeps it negative and away from 0, which
            // limits the correction: 10 km of excess range lowers D by at most about 1.1 m/s^2.
            const double slope = std::min(1.0 / (sigma * D) - rp / X, -9114.173228310001);
            D = D + (R - rp - ROFF_m) / slope;
            break;
        }
        default:
            // An unknown phase returns without storing this value as the drag reference.
            return -10.0;
    }
    if (!std::isfinite(D)) D = s.drag;
    s.drag = D;
    return D;
}

HACRange EntryRangeAndAzimuth(const VECTOR3& vesselLocal, double vesselLatitude, double vesselLongitude,
                              const VECTOR3& hacLocal, double hacLatitude, double hacLongitude,
                              double bodyRadius_m, double hacRadius_m, double side, double runwayHeading_deg,
                              double track_deg) {
    HACRange out;
    const VECTOR3 u = unit(vesselLocal), c = unit(hacLocal);
    const double cosTheta = Clamp(dotp(u, c), -1.0, 1.0);
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double rp = bodyRadius_m > 0.0 ? bodyRadius_m : 1.0;
    const double rho = hacRadius_m / rp;
    // Spherical right triangle: the tangent arc's cosine is cosTheta / cos(rho), with 1 / cos(rho)
    // taken as 1 + rho^2 / 2.
    const double cosD = cosTheta * (1.0 + rho * rho / 2.0);
    const double dT = std::acos(Clamp(cosD, -1.0, 1.0)) * rp;
    // Over the centre itself the tangent point has no direction: q saturates (inside the cone).
    const double q = sinTheta > 1e-12 ? rho / sinTheta : 1.0;
    const double B = std::acos(Clamp(q * cosD, -1.0, 1.0));
    const double A = std::asin(Clamp(q, -1.0, 1.0));

    const double dLon = hacLongitude - vesselLongitude;
    const double betaC = std::atan2(std::sin(dLon) * std::cos(hacLatitude),
                                    std::cos(vesselLatitude) * std::sin(hacLatitude) -
                                        std::sin(vesselLatitude) * std::cos(hacLatitude) * std::cos(dLon));
    // In a right-hand turn the centre lies to the right, so the tangent point is left of its
    // bearing by A.
    const double betaT = betaC - side * A;

    // The turn angle is one turn at most: the difference of two headings can exceed it.
    double psi = (PI / 2.0 - B) + side * (runwayHeading_deg * RAD - betaC);
    // fmod keeps the sign, so a negative turn gains a full one: far out, a left turn from bearing
    // 30 to runway 330 gives -300, then 60 deg.
    psi = std::fmod(psi, 2.0 * PI);
    if (psi < 0.0) psi += 2.0 * PI;
    if (!std::isfinite(psi)) psi = 0.0;
    const double psiDeg = psi * DEG;
    out.turnAngle = psiDeg;
    out.hacRadius_m = landing::HAC_R1_m + landing::HAC_R2_m_deg2 * psiDeg * psiDeg;
    // The first bracket integrates the spiral radius over the turn angle; RAD converts that
    // integral from degrees.
    out.range_m =
        (landing::HAC_R1_m * psiDeg + landing::HAC_R2_m_deg2 * psiDeg * psiDeg * psiDeg / 3.0) * RAD + dT -
        landing::X_HAC_m;
    // Reduced into [-180, 180]: near a southbound track an error of a few degrees would otherwise read
    // as nearly a full turn and trigger a roll reversal.
    out.azimuthError = landing::WrapDegrees180(track_deg - betaT * DEG);
    return out;
}

double BankForAccelerationCommand(double gravity_m_s2, double command_m_s2, double centrifugal_m_s2,
                                  double lift_m_s2) {
    if (!(lift_m_s2 > 1e-6)) return 0.0;  // no lift to bank: wings level
    // Gravity 9.8, command 0, centrifugal 4.8 and lift 10 give 0.5, a bank of 60 deg. Demand
    // beyond the lift gives 0 deg, and a negative demand 80 deg.
    const double x =
        Clamp((gravity_m_s2 + command_m_s2 - centrifugal_m_s2) / lift_m_s2, MIN_BANK_COSINE, 1.0);
    return std::acos(x) * DEG;
}

}  // namespace dps::entry
