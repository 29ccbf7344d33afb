/*
 * Flies the orbiter in steps: OnPreStep picks one branch from the major mode and the rollout_
 * latch, either entry, TAEM and landing, or rollout. The two flight branches refresh mass, vehicle
 * state and control modes first, then turn guidance references or stick inputs into rateCommands_,
 * and only then drive jets, surfaces and speedbrake, so the order of their calls matters. Position
 * for landing and centreline steering is measured in runway_, which is derived from siteID_, sec_
 * and sideR_ and goes stale when one of them changes without InitializeRunwayFrame. Realize must
 * come before the steps, as it connects the ports and fetches the gravity reference.
 */
#include "gpcsw/AerojetDAP.h"

#include <discsignals/BoundedText.h>
#include <discsignals/DiscreteBundle.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Atlantis.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace dps {

namespace {

//! Gain and rate limit [psf/s] of the 305 dynamic-pressure filter.
constexpr double kQbarFilterGain = 0.5583958;
// Reached at an error of about 8.95 psf (5 / 0.5583958); beyond that the filter moves at a
// constant rate.
constexpr double kQbarFilterLimit = 5.0;
constexpr double kEntryPitchGain = 0.25;
constexpr double kRateLimit = 0.5;  //!< [deg/s] entry pitch-rate command
// In 305 the Nz error is flown at 2.5 deg/s per g up to 2 deg/s. At 0.5 deg/s the orbiter could not
// pull out of the -20 deg outer glide slope in the flare; with 5 deg/s per g and the lag of the 1-s
// Nz average the pitch loop rings.
constexpr double kTAEMNzErrorGain = 2.5;
// Reached at an Nz error of 0.8 g (2.0 / 2.5).
constexpr double kTAEMRateLimit = 2.0;  //!< [deg/s]
//! [deg/s per m/s] final flare: pitch rate per sink-rate error, flown without the lag of the Nz average.
constexpr double kFinalFlareGain = 0.6;
constexpr double kDerotationRate = 1.5;  //!< [deg/s] nose down from main-gear contact to nose-gear contact
//! cos(bank) is held at least this far from 0 in the Nz error: a knife-edge gives no finite error.
constexpr double kMinBankCosine = 0.05;

//! One integer value of a scenario key; false for no value or no number.
bool ReadInt(const char* value, int& out) {
    if (value == nullptr) return false;
    // Only the leading number counts: "3x" gives 3, while plain text gives false and leaves out
    // untouched.
    return std::sscanf(value, "%d", &out) == 1;
}

}  // namespace

// The middle gain of all five loops is zero, so they act on the error and its rate only. The roll
// gains given here serve until the change to 305 replaces them.
AerojetDAP::AerojetDAP(SimpleGPCSystem* system)
    : SimpleGPCSoftware(system, "AerojetDAP"),
      pitchPID_(0.1, 0.0, 0.25, -1.0, 1.0, -50.0, 50.0),
      rollPID_(0.2, 0.0, 0.1, -1.0, 1.0),
      yawPID_(0.5, 0.0, 0.1, -1.0, 1.0),
      qbarPID_(1.5, 0.0, 0.1, -100.0, 100.0, -200.0, 200.0),
      keasPID_(2.5, 0.0, 0.2, -100.0, 100.0, -200.0, 200.0),
      densityTable_(std::make_unique<AirDensityTable>()) {
    // The table is filled here, ahead of Realize, because SelectSite checks a scenario's SITE_ID
    // against its size.
    LoadLandingSites();
}

AerojetDAP::~AerojetDAP() = default;

void AerojetDAP::Realize() {
    Atlantis* sts = STS();
    // Without a vessel the ports stay unconnected and the runway frame unbuilt; the step code
    // returns early in that case too.
    if (sts == nullptr) return;
    discsignals::ConnectPorts(*sts->GetBundleManager(), Ports());
    // Must precede InitializeRunwayFrame, which does nothing while the gravity reference is null.
    gravityRef_ = sts->GetGravityRef();
    InitializeRunwayFrame();
}

void AerojetDAP::SetDensityTable(std::unique_ptr<AirDensityTable> table) {
    if (table) densityTable_ = std::move(table);
}

// ---- landing sites and runway frame ----

void AerojetDAP::LoadLandingSites() {
    const std::vector<LandingSiteData> sites = BuiltInLandingSites();
    // Appends, so a second call would list the built-in sites twice; indices already in use keep
    // their meaning.
    sites_.insert(sites_.end(), sites.begin(), sites.end());
}

