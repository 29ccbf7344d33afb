// The orbiter's service operations for its subsystems, panels, GPC software and other modules.
#include <interop/Lookup.h>
#include <interop/SRBThrust.h>
#include <math/Units.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>

#include "Atlantis.h"
#include "dps/MasterTimingUnit.h"
#include "gpcsw/RSLS_old.h"
#include "gpcsw/SSME_SOP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mps/EIU.h"
#include "panels/MDU.h"
#include "panels/PanelR2.h"

discsignals::DiscreteBundleManager* Atlantis::GetBundleManager() const {
    return bundleManager_.get();
}

dps::ShuttleBusManager* Atlantis::GetBusManager() const {
    return busManager_.get();
}

double Atlantis::ReservedDoubleA() const {
    return 0.0;
}

double Atlantis::ReservedDoubleB() const {
    return 0.0;
}

// Cuts the fraction off instead of rounding, so 98.7 gives 98.
short Atlantis::ETPropellantPercent(double level) {
    // A full tank reads 99, never 100.
    if (level >= 99.0) return 99;
    // The negated test also catches NaN, which would otherwise reach the cast to short.
    if (!(level > 0.0)) return 0;
    return static_cast<short>(std::trunc(level));
}

short Atlantis::GetETPropellantPercent() const {
    // Needed before the conversion: the level's own -1.0 would come out of ETPropellantPercent as
    // 0 and read as an empty tank.
    if (stackStatus_ == STACK_ORBITER) return -1;
    return ETPropellantPercent(GetETPropellantLevel());
}

// Measures the mass against the fixed ET_FULL_LOAD_kg, not against the resource's own maximum as
// GetPropellantLevel does. A missing propellant resource reads 0.
double Atlantis::GetETPropellantLevel() const {
    if (stackStatus_ == STACK_ORBITER) return -1.0;
    const double mass_kg = etPropellant_ ? GetPropellantMass(etPropellant_) : 0.0;
    return mass_kg * 100.0 / ET_FULL_LOAD_kg;
}

// Returns 0 with or without a timing unit, so a caller cannot tell a missing unit from a clock at
// zero.
int Atlantis::GetMETComponents(int, short& days, short& hours, short& minutes, short& seconds) const {
    if (mtu_) {
        days = mtu_->GetMETDay(0);
        hours = mtu_->GetMETHour(0);
        minutes = mtu_->GetMETMin(0);
        seconds = mtu_->GetMETSec(0);
    } else {
        days = hours = minutes = seconds = 0;
    }
    return 0;
}

// The value clbkPreStep stored for this step; it is 0 on the pad or without a timing unit.
double Atlantis::GetMET() const {
    return met_s_;
}

// Piecewise linear in t, each segment starting from the value reached at its break. For t = 60 the
// third branch gives 974 + 21.65 * 10 = 1190.5. After 110 the last slope runs on without an upper
// bound.
double Atlantis::FirstStageReference(double t) {
    double reference = 0.0;
    if (t < 30.0)
        reference = 21.33 * t;
    else if (t < 50.0)
        reference = 640.0 + 16.7 * (t - 30.0);
    else if (t < 70.0)
        reference = 974.0 + 21.65 * (t - 50.0);
    else if (t < 90.0)
        reference = 1407.0 + 23.4 * (t - 70.0);
    else if (t < 110.0)
        reference = 1875.0 + 15.6 * (t - 90.0);
    else
        reference = 2187.0 + 15.6 * (t - 110.0);
    return reference;
}

// Returns 1 outside major mode 102 and then leaves the caller's reference untouched.
int Atlantis::GetFirstStageReference(int, double& reference) const {
    if (GetGPCMajorMode() != 102) return 1;
    reference = FirstStageReference(met_s_);
    return 0;
}

int Atlantis::SurfaceVelocityFPS(const VECTOR3& velocity, const VECTOR3& position, VECTOR3& velocity_fps) {
    const double speed = length(velocity);
    const double radius = length(position);
    // Both lengths are divisors below, so a zero or non-finite one returns 1 before velocity_fps
    // is written.
    if (speed == 0.0 || radius == 0.0 || !std::isfinite(speed) || !std::isfinite(radius)) return 1;
    const VECTOR3 u = velocity / speed;
    // Points from the position to the origin, so motion toward the body's centre counts positive.
    const VECTOR3 d = -position / radius;
    const VECTOR3 c = crossp(u, d);
    velocity_fps = _V(dotp(velocity, u), dotp(velocity, c), dotp(velocity, d)) * units::kFeetPerMetre;
    return 0;
}

