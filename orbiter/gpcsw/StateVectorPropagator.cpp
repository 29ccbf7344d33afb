#include "gpcsw/StateVectorPropagator.h"

#include <math/VectorMath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "gpcsw/OrbitalElements.h"

namespace {

//! Seeds closer than this to the prediction keep it.
constexpr double kKeepPosition = 100.0;  //!< [m] per component
constexpr double kKeepVelocity = 2.0;    //!< [m/s] per component
//! Kepler solution of the conic answers.
constexpr double kKeplerTolerance = 0.00001;
constexpr int kKeplerIterations = 50;

}  // namespace

// ---- OMSBurnPropagator ----

void OMSBurnPropagator::SetBurn(double ignitionTime, const VECTOR3& deltaV, double acceleration) {
    ignitionTime_ = ignitionTime;
    lastTime_ = ignitionTime;
    burning_ = false;
    done_ = false;
    deltaVTotal_ = length(deltaV);
    deltaVRemaining_ = deltaVTotal_;
    direction_ = unit(deltaV);
    acceleration_ = acceleration;
}

VECTOR3 OMSBurnPropagator::GetAcceleration(double time, const VECTOR3& position, const VECTOR3& velocity) {
    if (time <= ignitionTime_ && time < lastTime_) {
        // The owning propagator went back to before ignition: the burn is planned afresh, its ΔV counted
        // from ignition (not from this earlier time, which would spend it all in the first step).
        burning_ = false;
        done_ = false;
        deltaVRemaining_ = deltaVTotal_;
        lastTime_ = ignitionTime_;
    }
    if (!burning_ && !done_ && time >= ignitionTime_) burning_ = true;
    if (!burning_) return _V(0, 0, 0);
    deltaVRemaining_ -= (time - lastTime_) * acceleration_;
    if (deltaVRemaining_ <= 0.0) {
        burning_ = false;
        done_ = true;
        cutoffPosition_ = position;
        cutoffVelocity_ = velocity;
    }
    lastTime_ = time;
    return direction_ * acceleration_;
}

void OMSBurnPropagator::GetCutoffState(VECTOR3& position, VECTOR3& velocity) const {
    position = cutoffPosition_;
    velocity = cutoffVelocity_;
}

// ---- StateVectorPropagator ----

namespace {
//! Map nodes for every node of a full horizon: one per NODE_INTERVAL, the seed and the last.
std::size_t NodesOfHorizon(double horizon) {
    const double span = std::isfinite(horizon) && horizon > 0.0
                            ? std::min(horizon / StateVectorPropagator::NODE_INTERVAL, 1e5)
                            : 0.0;
    return static_cast<std::size_t>(span) + 4;
}
//! A map node holds its value and the tree's links (a colour and three pointers).
constexpr std::size_t kMapNodeBytes =
    sizeof(std::pair<const double, StateVectorPropagator::Node>) + 4 * sizeof(void*);
}  // namespace

NodeSlab::NodeSlab(std::size_t slotBytes, std::size_t slots)
    : slotBytes_((slotBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t)),
      slots_(slots),
      // malloc'ed, not filled: the pages of slots never taken are never touched.
      block_(static_cast<unsigned char*>(std::malloc(slotBytes_ * slots_ > 0 ? slotBytes_ * slots_ : 1))) {
    if (!block_) throw std::bad_alloc();
}

NodeSlab::~NodeSlab() {
    std::free(block_);
}

void* NodeSlab::Take(std::size_t bytes) {
    if (bytes > slotBytes_) return nullptr;
    if (free_) {
        FreeSlot* slot = free_;
        free_ = slot->next;
        return slot;
    }
    if (used_ == slots_) return nullptr;
    return block_ + slotBytes_ * used_++;
}

bool NodeSlab::Owns(const void* p) const {
    const auto* byte = static_cast<const unsigned char*>(p);
    return std::less_equal<const unsigned char*>()(block_, byte) &&
           std::less<const unsigned char*>()(byte, block_ + slotBytes_ * slots_);
}

void NodeSlab::Give(void* p) {
    free_ = ::new (p) FreeSlot{free_};
}

