/*
 * Finds an ignition ΔV by alternating a closed-form conic with a numerically propagated burn and
 * coast. SetPlanet has to come first, because Start uses the stored radius and mu_ to fix the
 * target and make the first solve; Iterate is then called until it returns true. Each successful
 * Solve adds a correction to the accumulated ΔV and restarts the propagation at ignition, while
 * waitCount_ holds back the next decision until enough trajectory exists. Solves run in pairs, the
 * second starting from the cut-off state of the first one's burn, before the miss is checked.
 */
#include "gpcsw/PEG4Targeting.h"

#include <math/VectorMath.h>
#include <orvex/oapi.h>

#include <cmath>
#include <cstdio>

#include "gpcsw/OrbitalElements.h"

namespace {

//! Within this of π the target lies opposite the vehicle and r × q has no direction.
constexpr double kOppositeTolerance = 0.0017453292519943296;  //!< [rad] 0.1°
constexpr double kTrueAnomalyTolerance = 0.01 * RAD;          //!< [rad]
constexpr int kTrueAnomalyIterations = 50;

//! Angle from a to b about the normal n in the direction of motion, 0 … 2π.
double AngleInDirectionOfMotion(const VECTOR3& a, const VECTOR3& b, const VECTOR3& n) {
    // The unsigned angle cannot tell ahead from behind, so the cross product decides: a point 200°
    // ahead gives alpha = 160° and a product against n, hence 360° − 160° = 200°.
    const double alpha = std::fabs(SignedAngle(a, b, _V(0, 0, 0)));
    return dotp(crossp(a, b), n) >= 0.0 ? alpha : PI2 - alpha;
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The format must take exactly three floating-point values, in the order x, y, z.
void LogVector(const char* format, const VECTOR3& v) {
    char line[256];
    std::snprintf(line, sizeof line, format, v.x, v.y, v.z);
    oapiWriteLog(line);
}

}  // namespace

VECTOR3 SolvePEG4Conic(double C1, double C2, double theta, const VECTOR3& r, const VECTOR3& v,
                       const VECTOR3& q, double mu, double& timeOfFlight, bool* solved) {
    if (solved) *solved = false;
    const double rLength = length(r), qLength = length(q);
    if (rLength == 0.0 || qLength == 0.0 || !(mu > 0.0)) return _V(0, 0, 0);
    const double c = length(q - r);
    // Semi-major axis of the minimum-energy ellipse through r and q; Vm, the circular speed at
    // that radius, makes the velocities below dimensionless.
    const double am = (c + rLength + qLength) / 4.0;
    const double Vm = std::sqrt(mu / am);
    const double sinT = std::sin(theta), cosT = std::cos(theta);

    // Horizontal velocity at the target over Vm: A x² + B x + C = 0.
    const double A = qLength / rLength - cosT - C2 * sinT;
    const double B = -(C1 / Vm) * sinT;
    const double C = -(am / qLength) * (1.0 - cosT);
    const double discriminant = B * B - 4.0 * A * C;
    if (!(discriminant >= 0.0)) return _V(0, 0, 0);
    const double denominator = -B - std::sqrt(discriminant);
    // A zero denominator (target at the vehicle, θ → 0) and a backward horizontal velocity meet the
    // condition with no orbit that flies there.
    if (denominator == 0.0) return _V(0, 0, 0);
    // Dividing by −B − √D instead of 2A keeps the root usable when A is 0 and B is positive (x =
    // −C/B). Example: equal radii, θ = π, C1 = C2 = 0 give am = r, A = 2, B = 0, C = −2, so x =
    // −4/−4 = 1, the circular speed.
    const double x = 2.0 * C / denominator;
    if (!(x > 0.0) || !std::isfinite(x)) return _V(0, 0, 0);

    // Angular momentum is the same at both ends, so horizontal velocity scales with the inverse of
    // the radius.
    const double h = x * qLength / rLength;
    const double rho = (C1 / Vm + C2 * x) * cosT - (x - (am / qLength) / x) * sinT;

    VECTOR3 n = std::fabs(theta - PI) <= kOppositeTolerance ? crossp(r, v) : crossp(r, q);
    if (theta > PI) n = -n;
    if (length(n) == 0.0) return _V(0, 0, 0);
    n = unit(n);
    const VECTOR3 rHat = r / rLength;
    const VECTOR3 w = (rHat * rho + crossp(n, rHat) * h) * Vm;

    // The coast time by Kepler's equation, elliptic relations only.
    ELEMENTS el;
    ORBITPARAM prm;
    // The elements have their epoch at r, so GetMeanAnomaly(el) below is the mean anomaly at
    // departure.
    if (!StateToElements(mu, SwapYZ(r), SwapYZ(w), el, &prm) || !(el.e < 1.0) || !(prm.T > 0.0)) {
        return _V(0, 0, 0);
    }
    double nu1 = 0.0;
    GetTrueAnomaly(mu, el, nu1, kTrueAnomalyTolerance, kTrueAnomalyIterations);
    double nu2 = nu1 + theta;
    if (nu2 > PI2) nu2 -= PI2;
    if (nu2 < 0.0) nu2 += PI2;
    double E2 = std::atan2(std::sqrt(1.0 - el.e * el.e) * std::sin(nu2), std::cos(nu2) + el.e);
    if (E2 < 0.0) E2 += PI2;
    double dM = E2 - el.e * std::sin(E2) - GetMeanAnomaly(el);
    // The arc may pass periapsis: from M = 6.0 to M = 0.5 the difference is −5.5, and one turn
    // more makes it 0.78 rad.
    if (dM <= 0.0) dM += PI2;
    const double tof = dM / (PI2 / prm.T);
    const VECTOR3 deltaV = w - v;
    if (!std::isfinite(tof) || !Finite(deltaV)) return _V(0, 0, 0);
    timeOfFlight = tof;
    if (solved) *solved = true;
    return deltaV;
}

PEG4Targeting::PEG4Targeting() : propagator_(PROPAGATOR_STEP, PROPAGATOR_STEPS, PROPAGATOR_HORIZON) {}

void PEG4Targeting::SetPlanet(double planetMass, double planetRadius, double J2) {
    planetMass_ = planetMass;
    planetRadius_ = planetRadius;
    mu_ = GGRAV * planetMass;
    // A unit vessel mass: the targeting models the burn by its acceleration alone.
    propagator_.SetPlanet(1.0, planetMass, planetRadius, J2);
}

// 95 s gives floor(2.375) + 1 = 3 frames. The extra frame makes the propagation reach past the
// requested time, and the cap of 181 is tested before the cast so that a huge time cannot overflow
// the int.
int PEG4Targeting::WaitFrames(double time) {
    if (!(time > 0.0)) return 1;
    const double spans = std::floor(time / FRAME_SPAN);
    return spans >= MAX_WAIT - 1 ? MAX_WAIT : 1 + static_cast<int>(spans);
}

void PEG4Targeting::Fail(const char* reason) {
    char line[200];
    std::snprintf(line, sizeof line, "PEG4Targeting: targeting failed: %s", reason);
    oapiWriteLog(line);
    state_ = FAILED;
    waitCount_ = 0;
    deltaV_ = _V(0, 0, 0);
}

// Results of an earlier run are cleared before the checks, so a rejected input cannot leave an old
// ΔV or solve count behind.
void PEG4Targeting::Start(double C1, double C2, double HT, double theta, const VECTOR3& position,
                          const VECTOR3& velocity, double acceleration) {
    C1_ = C1;
    C2_ = C2;
    theta_ = theta;
    acceleration_ = acceleration;
    tigPosition_ = position;
    tigVelocity_ = velocity;
    workingPosition_ = position;
    workingVelocity_ = velocity;
    missOffset_ = _V(0, 0, 0);
    deltaV_ = _V(0, 0, 0);
    solveCount_ = 0;
    timeOfFlight_ = 0.0;
    burnDuration_ = 0.0;
    waitCount_ = 0;
    state_ = SOLVING;

    if (!(acceleration > 0.0) || !std::isfinite(acceleration)) return Fail("no burn acceleration");
    if (!std::isfinite(C1) || !std::isfinite(C2) || !std::isfinite(HT) || !std::isfinite(theta)) {
        return Fail("target not finite");
    }
    if (length(position) == 0.0 || length(velocity) == 0.0 || !Finite(position) || !Finite(velocity)) {
        return Fail("no state at ignition");
    }
    normal_ = crossp(unit(position), unit(velocity));
    // The length is the sine of the angle between position and velocity; purely vertical motion
    // gives 0.
    if (length(normal_) < 1e-9) return Fail("state at ignition defines no orbit plane");
    target_ = RotateVector(normal_, theta, unit(position)) * (planetRadius_ + HT);
    Solve();
}

void PEG4Targeting::Solve() {
    const VECTOR3 aim = target_ + missOffset_;
    const double angle = AngleInDirectionOfMotion(workingPosition_, aim, normal_);
    bool solved = false;
    const VECTOR3 dv =
        SolvePEG4Conic(C1_, C2_, angle, workingPosition_, workingVelocity_, aim, mu_, timeOfFlight_, &solved);
    ++solveCount_;
    // The conic fails for the condition itself, not for the offset aim point: another pass meets the
    // same condition and fails again.
    if (!solved) return Fail("no conic meets the flight-path condition");

    // After the first pass the working velocity already contains the modelled burn, so dv is only
    // a correction to the sum.
    deltaV_ += dv;
    deltaV_ -= normal_ * dotp(deltaV_, normal_);
    burnDuration_ = length(deltaV_) / acceleration_;
    LogVector("DV: %f %f %f", deltaV_);

    propagator_.UpdateStateVector(tigPosition_, tigVelocity_, 0.0, true);
    // A burn without ΔV has no direction: the trajectory is then the coast from the TIG state.
    const bool burning = length(deltaV_) > 0.0;
    // The burn must be set before the restarted propagation takes its first step; its time 0 is
    // ignition.
    if (burning) burn_.SetBurn(0.0, deltaV_, acceleration_);
    propagator_.SetPerturbation(burning ? &burn_ : nullptr);
    waitCount_ = WaitFrames(burnDuration_);
    state_ = SOLVING;
}

// Waiting frames only propagate; the frame after the last of them takes the decision, which may
// set a new wait.
bool PEG4Targeting::Iterate() {
    if (state_ == CONVERGED || state_ == FAILED) return true;
    if (waitCount_ >= 1) {
        propagator_.Step(0.0, 0.01);
        --waitCount_;
    } else if (state_ == SOLVING) {
        // With no burn set in this pass, burn_ has no cut-off state for it, so the ignition state
        // stands in.
        if (burnDuration_ == 0.0) {
            workingPosition_ = tigPosition_;
            workingVelocity_ = tigVelocity_;
        } else if (burn_.IsDone()) {
            burn_.GetCutoffState(workingPosition_, workingVelocity_);
        } else {
            Fail("modelled burn did not end");
            return true;
        }
        normal_ = crossp(unit(workingPosition_), unit(workingVelocity_));
        // Solve 1 starts from the ignition state and solve 2 from the modelled cut-off; only after
        // an even count is the coast propagated and checked.
        if (solveCount_ % 2 == 1) {
            Solve();
        } else {
            waitCount_ = WaitFrames(timeOfFlight_);
            state_ = CHECKING_MISS;
        }
    } else {
        // The coast time counts from cut-off and the propagator from ignition, hence the sum. Burn
        // and coast waits each round up, so this time is covered within the horizon: 95 s and 2000
        // s wait 3 + 51 frames, or 2160 s.
        const double time = timeOfFlight_ + burnDuration_;
        VECTOR3 p, v;
        propagator_.GetStateVectors(time, p, v);
        const VECTOR3 m = target_ - p;
        const VECTOR3 miss = m - normal_ * dotp(m, normal_);
        // The miss is measured from the true target, not the shifted aim point, so successive
        // misses add up in the offset.
        missOffset_ += miss;
        char line[256];
        std::snprintf(line, sizeof line, "Miss offset: %f %f %f Time: %f", miss.x, miss.y, miss.z, time);
        oapiWriteLog(line);
        if (length(miss) < MISS_TOLERANCE) {
            state_ = CONVERGED;
        } else {
            Solve();
            // Checks follow solves 2, 4 … 20; if the tenth still misses, solve 21 exceeds the
            // limit and the run fails.
            if (state_ != FAILED && solveCount_ > MAX_SOLVES) {
                Fail("miss did not close");
            }
        }
    }
    return state_ == CONVERGED || state_ == FAILED;
}