int Atlantis::GetSurfaceVelocityFPS(int, VECTOR3& velocity_fps) const {
    OBJHANDLE body = GetSurfaceRef();
    if (body == nullptr) return 1;
    VECTOR3 velocity, position;
    GetRelativeVel(body, velocity);
    GetRelativePos(body, position);
    return SurfaceVelocityFPS(velocity, position, velocity_fps);
}

dps::IDP* Atlantis::GetIDP(unsigned short idp) const {
    // IDP numbers start at 1; 0 must be refused, since idp - 1u would wrap to a huge index.
    if (idp == 0 || idp > IDP_COUNT) return nullptr;
    return idps_[idp - 1u];
}

unsigned short Atlantis::GetLastCreatedMFD() const {
    return lastCreatedMFD_;
}

bool Atlantis::GetLiftOffFlag() const {
    return liftOff_;
}

// Ids count from 0 here, unlike GetIDP. The result is null for a slot where no display has
// registered.
vc::MDU* Atlantis::GetMDU(unsigned short id) const {
    if (id >= MDU_COUNT) return nullptr;
    return mdus_[id];
}

double Atlantis::ReservedFifty(int, int) const {
    return 50.0;
}

// Refers to the live member, which ApplyStackCoG and UndoCoGShift rewrite; copy it if the old
// value is needed later.
const VECTOR3& Atlantis::GetOrbiterCoGOffset() const {
    return orbiterOffset_;
}

// Level in thousandths, cut to a whole number: 0.75 gives 750. It is -1 for a bad index or once
// the boosters are gone, and 0 if the thruster does not exist.
int Atlantis::GetSRBThrustLevel(short booster) const {
    if (booster < 0 || booster >= 2 || stackStatus_ == STACK_ET || stackStatus_ == STACK_ORBITER) return -1;
    THRUSTER_HANDLE th = srbThrusters_[static_cast<std::size_t>(booster)];
    const double level = th ? GetThrusterLevel(th) : 0.0;
    return static_cast<int>(level * 1000.0);
}

bool Atlantis::HasExternalAirlock() const {
    return true;
}

bool Atlantis::IsValidSPECInOPS(int ops, int spec) {
    auto in = [spec](std::initializer_list<int> numbers) {
        return std::find(numbers.begin(), numbers.end(), spec) != numbers.end();
    };
    auto within = [spec](int lo, int hi) { return spec >= lo && spec <= hi; };
    switch (ops) {
        case 0:
            return in({1, 2, 6});
        case 1:
            return in({0, 1, 6, 18, 23, 50, 51, 53});
        case 2:
            return in({0, 1, 2, 6, 25, 33, 34, 55}) || within(18, 23);
        case 3:
            return in({0, 1, 6, 18, 21, 22, 23, 50, 51, 53, 55});
        case 6:
            return in({0, 1, 6, 18, 23, 50, 51, 53});
        case 8:
            return in({0, 1, 2, 6, 18, 19, 23, 55}) || within(40, 45);
        case 9:
            return in({0, 1, 2, 6, 55, 62, 112, 113}) || within(100, 102) || within(104, 106);
        default:
            return false;
    }
}

bool Atlantis::IsValidSPEC(int, int spec) const {
    // Integer division takes the OPS from the major mode: 304 gives 3. Without a GPC system the
    // mode is 0, so the OPS 0 list applies.
    return IsValidSPECInOPS(GetGPCMajorMode() / 100, spec);
}

int Atlantis::GetGPCMajorMode() const {
    return gpcSystem_ ? static_cast<int>(gpcSystem_->GetMajorMode()) : 0;
}

double Atlantis::GetSpeedbrakeCommand() const {
    return speedbrakeCommand_;
}

double Atlantis::GetSpeedbrakePosition() const {
    return speedbrakePosition_;
}

double Atlantis::GetKEAS() const {
    // A negative pressure would make the square root NaN. At 101325 Pa the root is 1, so Mach 0.5
    // gives about 330.7.
    const double pressure_Pa = std::max(0.0, GetAtmPressure());
    return GetMachNumber() * 661.47 * std::sqrt(pressure_Pa / 101325.0);
}

int Atlantis::GetGearState() const {
    return gear_.action;
}

bool Atlantis::RegisterMDU(unsigned short id, vc::MDU* mdu) {
    // The first registration of a slot wins; a second one is refused and the stored pointer stays.
    if (id >= MDU_COUNT || mdus_[id] != nullptr) return false;
    mdus_[id] = mdu;
    return true;
}

bool Atlantis::ReservedCheck(const char*) const {
    return false;
}