StateVectorPropagator::StateVectorPropagator(double stepSize, int stepsPerCall, double horizon)
    : nodes_(SlabAllocator<std::pair<const double, Node>>(
          std::make_shared<NodeSlab>(kMapNodeBytes, NodesOfHorizon(horizon)))),
      stepSize_(stepSize),
      stepsPerCall_(stepsPerCall),
      horizon_(horizon) {}

void StateVectorPropagator::SetPlanet(double vesselMass, double planetMass, double planetRadius, double J2) {
    muPlanet_ = GGRAV * planetMass;
    muTotal_ = GGRAV * (planetMass + vesselMass);
    planetRadius_ = planetRadius;
    J2_ = J2;
    accelerationKnown_ = false;
}

void StateVectorPropagator::SetMass(double vesselMass) {
    muTotal_ = GGRAV * vesselMass + muPlanet_;
}

void StateVectorPropagator::SetPerturbation(PropagatorPerturbation* perturbation) {
    perturbation_ = perturbation;
    accelerationKnown_ = false;
}

void StateVectorPropagator::StoreNode(double time, const VECTOR3& position, const VECTOR3& velocity) {
    // A time already stored keeps its node.
    nodes_.emplace(time, Node{SwapYZ(position), SwapYZ(velocity)});
}

bool StateVectorPropagator::UpdateStateVector(const VECTOR3& position, const VECTOR3& velocity, double time,
                                              bool reset) {
    bool restarted = false;
    if (endTime_ > currentTime_) {
        if (reset) {
            nodes_.clear();
        } else {
            VECTOR3 predictedPosition, predictedVelocity;
            if (GetStateVectors(time, predictedPosition, predictedVelocity) &&
                VectorsEqual(predictedPosition, position, kKeepPosition) &&
                VectorsEqual(predictedVelocity, velocity, kKeepVelocity)) {
                return false;
            }
            nodes_.clear();
            restarted = true;
        }
    } else if (reset) {
        nodes_.clear();
    }
    position_ = position;
    velocity_ = velocity;
    currentTime_ = time;
    seedTime_ = time;
    stepsSinceSeed_ = 0;
    endTime_ = time + horizon_;
    lastStoredTime_ = time - 1000.0;
    accelerationKnown_ = false;
    if (nodes_.empty()) StoreNode(time, position, velocity);
    return restarted;
}

void StateVectorPropagator::Step(double timeNow, double frameLength) {
    while (nodes_.size() > 1 && nodes_.begin()->first < timeNow) nodes_.erase(nodes_.begin());
    // Bounded work per frame: a frame as long as one call's span would need more steps than a call
    // may make, so the prediction waits for shorter frames.
    if (!(currentTime_ < endTime_ && frameLength < stepsPerCall_ * stepSize_)) return;
    Integrate(stepsPerCall_, stepSize_);
    if (currentTime_ - lastStoredTime_ > NODE_INTERVAL) {
        nodes_.erase(nodes_.upper_bound(lastStoredTime_), nodes_.lower_bound(currentTime_));
        StoreNode(currentTime_, position_, velocity_);
        lastStoredTime_ = currentTime_;
    }
}

VECTOR3 StateVectorPropagator::Acceleration(const VECTOR3& p, const VECTOR3& v, double time) const {
    const double r = length(p);
    const double sinLat = std::clamp(p.y / r, -1.0, 1.0);
    const double cosLat = std::sqrt(1.0 - sinLat * sinLat);
    const double r4 = r * r * r * r;
    const double k = muPlanet_ * planetRadius_ * planetRadius_ * J2_ / r4;
    const double radial = 1.5 * k * (3.0 * sinLat * sinLat - 1.0) - muPlanet_ / (r * r);
    const double northward = -3.0 * k * sinLat * cosLat;
    const VECTOR3 up = p / r;
    // Zero over a pole, where the northward term vanishes too.
    const VECTOR3 north = unit(crossp(up, crossp(_V(0, 1, 0), up)));
    VECTOR3 a = north * northward + up * radial;
    if (perturbation_) a += perturbation_->GetAcceleration(time, p, v);
    return a;
}

