#include "gpcsw/LambertBurnTargeting.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "gpcsw/OrbitalElements.h"

namespace {

//! Bisection bounds of z: 0 (parabolic) to (2π)² (a full revolution).
constexpr double kZMax = 4.0 * PI * PI;
constexpr int kMaxIterations = 50;
constexpr double kTimeTolerance = 0.001;  //!< [s]
//! |sin Δν| below this: r1 and r2 lie on one line through the centre and span no transfer plane.
constexpr double kCollinearSine = 1e-6;
//! Below this z the Stumpff functions are taken from their series, where the closed forms cancel.
constexpr double kSeriesZ = 0.1;

void Stumpff(double z, double& C, double& S) {
    if (z < kSeriesZ) {
        C = 0.5 - z / 24.0 + z * z / 720.0;
        S = 1.0 / 6.0 - z / 120.0 + z * z / 5040.0;
    } else {
        const double sz = std::sqrt(z);
        C = (1.0 - std::cos(sz)) / z;
        S = (sz - std::sin(sz)) / (z * sz);
    }
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool SolveLambertProblem(const VECTOR3& r1, const VECTOR3& r2, double transferTime, double period, double mu,
                         VECTOR3& v1, VECTOR3& v2) {
    v1 = v2 = _V(0, 0, 0);
    const double r1l = length(r1), r2l = length(r2);
    // Finiteness first: an ordered comparison with a NaN raises the invalid-operation flag.
    if (!std::isfinite(r1l) || !std::isfinite(r2l) || !std::isfinite(transferTime) || !std::isfinite(mu))
        return false;
    if (!(r1l > 0.0) || !(r2l > 0.0) || !(transferTime > 0.0) || !(mu > 0.0)) return false;

    // Rounding may push the cosine of (anti)parallel vectors past ±1.
    const double cosNu = std::clamp(dotp(r1, r2) / (r1l * r2l), -1.0, 1.0);
    double dNu = std::acos(cosNu);
    if (std::isfinite(period) && period > 0.0 && transferTime > period / 2.0) dNu = PI2 - dNu;
    const double sinNu = std::sin(dNu);
    if (std::fabs(sinNu) < kCollinearSine) return false;
    const double A = std::sqrt(r1l * r2l) * sinNu / std::sqrt(1.0 - std::cos(dNu));

    const double sqrtMu = std::sqrt(mu);
    double lower = 0.0, upper = kZMax;
    double y = 0.0, t = 0.0;
    int iterations = 0;
    bool converged = false;
    while (iterations < kMaxIterations) {
        ++iterations;
        const double z = 0.5 * (lower + upper);
        double C = 0.0, S = 0.0;
        Stumpff(z, C, S);
        y = r1l + r2l - A * (1.0 - z * S) / std::sqrt(C);
        // A short way with too small a z has no real arc (y < 0): z must grow, as for a time too short.
        if (!(y >= 0.0)) {
            lower = z;
            continue;
        }
        const double chi = std::sqrt(y / C);
        t = (chi * chi * chi * S + A * std::sqrt(y)) / sqrtMu;
        if (std::fabs(t - transferTime) <= kTimeTolerance) {
            converged = true;
            break;
        }
        if (t > transferTime)
            upper = z;
        else
            lower = z;
    }
    // An unreachable time drives z to a bound of the range without ever matching it.
    if (!converged || !(y > 0.0)) return false;

    const double f = 1.0 - y / r1l;
    const double g = A * std::sqrt(y / mu);
    const double gDot = 1.0 - y / r2l;
    if (g == 0.0) return false;
    const VECTOR3 a = (r2 - r1 * f) / g;
    const VECTOR3 b = (r2 * gDot - r1) / g;
    if (!Finite(a) || !Finite(b)) return false;
    v1 = a;
    v2 = b;
    return true;
}

LambertBurnTargeting::LambertBurnTargeting() : propagator_(PROPAGATOR_STEP, PROPAGATOR_STEPS, 0.0) {}

void LambertBurnTargeting::SetPlanet(double planetMass, double planetRadius, double J2) {
    planetMass_ = planetMass;
    planetRadius_ = planetRadius;
    J2_ = J2;
}

int LambertBurnTargeting::CallsForTransfer(double transferTime) {
    return static_cast<int>(std::ceil(transferTime / (PROPAGATOR_STEPS * PROPAGATOR_STEP)));
}

void LambertBurnTargeting::Start(const VECTOR3& r1, const VECTOR3& r2, double transferTime, double period,
                                 double vesselMass) {
    r1_ = r1;
    r2_ = r2;
    transferTime_ = transferTime;
    period_ = period;
    vesselMass_ = vesselMass;
    mu_ = GGRAV * (planetMass_ + vesselMass);
    count_ = 0;
    missOffset_ = lastMiss_ = _V(0, 0, 0);
    if (!std::isfinite(transferTime) || !(transferTime > 0.0) || transferTime > MAX_TRANSFER_TIME) {
        state_ = FAILED;
        return;
    }
    // Whole calls of equal steps end on the transfer time; the horizon lies one call beyond it, so
    // rounding in the propagated time cannot stop the last call.
    const int calls = CallsForTransfer(transferTime);
    const double step = transferTime / (calls * PROPAGATOR_STEPS);
    propagator_ = StateVectorPropagator(step, PROPAGATOR_STEPS, transferTime + transferTime / calls);
    propagator_.SetPlanet(vesselMass, planetMass_, planetRadius_, J2_);
    Solve();
}

void LambertBurnTargeting::Solve() {
    const VECTOR3 aim = r2_ + missOffset_;
    if (!SolveLambertProblem(r1_, aim, transferTime_, period_, mu_, V1_, V2_)) {
        state_ = FAILED;
        return;
    }
    propagator_.UpdateStateVector(r1_, V1_, 0.0, true);
    waitCount_ = CallsForTransfer(transferTime_);
    state_ = RUNNING;
}

void LambertBurnTargeting::Step() {
    if (state_ != RUNNING) return;
    if (waitCount_ > 0) {
        // A frame length of 0: the targeting's calls are never held back as too long.
        propagator_.Step(0.0, 0.0);
        --waitCount_;
        return;
    }
    // The last call stored its end, the arrival, as the newest node (calls span more than the node
    // interval, or there is only one).
    const auto& nodes = propagator_.GetNodes();
    if (nodes.empty()) {
        state_ = FAILED;
        return;
    }
    const VECTOR3 p = SwapYZ(std::prev(nodes.end())->second.position);
    lastMiss_ = r2_ - p;
    missOffset_ += lastMiss_;
    if (length(lastMiss_) < MISS_TOLERANCE) {
        state_ = CONVERGED;
        return;
    }
    Solve();
    ++count_;
    if (count_ > MAX_CORRECTIONS) state_ = FAILED;
}

void LambertBurnTargeting::GetSolution(VECTOR3& V1, VECTOR3& V2) const {
    V1 = V1_;
    V2 = V2_;
}