bool Atlantis::SetLaunchMJD(double launchMJD) {
    // The cast yields null both for software that was not found and for an object of another
    // class, so either case returns false.
    auto* rsls = dynamic_cast<dps::RSLS_old*>(FindGPCSoftware("RSLS_old"));
    return rsls != nullptr && rsls->SetLaunchMJD(launchMJD);
}

void Atlantis::StartRSLS() {
    if (auto* rsls = dynamic_cast<dps::RSLS_old*>(FindGPCSoftware("RSLS_old"))) rsls->StartRSLS();
}

// UpdateAerosurfaces sets the surfaces to neutral while this is false, as it is without panel R2.
bool Atlantis::HasHydraulicPressure() const {
    return panelR2_ != nullptr && panelR2_->HasHydraulicPressure();
}

void Atlantis::SendPSN4() {
    for (mps::EIU* eiu : eius_)
        if (eiu) eiu->SendCommand(mps::EIU::PURGE_SEQUENCE_4);
}

int Atlantis::GetSSMEPercentChamberPress(int engine) {
    if (engine < 1 || engine > 3) return 0;
    // The lookup repeats until it succeeds, then the pointer is kept, so the software object must
    // outlive its use here.
    if (ssmeSOP_ == nullptr) ssmeSOP_ = FindGPCSoftware("SSME_SOP");
    const auto* sop = dynamic_cast<const dps::SSME_SOP*>(ssmeSOP_);
    // Rounds halves up: 99.5 gives 100.
    return sop ? static_cast<int>(std::floor(sop->GetPercentChamberPress(engine) + 0.5)) : 0;
}

dps::SimpleGPCSoftware* Atlantis::FindGPCSoftware(const char* name) const {
    return gpcSystem_ ? gpcSystem_->FindSoftware(name) : nullptr;
}

// ---- non-virtual services ----

double Atlantis::GetPropellantLevel(PROPELLANT_HANDLE ph) const {
    if (ph == nullptr) return 0.0;
    const double max_kg = GetPropellantMaxMass(ph);
    // The test on the maximum avoids a division by zero. The result is a percentage, which
    // UpdateMassAndCoG divides by 100 again.
    return max_kg > 0.0 ? GetPropellantMass(ph) / max_kg * 100.0 : 0.0;
}

int Atlantis::GetCRTSelection(int keyboard) const {
    return keyboard == 0 || keyboard == 1 ? crtSelection_[static_cast<std::size_t>(keyboard)] : -1;
}

void Atlantis::SetCRTSelection(int keyboard, int selection) {
    // A bad keyboard or selection is dropped silently and the old selection stays.
    if ((keyboard == 0 || keyboard == 1) && selection >= 0 && selection < IDP_COUNT)
        crtSelection_[static_cast<std::size_t>(keyboard)] = selection;
}

// Sets only the command and the direction of travel; the position is not moved here. With the
// position at 0.5, a command of 0.2 sets CLOSING. A command equal to the position leaves the state
// as it was and records no event.
void Atlantis::SetSpeedbrake(double command) {
    speedbrakeCommand_ = command;
    if (command < speedbrakePosition_) {
        speedbrakeState_ = AnimState::CLOSING;
        RecordEvent("SPEEDBRAKE", "CLOSE");
    } else if (command > speedbrakePosition_) {
        speedbrakeState_ = AnimState::OPENING;
        RecordEvent("SPEEDBRAKE", "OPEN");
    }
}

void Atlantis::TriggerLiftOff() {
    liftOff_ = true;
    srbIgnitionTime_s_ = oapiGetSimTime();
    if (mtu_) mtu_->StartMET();
}

void Atlantis::IgniteSRBs() {
    double level = 0.0, fraction = 0.0;
    // Takes the level at time zero of the thrust curve; the second output is not used here.
    InterpolateSRBThrust(0.0, &level, &fraction);
    for (THRUSTER_HANDLE th : srbThrusters_) {
        if (th) SetThrusterLevel(th, level);
    }
}

IOrvexMLP* Atlantis::GetLaunchPlatform() const {
    // The platform is the vessel the stack hangs on by its "XHDP" point, when that vessel is of a
    // platform class.
    return interop::AsLaunchPlatform(VesselOn(attach_.platform));
}

void Atlantis::SignalGPCStart() {
    // Without a launch platform the signal is simply dropped, as in the two methods below.
    if (IOrvexMLP* platform = GetLaunchPlatform()) platform->OnGPCStart();
}

void Atlantis::StartSparks() {
    if (IOrvexMLP* platform = GetLaunchPlatform()) platform->ActivateSparks();
}

void Atlantis::SignalT0() {
    if (IOrvexMLP* platform = GetLaunchPlatform()) platform->OnT0();
}