bool AerojetDAP::SelectSite(int siteID, const char* source) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With three sites, 0 to 2 pass and 3 is refused.
    if (siteID < 0 || static_cast<std::size_t>(siteID) >= sites_.size()) {
        fw::WriteLog(256, "(AerojetDAP) %s: no landing site %d (0..%d); site %d kept", source, siteID,
                     static_cast<int>(sites_.size()) - 1, siteID_);
        return false;
    }
    // Changes the index only; runway_ keeps the previous site's geometry until
    // InitializeRunwayFrame runs again.
    siteID_ = siteID;
    return true;
}

void AerojetDAP::ConvertEquToLocal(VECTOR3& out, OBJHANDLE body, double latitude, double longitude,
                                   double radius) {
    // The host call takes longitude first, the reverse of this method's own order, so the two are
    // swapped here.
    oapiEquToLocal(body, longitude, latitude, radius, &out);
}

void AerojetDAP::InitializeRunwayFrame() {
    if (gravityRef_ == nullptr || sites_.empty()) return;
    // Falls back to the first site, so the lookup below stays inside the table, which was just
    // found not to be empty.
    if (siteID_ < 0 || static_cast<std::size_t>(siteID_) >= sites_.size()) siteID_ = 0;
    const LandingSiteData& site = sites_[static_cast<std::size_t>(siteID_)];
    const double radius = oapiGetSize(gravityRef_);
    VECTOR3 threshold, farEnd;
    // The secondary runway is the same strip flown from the other end: threshold and far end trade
    // places, and LandingHeading gets the same flag so that the heading agrees with them.
    if (!sec_) {
        ConvertEquToLocal(threshold, gravityRef_, site.end1Latitude, site.end1Longitude, radius);
        ConvertEquToLocal(farEnd, gravityRef_, site.end2Latitude, site.end2Longitude, radius);
    } else {
        ConvertEquToLocal(threshold, gravityRef_, site.end2Latitude, site.end2Longitude, radius);
        ConvertEquToLocal(farEnd, gravityRef_, site.end1Latitude, site.end1Longitude, radius);
    }
    runway_ = BuildRunwayFrame(threshold, farEnd, LandingHeading(site, sec_), sideR_ ? 1.0 : -1.0);
    // With both ends at one point the strip has no direction. runway_ has already been replaced by
    // the invalid frame at this point, and its HAC latitude and longitude are not worked out.
    if (!runway_.valid) {
        fw::WriteLog(256, "(AerojetDAP::InitializeRunwayFrame) site %d: runway ends coincide", siteID_);
        return;
    }
    double longitude = 0, latitude = 0, r = 0;
    // The frame holds the HAC centre as a body-fixed vector; the same point is also stored as
    // latitude and longitude.
    oapiLocalToEqu(gravityRef_, runway_.hacCentre, &longitude, &latitude, &r);
    runway_.hacLatitude = latitude;
    runway_.hacLongitude = longitude;
}

VECTOR3 AerojetDAP::GetRunwayRelativePosition() const {
    const Atlantis* sts = STS();
    // The zero returned here reads the same as a vessel standing on the threshold, so callers
    // can't tell the two apart.
    if (sts == nullptr || gravityRef_ == nullptr) return _V(0, 0, 0);
    double longitude = 0, latitude = 0, radius = 0;
    sts->GetEquPos(longitude, latitude, radius);
    VECTOR3 local;
    ConvertEquToLocal(local, gravityRef_, latitude, longitude, radius);
    return RunwayRelativePosition(runway_, local);
}

VECTOR3 AerojetDAP::HorizonAirspeed() const {
    VECTOR3 v = _V(0, 0, 0);
    if (const Atlantis* sts = STS(); sts == nullptr || !sts->GetHorizonAirspeedVector(v)) return _V(0, 0, 0);
    return v;
}

// ---- mode switches ----

void AerojetDAP::ResetTranslationCommands() {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    // Ports are connected on the spot for these lines, which are not among those that Ports()
    // lists.
    discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->CreateBundle(wiring::kThrusterCmd);
    for (unsigned short line = wiring::kThrusterTranslation; line <= wiring::kTranslationZ; ++line) {
        discsignals::DiscOutPort reset;
        reset.Connect(bundle, line);
        reset.ResetLine();
    }
}