void StateVectorPropagator::Integrate(int steps, double h) {
    for (int i = 0; i < steps; ++i) {
        // A perturbation sees every evaluation (the burn model counts its ΔV from call to call), so
        // only plain gravity, a function of the position alone, is carried over.
        const VECTOR3 a1 = perturbation_ == nullptr && accelerationKnown_
                               ? accelerationAtPosition_
                               : Acceleration(position_, velocity_, currentTime_);
        position_ += (velocity_ + a1 * (0.5 * h)) * h;
        const VECTOR3 a2 = Acceleration(position_, velocity_, currentTime_);
        accelerationAtPosition_ = a2;
        accelerationKnown_ = perturbation_ == nullptr;
        velocity_ += (a1 + a2) * (0.5 * h);
        // Counted from the seed, so that node times do not drift with rounding.
        currentTime_ = seedTime_ + static_cast<double>(++stepsSinceSeed_) * h;
    }
}

bool StateVectorPropagator::GetStateVectors(double time, VECTOR3& position, VECTOR3& velocity) const {
    position = velocity = _V(0, 0, 0);
    if (nodes_.empty()) return false;
    auto node = nodes_.lower_bound(time);
    if (node == nodes_.end()) node = std::prev(nodes_.end());
    ELEMENTS el;
    if (!StateToElements(muTotal_, node->second.position, node->second.velocity, el, nullptr)) return false;
    VECTOR3 r, v;
    // Two-body from the node, forwards or backwards; the node spacing keeps the J2 error small.
    PropagateStateVector(muTotal_, el, r, v, time - node->first, kKeplerTolerance, kKeplerIterations,
                         planetRadius_, 0.0);
    position = SwapYZ(r);
    velocity = SwapYZ(v);
    return true;
}

bool StateVectorPropagator::ApsisData(double time, bool apogee, double& radius, double& apsisTime) const {
    if (nodes_.empty()) return false;
    auto chosen = nodes_.begin();
    bool turning = false;
    double previousRadius = length(nodes_.begin()->second.position);
    for (auto it = std::next(nodes_.begin()); it != nodes_.end(); ++it) {
        const double r = length(it->second.position);
        const bool towards = apogee ? r > previousRadius : r < previousRadius;
        const bool away = apogee ? r < previousRadius : r > previousRadius;
        if (towards) {
            turning = true;
        } else if (away && turning) {
            chosen = std::prev(it);
            break;
        }
        previousRadius = r;
    }
    ELEMENTS el;
    ORBITPARAM prm;
    if (!StateToElements(muTotal_, chosen->second.position, chosen->second.velocity, el, &prm)) return false;
    radius = apogee ? prm.ApD : prm.PeD;
    double t = chosen->first + (apogee ? prm.ApT : prm.PeT);
    if (t < time) t += prm.T;
    if (t - time > prm.T) t -= prm.T;
    apsisTime = t;
    return true;
}

bool StateVectorPropagator::GetApogeeData(double time, double& radius, double& apogeeTime) const {
    return ApsisData(time, true, radius, apogeeTime);
}

bool StateVectorPropagator::GetPerigeeData(double time, double& radius, double& perigeeTime) const {
    return ApsisData(time, false, radius, perigeeTime);
}

std::optional<double> StateVectorPropagator::GetTimeAtRadius(double altitude) const {
    if (nodes_.empty()) return std::nullopt;
    const double target = planetRadius_ + altitude;
    auto chosen = std::prev(nodes_.end());
    double previousRadius = length(nodes_.begin()->second.position);
    for (auto it = std::next(nodes_.begin()); it != nodes_.end(); ++it) {
        const double r = length(it->second.position);
        if ((previousRadius <= target && target <= r) || (r <= target && target <= previousRadius)) {
            chosen = std::prev(it);
            break;
        }
        previousRadius = r;
    }
    ELEMENTS el;
    if (!StateToElements(muTotal_, chosen->second.position, chosen->second.velocity, el, nullptr)) {
        return std::nullopt;
    }
    const std::optional<double> dt = TimeToRadius(target, el, muTotal_);
    if (!dt) return std::nullopt;
    return chosen->first + *dt;
}
