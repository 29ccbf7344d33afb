/*
 * Keeps predicted trajectories for the own vessel and an optional named target, and answers state,
 * apsis and altitude-time questions from them. Realize gives both propagators the gravity body's
 * constants and a first seed; after that each pre-step advances the predictions a little and, at a
 * longer interval, offers them the actual states. Seeds and questions share mission elapsed time
 * as their clock, so every time returned is an MET. The target is held by name and looked up again
 * when needed. The target name and the launch position are the state carried through the scenario.
 */
#include "gpcsw/StateVectorSoftware.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>

#include <algorithm>

#include "Atlantis.h"
#include "gpcsw/OrbitalElements.h"

namespace dps {

namespace {

//! Longest target name kept from a scenario.
constexpr std::size_t kMaxTargetName = 255;
//! [m] each component of the launch position: a point on the surface of the gravity body, and the
//! largest planet's radius is below 1e8 m.
constexpr orvex::NumberRange kLaunchPositionRange_m{-1.0e8, 1.0e8};

}  // namespace

StateVectorSoftware::StateVectorSoftware(SimpleGPCSystem* system)
    : SimpleGPCSoftware(system, "StateVectorSoftware"),
      ownPropagator_(PROPAGATOR_STEP, PROPAGATOR_STEPS, PROPAGATOR_HORIZON),
      targetPropagator_(PROPAGATOR_STEP, PROPAGATOR_STEPS, PROPAGATOR_HORIZON) {}

double StateVectorSoftware::MET() const {
    const Atlantis* sts = STS();
    return sts ? sts->GetMET() : 0.0;
}

// The order matters: the planet constants must be in the propagators before the first seeds are
// integrated. A target name read from the scenario was stored unchecked, so it is looked up here
// and dropped if no such vessel exists.
void StateVectorSoftware::Realize() {
    Atlantis* sts = STS();
    if (!sts) return;
    gravityBody_ = sts->GetGravityRef();
    if (!targetName_.empty()) SetTargetVessel(targetName_);
    if (!gravityBody_) {
        oapiWriteLog("(StateVectorSoftware::Realize) No gravity reference: no state vectors");
        return;
    }
    const double J2 = sts->NonsphericalGravityEnabled() ? oapiGetPlanetJCoeff(gravityBody_, 0) : 0.0;
    const double bodyMass = oapiGetMass(gravityBody_);
    const double bodyRadius = oapiGetSize(gravityBody_);
    ownPropagator_.SetPlanet(sts->GetMass(), bodyMass, bodyRadius, J2);
    // The target's mass enters only the conics' planet-plus-vessel term, so a nominal 1 kg serves
    // until OnPreStep sets the real one.
    targetPropagator_.SetPlanet(1.0, bodyMass, bodyRadius, J2);
    UpdateOwnState();
    if (VESSEL* target = TargetVessel()) UpdateTargetState(target);
}

void StateVectorSoftware::SetTargetVessel(const std::string& name) {
    OBJHANDLE handle = name.empty() ? nullptr : oapiGetVesselByName(name.c_str());
    if (handle && oapiGetVesselInterface(handle)) {
        targetName_ = name;
    } else {
        if (!name.empty())
            fw::WriteLog(256, "(StateVectorSoftware) Target vessel %s not found", name.c_str());
        targetName_.clear();
        targetSeeded_ = false;
    }
}

// Looks the vessel up by name on each call instead of keeping a handle, which would dangle once
// the vessel is deleted. A failed lookup also forgets the target, so the message is logged once.
VESSEL* StateVectorSoftware::TargetVessel() {
    if (targetName_.empty()) return nullptr;
    OBJHANDLE handle = oapiGetVesselByName(targetName_.c_str());
    VESSEL* target = handle ? oapiGetVesselInterface(handle) : nullptr;
    if (!target) {
        fw::WriteLog(256, "(StateVectorSoftware) Target vessel %s no longer exists", targetName_.c_str());
        targetName_.clear();
        targetSeeded_ = false;
    }
    return target;
}

bool StateVectorSoftware::GetStateVectors(const VESSEL* vessel, VECTOR3& position, VECTOR3& velocity) const {
    position = velocity = _V(0, 0, 0);
    if (!vessel || !gravityBody_) return false;
    MATRIX3 obliquity;
    oapiGetPlanetObliquityMatrix(gravityBody_, &obliquity);
    VECTOR3 pos, vel;
    vessel->GetRelativePos(gravityBody_, pos);
    vessel->GetRelativeVel(gravityBody_, vel);
    // The transposed obliquity matrix turns the host's global axes into the planet's, with y along
    // its axis as the propagators expect. The frame does not rotate with the planet.
    position = tmul(obliquity, pos);
    velocity = tmul(obliquity, vel);
    return true;
}

void StateVectorSoftware::UpdateOwnState() {
    VECTOR3 position, velocity;
    if (!GetStateVectors(STS(), position, velocity)) return;
    fw::WriteLog(256, "Pos: %f %f %f Vel: %f %f %f", position.x, position.y, position.z, velocity.x,
                 velocity.y, velocity.z);
    // Without a reset, a state within 100 m and 2 m/s per component of the running prediction
    // leaves it untouched; a larger difference, as after a burn, restarts it.
    ownPropagator_.UpdateStateVector(position, velocity, MET(), false);
}

void StateVectorSoftware::UpdateTargetState(VESSEL* target) {
    VECTOR3 position, velocity;
    if (!GetStateVectors(target, position, velocity)) return;
    targetPropagator_.UpdateStateVector(position, velocity, MET(), false);
    targetSeeded_ = true;
}

void StateVectorSoftware::OnPreStep(double simT, double simDT, double) {
    Atlantis* sts = STS();
    if (!sts || !gravityBody_) return;
    // At 10x time acceleration the interval is ten times as long in simulated time, so updates
    // stay about equally spaced in real time. The max keeps slow motion from shortening it.
    const double interval = std::max(UPDATE_INTERVAL, UPDATE_INTERVAL * oapiGetTimeAcceleration());
    if (simT - lastUpdateTime_ > interval) {
        UpdateOwnState();
        ownPropagator_.SetMass(sts->GetMass());
        if (VESSEL* target = TargetVessel()) {
            UpdateTargetState(target);
            targetPropagator_.SetMass(target->GetMass());
        }
        lastUpdateTime_ = simT;
    }
    const double met = MET();
    ownPropagator_.Step(met, simDT);
    if (HasTarget()) targetPropagator_.Step(met, simDT);
}

// Mode 102 only captures the launch position and leaves the software inactive. It is active from
// 104 to 303: 103 is refused, 201 accepted.
bool StateVectorSoftware::OnMajorModeChange(unsigned int newMajorMode) {
    if (newMajorMode == 102) {
        // A loaded run that resumes 102 switches to it again, already airborne: the launch position it
        // read stays.
        VECTOR3 velocity;
        // The flag takes the call's result, so a failed capture is tried again at the next change
        // to 102.
        if (!launchPositionHeld_ && STS()) launchPositionHeld_ = GetStateVectors(STS(), launchPosition_, velocity);
        return false;
    }
    return STS() != nullptr && newMajorMode >= 104 && newMajorMode <= 303;
}

bool StateVectorSoftware::OnParseKeyValue(const char* keyword, const char* value) {
    if (!keyword) return false;
    if (std::string(keyword) == "TARGET_VESSEL") {
        targetName_ = value ? std::string(value).substr(0, kMaxTargetName) : std::string();
        return true;
    }
    if (std::string(keyword) == "T0_POS") {
        double p[3] = {};
        // All three numbers must be readable and in range, otherwise the earlier position stays.
        // The line counts as handled either way.
        if (orvex::ReadScenarioNumbers(value, p, 3, kLaunchPositionRange_m)) {
            launchPosition_ = _V(p[0], p[1], p[2]);
            launchPositionHeld_ = true;
        } else {
            fw::WriteLog(256, "(StateVectorSoftware) Bad T0_POS \"%s\": launch position kept",
                         value ? value : "");
        }
        return true;
    }
    return false;
}

void StateVectorSoftware::OnSaveState(FILEHANDLE scn) const {
    if (!targetName_.empty()) oapiWriteScenario_string(scn, "TARGET_VESSEL", targetName_.c_str());
    oapiWriteScenario_vec(scn, "T0_POS", launchPosition_);
}

void StateVectorSoftware::GetCurrentStateVectors(VECTOR3& position, VECTOR3& velocity) const {
    VECTOR3 pos, vel;
    GetStateVectors(STS(), pos, vel);
    position = SwapYZ(pos);
    velocity = SwapYZ(vel);
}

// The answer has y along the planet's axis, unlike GetCurrentStateVectors, which exchanges y and
// z.
bool StateVectorSoftware::GetPropagatedStateVectors(double met, VECTOR3& position, VECTOR3& velocity) const {
    return ownPropagator_.GetStateVectors(met, position, velocity);
}

bool StateVectorSoftware::GetPropagatedTargetStateVectors(double met, VECTOR3& position,
                                                          VECTOR3& velocity) const {
    if (!HasTarget() || !targetSeeded_) {
        position = velocity = _V(0, 0, 0);
        return false;
    }
    return targetPropagator_.GetStateVectors(met, position, velocity);
}

std::optional<double> StateVectorSoftware::GetTimeAtAltitude(double altitude) const {
    return ownPropagator_.GetTimeAtRadius(altitude);
}

// The radius is measured from the planet's centre, not from its surface.
bool StateVectorSoftware::GetApogeeData(double& radius, double& met) const {
    return ownPropagator_.GetApogeeData(MET(), radius, met);
}

bool StateVectorSoftware::GetPerigeeData(double& radius, double& met) const {
    return ownPropagator_.GetPerigeeData(MET(), radius, met);
}

}  // namespace dps