bool AerojetDAP::OnMajorModeChange(unsigned int newMajorMode) {
    // Other modes are declined before any line or gain is touched.
    if (newMajorMode != MM_ENTRY && newMajorMode != MM_TAEM) return false;
    ResetTranslationCommands();
    Atlantis* sts = STS();
    if (newMajorMode == MM_TAEM) {
        // Seeds the filter with the present pressure. Its rate is limited to 5 psf/s, so from a
        // value 100 psf off it would need 20 s or more to catch up.
        if (sts != nullptr) filteredQbar_psf_ = sts->GetDynPressure() * PSF_PER_PA;
        // Half the proportional gain and a tenth of the rate gain that the constructor sets for
        // entry.
        rollPID_.SetGains(0.1, 0.0, 0.01);
    } else if (sts != nullptr) {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->CreateBundle(wiring::kCSSControls);
        discsignals::DiscOutPort pitchAuto, rollYawAuto;
        pitchAuto.Connect(bundle, wiring::kCSSPitchAuto);
        rollYawAuto.Connect(bundle, wiring::kCSSRollYawAuto);
        // Entry begins with both axes in AUTO; the change to 305 leaves these lines as the crew
        // has them.
        pitchAuto.SetLine();
        rollYawAuto.SetLine();
    }
    return true;
}

// ---- scenario ----

bool AerojetDAP::OnParseKeyValue(const char* keyword, const char* value) {
    if (keyword == nullptr) return false;
    int n = 0;
    if (fw::StartsWithNoCase(keyword, "SITE_ID")) {
        // A bad value still counts as handled: the key belongs to this software, and the current
        // site stays.
        if (ReadInt(value, n))
            SelectSite(n, "SITE_ID");
        else
            oapiWriteLog("(AerojetDAP) SITE_ID without a number: site kept");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "SEC")) {
        // The key's presence is the flag and its value is not read, which is why OnSaveState
        // leaves the key out when the flag is false. FIRST_RR works the same way.
        sec_ = true;
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "FIRST_RR")) {
        firstRollReversal_ = true;
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "SIDE")) {
        if (value != nullptr && value[0] != '\0')
            sideR_ = !(value[0] == 'L' || value[0] == 'l');
        else
            oapiWriteLog("(AerojetDAP) SIDE without a value: side kept");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "ENTRY_GUIDANCE")) {
        // The range test keeps a damaged scenario from setting a phase that does not exist; the
        // old phase then stays.
        if (ReadInt(value, n) && n >= entry::PRE_ENTRY && n < entry::ENTRY_PHASES) entry_.phase = n;
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "TAEM_GUIDANCE")) {
        if (ReadInt(value, n) && n >= landing::ACQ && n < landing::TAEM_PHASES) taemPhase_ = n;
        return true;
    }
    return false;
}

void AerojetDAP::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, "SITE_ID", siteID_);
    if (sec_) oapiWriteScenario_string(scn, "SEC", "TRUE");
    oapiWriteScenario_string(scn, "SIDE", sideR_ ? "R" : "L");
    if (firstRollReversal_) oapiWriteScenario_string(scn, "FIRST_RR", "TRUE");
    oapiWriteScenario_int(scn, "ENTRY_GUIDANCE", entry_.phase);
    oapiWriteScenario_int(scn, "TAEM_GUIDANCE", taemPhase_);
}

// ---- pre-step ----

void AerojetDAP::OnPreStep(double simT, double simDT, double) {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    // Nothing is flown in this step. firstGuidanceStep_ is raised for exactly the next one, whose
    // end clears it.
    if (initStep_) {
        filteredQbar_psf_ = sts->GetDynPressure() * PSF_PER_PA;
        lastSpeedbrakeLever_ = hcSpeedbrake_.GetVoltage();
        initStep_ = false;
        firstGuidanceStep_ = true;
        return;
    }
    if (simT >= nextBlink_) {
        nextBlink_ = simT + BLINK_PERIOD_s;
        blink_ = !blink_;
    }
    // In overhead mode the side is chosen anew only while faster than 2743.2 m/s; below that this
    // line leaves it alone, so the HAC does not swap sides late in the approach. In straight-in
    // mode it is chosen every step.
    if (approachMode_ == 1 || sts->GetAirspeed() > HAC_SIDE_AIRSPEED_m_s) SelectHACSide();

    // CSS takeover: a stick deflection also drops the axis's AUTO, or the crew could never fly it.
    if (std::fabs(hcPitch_.GetVoltage()) > CSS_TAKEOVER) {
        pitchCSS_.SetLine();
        pitchAutoOut_.ResetLine();
    }
    if (std::fabs(hcRoll_.GetVoltage()) > CSS_TAKEOVER) {
        rollYawCSS_.SetLine();
        rollYawAutoOut_.ResetLine();
    }

    // The mode is read once, so a change requested inside EntryStep cannot make a second branch
    // run in the same step.
    const unsigned int mode = GetSystem()->GetMajorMode();
    if (mode == MM_ENTRY)
        EntryStep(simT, simDT);
    else if (mode == MM_TAEM && !rollout_)
        TAEMStep(simT, simDT);
    else if (mode == MM_TAEM)
        RolloutStep(simDT);
    initStep_ = false;
    firstGuidanceStep_ = false;
}

