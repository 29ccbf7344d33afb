/*
 * Supplies attitude, body rates, sensed acceleration and gravity on demand from the vessel. Each
 * getter refills its own field and returns a reference to it, so a later call of the same getter
 * changes what the caller holds; without a vessel the result is zero.
 */
#include "gnc/IMU.h"

#include "Atlantis.h"

namespace gnc {

IMU::IMU(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t busID)
    : AtlantisSubsystem(director, name) {
    terminal_.Init(this, nullptr, name + "-FC", busID);
}

IMU::~IMU() = default;

const VECTOR3& IMU::GetAttitude() {
    attitude_ = _V(0, 0, 0);
    if (const Atlantis* vessel = GetVessel()) vessel->GetGlobalOrientation(attitude_);
    return attitude_;
}

const VECTOR3& IMU::GetBodyRates() {
    rates_ = _V(0, 0, 0);
    if (const Atlantis* vessel = GetVessel()) vessel->GetAngularVel(rates_);
    return rates_;
}

const VECTOR3& IMU::GetSensedAcceleration() {
    sensed_ = _V(0, 0, 0);
    const Atlantis* vessel = GetVessel();
    if (vessel == nullptr || vessel->GetMass() <= 0.0) return sensed_;
    VECTOR3 force{}, weight{};
    if (!vessel->GetForceVector(force)) force = _V(0, 0, 0);
    if (!vessel->GetWeightVector(weight)) weight = _V(0, 0, 0);
    // Removing the weight leaves what an accelerometer feels: when force equals weight, the result
    // is zero.
    sensed_ = (force - weight) / vessel->GetMass();
    return sensed_;
}

const VECTOR3& IMU::GetGravity() {
    gravity_ = _V(0, 0, 0);
    const Atlantis* vessel = GetVessel();
    if (vessel == nullptr || vessel->GetMass() <= 0.0) return gravity_;
    VECTOR3 weight{};
    if (vessel->GetWeightVector(weight)) gravity_ = weight / vessel->GetMass();
    return gravity_;
}

}  // namespace gnc