void AerojetDAP::EntryStep(double simT, double dt) {
    UpdateMassProperties();
    UpdateVehicleState(dt);
    UpdateControlModes();
    Atlantis* sts = STS();
    const double mach = sts->GetMachNumber();
    // Only requests the change; the rest of this step still flies the entry laws.
    if (mach < MACH_TAEM) GetSystem()->SetMajorMode(MM_TAEM);
    const double alphaRef = GetReferenceAlpha(mach);

    rateCommands_[PITCH] = pitchAutoIn_.IsSet()
                               ? Clamp(-kRateLimit, (alphaRef - alpha_) * kEntryPitchGain, kRateLimit)
                               : GetManualPitchRateCommand();
    // Runs under manual roll as well, so phase, filters and bank reference are current when AUTO
    // is taken again.
    entryBankReference_ = EntryGuidance(mach, alphaRef, dt, simT);
    double rollCommand;
    if (rollYawAutoIn_.IsSet()) {
        // Without roll jets the loop is five times softer. A bank error of 20 deg asks for 20
        // deg/s with jets, cut to 5 (3 from Mach 23.5 up), but for 4 deg/s without them.
        const double k = rcsActive_[ROLL] ? 1.0 : 0.2;
        const double limit = mach >= 23.5 ? 3.0 : 5.0;
        rollCommand = Clamp(-limit, k * (entryBankReference_ - bank_), limit);
    } else {
        rollCommand = GetManualRollRateCommand();
    }
    CalculateRateCommands(mach, alpha_ * RAD, rollCommand);
    for (int axis = 0; axis < AXES; ++axis) {
        const std::size_t i = static_cast<std::size_t>(axis);
        // An inactive axis is written as 0 rather than skipped, or its last jet command would stay
        // on the line.
        rotationCmd_[i].SetVoltage(rcsActive_[i] ? static_cast<float>(GetJetCommand(axis, dt)) : 0.0f);
    }
    AerosurfaceControl(dt);
    SpeedbrakeControl(range_, dt);
}

void AerojetDAP::TAEMStep(double simT, double dt) {
    UpdateMassProperties();
    UpdateVehicleState(dt);
    UpdateControlModes();
    Atlantis* sts = STS();
    const double mach = sts->GetMachNumber();

    const double q_psf = sts->GetDynPressure() * PSF_PER_PA;
    // An error of 20 psf would give 11.2 psf/s and is held to 5, so a 0.1 s step moves the filter
    // by 0.5 psf.
    filteredQbar_psf_ +=
        dt * Clamp(-kQbarFilterLimit, (q_psf - filteredQbar_psf_) * kQbarFilterGain, kQbarFilterLimit);

    // Sampling by time keeps the average independent of the frame rate. lastNzSample_ starts at
    // -1, so the first step takes a sample at once.
    if (simT - NZ_SAMPLE_s > lastNzSample_) {
        lastNzSample_ = simT;
        VECTOR3 lift = _V(0, 0, 0), drag = _V(0, 0, 0), weight = _V(0, 0, 0);
        sts->GetLiftVector(lift);
        sts->GetDragVector(drag);
        sts->GetWeightVector(weight);
        const double w = length(weight);
        // With no weight there is no load factor; the last average is kept.
        if (w > 0.0) {
            nzFilter_.NewValue((lift.y + drag.y) / w, simT);
            averageNz_ = nzFilter_.GetAverage();
        }
    }

    // A phase that matches neither branch, such as the final flare, leaves nzCommand_ and
    // bankCommand_ at their last values.
    if (taemPhase_ == landing::ACQ || taemPhase_ == landing::HDG) {
        TAEMGuidance(dt);
    } else if (taemPhase_ >= landing::PRFNL && taemPhase_ <= landing::FLARE) {
        ApproachLandingGuidance(GetRunwayRelativePosition(), dt);
        bankCommand_ = GetApproachBankCommand(GetRunwayRelativePosition());
    }
    // Zero is the neutral fallback for both: nzCommand_ is an increment on the load factor that
    // holds the flight path, and zero bank is wings level.
    nzCommand_ = landing::Finite(nzCommand_, 0.0);
    bankCommand_ = landing::Finite(bankCommand_, 0.0);

    if (pitchAutoIn_.IsSet()) {
        const double hostBankCos = std::cos(sts->GetBank());
        // copysign keeps the sign of the cosine, so the demanded load factor does not flip when
        // the bank passes 90 deg.
        const double c = std::fabs(hostBankCos) < kMinBankCosine ? std::copysign(kMinBankCosine, hostBankCos)
                                                                 : hostBankCos;
        // cos(pitch) / cos(bank) is the load factor that holds the path in a turn. Level at 60 deg
        // of bank it is 2 g; with an average of 1.5 g and no increment the error is 0.5 g, which
        // commands 1.25 deg/s.
        const double e = landing::Finite(std::cos(sts->GetPitch()) / c + nzCommand_ - averageNz_, 0.0);
        // The later assignments override this one in rising priority: final flare first, then
        // ground contact, which must stay last so the nose comes down whatever the phase.
        rateCommands_[PITCH] = Clamp(-kTAEMRateLimit, kTAEMNzErrorGain * e, kTAEMRateLimit);
        std::snprintf(oapiDebugString(), 256, "NZ Err: %f", e);
        // The final flare holds a sink rate that falls to a touchdown sink rate; the frozen Nz command
        // of the flare would pitch the orbiter up into a balloon and a stall.
        if (taemPhase_ == landing::FNLFL)
            rateCommands_[PITCH] = Clamp(
                -kTAEMRateLimit,
                kFinalFlareGain * landing::FinalFlareSinkRateError(sts->GetAltitude(), HorizonAirspeed().y),
                kTAEMRateLimit);
        // On the main gear the nose comes down at a steady rate until the nose gear touches.
        if (sts->GroundContact()) rateCommands_[PITCH] = -kDerotationRate;
    } else {
        rateCommands_[PITCH] = GetManualPitchRateCommand();
    }
    const double rollCommand =
        rollYawAutoIn_.IsSet() ? Clamp(-5.0, bankCommand_ - bank_, 5.0) : GetManualRollRateCommand();
    CalculateRateCommands(mach, alpha_ * RAD, rollCommand);
    // Only yaw still uses jets in this mode. Pitch and roll are zeroed each step so that no jet
    // command left over from entry stays on.
    rotationCmd_[PITCH].SetVoltage(0.0f);
    rotationCmd_[YAW].SetVoltage(rcsActive_[YAW] ? static_cast<float>(GetJetCommand(YAW, dt)) : 0.0f);
    rotationCmd_[ROLL].SetVoltage(0.0f);
    AerosurfaceControl(dt);
    SpeedbrakeControl(range_, dt);

    // Contact alone is not enough: the nose must also be below -3 deg, so the derotation above has
    // finished before the branch changes.
    if (sts->GroundContact() && sts->GetPitch() * DEG < TOUCHDOWN_PITCH_deg) {
        rollout_ = true;
        // Centred once here, because AerosurfaceControl is no longer called during rollout.
        sts->SetControlSurfaceLevel(AIRCTRL_RUDDER, 0.0);
        sts->SetControlSurfaceLevel(AIRCTRL_ELEVATOR, 0.0);
        sts->SetControlSurfaceLevel(AIRCTRL_AILERON, 0.0);
    }
}

void AerojetDAP::RolloutStep(double dt) {
    Atlantis* sts = STS();
    elevonCmd_.SetVoltage(static_cast<float>(ROLLOUT_ELEVON));
    aileronCmd_.SetVoltage(0.0f);
    const double v = sts->GetAirspeed();
    AutoBrake(v, dt);
    // The steering gain falls with speed and is 0 from 95 m/s up: above it the couple would steer the
    // wrong way.
    double g = std::max(0.0, NOSEWHEEL_MAX_SPEED_m_s - v);
    // Fades the couple out towards standstill. At 50 m/s the gain is 45; at 3 m/s it is 92 * 0.5 =
    // 46; at rest it is 0, so the orbiter is not turned on the spot.
    if (v < NOSEWHEEL_FADE_SPEED_m_s) g *= std::max(0.0, v) / NOSEWHEEL_FADE_SPEED_m_s;
    // The crew's input wins when it exceeds the takeover threshold or when roll/yaw AUTO is off;
    // in the latter case even a small deflection steers.
    const double steering = std::fabs(hcYaw_.GetVoltage()) > CSS_TAKEOVER || !rollYawAutoIn_.IsSet()
                                ? hcYaw_.GetVoltage()
                                : CentrelineSteering(g);
    const double F = landing::Finite(steering * g * NOSEWHEEL_FORCE_N, 0.0);
    if (F == 0.0) return;
    // Two equal and opposite forces, 24 m apart, turn the orbiter without pushing it sideways.
    sts->AddForce(_V(F, 0, 0), _V(0, 0, NOSEWHEEL_ARM_m));
    sts->AddForce(_V(-F, 0, 0), _V(0, 0, -NOSEWHEEL_ARM_m));
}

void AerojetDAP::AutoBrake(double airspeed, double dt) {
    Atlantis* sts = STS();
    // Written as a negation so that a dt that is no number is turned away as well, ahead of the
    // division.
    if (!(dt > 0.0)) return;
    const double deceleration = (lastRolloutSpeed_ < 0.0 ? 0.0 : (lastRolloutSpeed_ - airspeed) / dt);
    // Recorded above the braking speed too, so the first braking step already has a real
    // deceleration to compare. At 1.0 m/s^2 the error is 0.4, and a 0.1 s step raises the brake
    // level by 0.04.
    lastRolloutSpeed_ = airspeed;
    if (airspeed > AUTOBRAKE_SPEED_m_s) return;
    // The level integrates the deceleration error, so the drag chute and the air share the work
    // with the brakes and the deceleration stays steady; nearly stopped, the brakes hold the orbiter.
    brakeLevel_ =
        airspeed < AUTOBRAKE_HOLD_SPEED_m_s
            ? 1.0
            : Clamp(0.0, brakeLevel_ + dt * AUTOBRAKE_GAIN * (AUTOBRAKE_DECELERATION_m_s2 - deceleration),
                    1.0);
    sts->SetWheelbrakeLevel(brakeLevel_, 0, false);
}

// Offset and drift add up to one yaw-rate command. 10 m to the positive side without drift gives
// -0.5 deg/s; from 40 m on it is held at -2 deg/s.
double AerojetDAP::CentrelineSteering(double gain) {
    // The gain is a divisor below, and it is 0 at rest and from 95 m/s up.
    if (!(gain > 0.0)) return 0.0;
    Atlantis* sts = STS();
    const VECTOR3 p = GetRunwayRelativePosition();
    const landing::RunwayVelocity w = landing::ToRunwayVelocity(HorizonAirspeed(), runway_.heading);
    VECTOR3 omega = _V(0, 0, 0), pmi = _V(0, 0, 0);
    sts->GetAngularVel(omega);
    sts->GetPMI(pmi);
    // A yaw rate that turns the track back to the centreline, and the couple that brings the nose to it.
    const double yawRateCommand =
        Clamp(-STEERING_MAX_YAW_RATE_deg_s, -STEERING_OFFSET_GAIN * p.y - STEERING_DRIFT_GAIN * w.across,
              STEERING_MAX_YAW_RATE_deg_s);
    const double yawRate = -omega.y * DEG;
    // The host's principal moments are per unit of mass, so mass_ turns them into a moment of
    // inertia. A rate error of 1 deg/s asks for 2 deg/s^2.
    const double torque = STEERING_RATE_GAIN * (yawRateCommand - yawRate) * RAD * pmi.y * mass_;
    // Divides by the couple that full steering produces at this gain. RolloutStep multiplies by
    // the same gain and force again, so the torque comes out as asked unless the clamp cuts it;
    // the caller must pass the gain it then uses.
    return Clamp(-1.0, torque / (2.0 * NOSEWHEEL_ARM_m * NOSEWHEEL_FORCE_N * gain), 1.0);
}

}  // namespace dps
