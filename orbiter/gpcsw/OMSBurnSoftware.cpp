/*
 * Plans and flies a timed OMS burn: targets become an attitude, a duration and a predicted orbit,
 * then the engines are lit at or after TIG and cut off by the clock. LoadBurn plans PEG 7 targets
 * directly; PEG 4 targets are first iterated over several steps into a PEG 7 delta-V and then take
 * the same path. The sequence LOAD, EXEC, ignition, cut-off is held in loaded_, armed_,
 * burnStarted_ and burnDone_, which the item handlers, OnPreStep and OnPaint share. Targets are
 * kept in ft/s, while planning and velocity-to-go run in SI units.
 */
#include "gpcsw/OMSBurnSoftware.h"

#include <discsignals/BoundedText.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "gpcsw/OrbitDAP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "gpcsw/StateVectorSoftware.h"
#include "panels/MDU.h"

namespace dps {

namespace {

// Used in both directions: a trim is divided by it to give the command voltage, and a feedback
// voltage is multiplied by it for the page. A 3° pitch trim goes out as 0.5 V.
constexpr double kPitchPerVolt = 6.0;  //!< [deg] gimbal line scale
constexpr double kYawPerVolt = 7.0;
constexpr double kTrimLimit = 6.0;       //!< [deg] all three trims
constexpr double kTVRollMax = 359.99;    //!< [deg]
constexpr double kC1Max = 99999.0;       //!< [ft/s]
constexpr double kC2Limit = 10.0;        //!< exclusive
constexpr double kHTMax = 999.999;       //!< [nmi]
constexpr double kThetaTMax = 540.0;     //!< [deg]
constexpr double kVXLimit = 9999.9;      //!< [ft/s]
constexpr double kVYZLimit = 999.9;      //!< [ft/s]
constexpr double kPEG4ThetaSet = 0.001;  //!< [deg] θT above this selects PEG 4
//! The coast attitude before entry: 40° pitch in LVLH, 300 s before entry interface.
constexpr double kDeorbitCoastPitch = 40.0 * RAD;
constexpr double kDeorbitCoastLead = 300.0;  //!< [s]
//! Scenario ranges: what the page accepts, a little wider where the page has no limit.
constexpr orvex::NumberRange kDeltaVRange{-kVXLimit, kVXLimit};
constexpr orvex::NumberRange kAngleRange{-360.0, 360.0};
constexpr orvex::NumberRange kTrimRange{-kTrimLimit, kTrimLimit};
constexpr orvex::NumberRange kWTRange{OMSBurnSoftware::WT_MIN, OMSBurnSoftware::WT_MAX};

// The modes in which the software stays active. They include the coast modes 106, 301 and 303,
// where planning or display goes on but InEXECMode keeps a burn from starting.
bool IsActiveMode(unsigned int mode) {
    return mode == 104 || mode == 105 || mode == 106 || mode == 202 || mode == 301 || mode == 302 ||
           mode == 303;
}

void Print(vc::MDU* mdu, const std::string& text, int column, int row, char attribute = 0) {
    mdu->PrintToBuffer(text.c_str(), static_cast<int>(text.size()), column, row, attribute);
}

//! Minutes and seconds of a time span, each at least 0.
std::string MinutesSeconds(const char* format, double seconds) {
    // Negative, infinite and NaN spans become 0 before the cast. Minutes are not folded into
    // hours: 3725 s gives 62 and 5, and from 1000 minutes on the minutes stay at 999.
    const int s = seconds > 0.0 && std::isfinite(seconds) ? static_cast<int>(seconds) : 0;
    return fw::BoundedFormat(40, format, std::min(s / 60, 999), s % 60);
}

//! A height above the planet [nmi] of a radius, rounded to the nearest mile and kept to the field.
int HeightNmi(double radius, double planetRadius) {
    // Adding 0.5 before floor rounds to nearest for negative heights as well: -3.7 gives -4. The
    // clamp comes before the cast, so a huge radius cannot overflow the int.
    const double h = std::floor((radius - planetRadius) / units::kMetresPerNauticalMile + 0.5);
    return std::isfinite(h) ? static_cast<int>(std::clamp(h, -9999.0, 9999.0)) : 0;
}

// Missing or non-numeric text reads as 0, so it sets a field to zero wherever zero lies in that
// field's range.
double ReadNumber(const char* value) {
    return value ? std::atof(value) : 0.0;
}

}  // namespace

OMSBurnSoftware::OMSBurnSoftware(SimpleGPCSystem* system)
    : SimpleGPCSoftware(system, "OMSBurnSoftware"),
      burnPropagator_(PROPAGATOR_STEP, PROPAGATOR_STEPS, PROPAGATOR_HORIZON) {}

OMSBurnSoftware::~OMSBurnSoftware() = default;

double OMSBurnSoftware::MET() const {
    const Atlantis* sts = STS();
    return sts ? sts->GetMET() : 0.0;
}

double OMSBurnSoftware::PlanetRadius() const {
    return gravityRef_ ? oapiGetSize(gravityRef_) : 0.0;
}

// The modes in which a loaded burn may ignite. ExecPressed does not check this, so a burn can be
// armed in a coast mode and still waits for one of these.
bool OMSBurnSoftware::InEXECMode() const {
    const unsigned int mode = GetSystem()->GetMajorMode();
    return mode == 104 || mode == 105 || mode == 202 || mode == 302;
}

void OMSBurnSoftware::Realize() {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    discsignals::ConnectPorts(*sts->GetBundleManager(), Ports());
    for (discsignals::DiscOutPort* p : {&pitchLeft_, &pitchRight_, &yawLeft_, &yawRight_})
        p->SetVoltage(0.0f);
    dap_ = dynamic_cast<OrbitDAP*>(FindSoftware("OrbitDAP"));
    stateVectors_ = dynamic_cast<StateVectorSoftware*>(FindSoftware("StateVectorSoftware"));
    gravityRef_ = sts->GetGravityRef();
    // A scenario without WT still plans with the real weight.
    if (!(WT_ > 0.0)) WT_ = sts->GetMass() * LB_PER_KG;
    if (gravityRef_) {
        // J2 is the first coefficient, index 0. With nonspherical gravity switched off it is 0, so
        // the targeting and the burn propagator both work with a spherical field, as the
        // simulation does.
        const double J2 = sts->NonsphericalGravityEnabled() ? oapiGetPlanetJCoeff(gravityRef_, 0) : 0.0;
        const double planetMass = oapiGetMass(gravityRef_), planetRadius = oapiGetSize(gravityRef_);
        peg4_.SetPlanet(planetMass, planetRadius, J2);
        burnPropagator_.SetPlanet(sts->GetMass(), planetMass, planetRadius, J2);
    }
    if (loaded_) {
        // The saved burn attitude stays; everything else is planned again from the saved targets, at the
        // first step: before it neither the MET nor the state vectors of this scenario are known.
        planPending_ = true;
        planAttitude_ = false;
        if (maneuver_ && dap_)
            dap_->ManeuverToInertialAttitude(burnAttitude_.x, burnAttitude_.y, burnAttitude_.z);
    }
}

bool OMSBurnSoftware::OnMajorModeChange(unsigned int newMajorMode) {
    // A running burn is cut off before the flags change, since OnPreStep would no longer reach the
    // cut-off in a mode where burns are not executed.
    if (burnStarted_) TerminateBurn();
    if (IsActiveMode(newMajorMode)) {
        // The planning weight is refreshed from the real mass on entry to each active mode,
        // replacing a value typed on the page earlier.
        if (const Atlantis* sts = STS()) WT_ = sts->GetMass() * LB_PER_KG;
        if (newMajorMode == 303) {
            CalcDeorbitCoastAttitude();
            // The burn attitude has just been replaced by the coast attitude, so the flag is
            // lowered to let ITEM 27 command the new one; ITEM_MNVR does nothing while the flag is
            // up.
            maneuver_ = false;
            entryInterfaceTime_ =
                stateVectors_ ? stateVectors_->GetTimeAtAltitude(ENTRY_INTERFACE_ALTITUDE) : std::nullopt;
            timer_ = false;
        }
        return true;
    }
    // Leaving the active modes drops the plan and its progress but keeps the typed targets, so a
    // later LOAD can use them again. A PEG 4 solution still being iterated is abandoned too.
    timer_ = loaded_ = armed_ = maneuver_ = burnStarted_ = burnDone_ = false;
    peg4Pending_ = false;
    vgo_ = _V(0, 0, 0);
    vtot_ = 0.0;
    return false;
}

// ---- targets ----

void OMSBurnSoftware::SetPEG7Targets(double tigSeconds, const VECTOR3& deltaV_m_s) {
    // Stores the targets without planning: a LOAD must follow before they count. The delta-V
    // arrives in m/s and is kept in ft/s, the unit of the page.
    tig_ = SecondsToDHMS(tigSeconds);
    peg7_ = deltaV_m_s * units::kFeetPerMetre;
}

bool OMSBurnSoftware::ItemInput(std::uint16_t spec, int item, const char* value) {
    // False means that the item does not belong here. A known item with a value out of range
    // returns true but leaves the old value in place.
    if (spec != NO_DISPLAY) return false;
    const unsigned int mode = GetSystem()->GetMajorMode();
    const double v = ReadNumber(value);
    const int iv = value ? std::atoi(value) : 0;
    if (item >= ITEM_OMS_BOTH && item <= ITEM_RCS_SEL) {
        // The offset of the item is the selection itself: 0 both engines, 1 left, 2 right, 3 RCS.
        // LoadBurn and the asterisk in OnPaint rely on this numbering.
        omsSelection_ = item - ITEM_OMS_BOTH;
    } else if (item == ITEM_TV_ROLL) {
        if (v >= 0.0 && v <= kTVRollMax) tvRoll_ = v;
    } else if (item >= ITEM_TRIM_P && item <= ITEM_TRIM_RY) {
        if (std::fabs(v) <= kTrimLimit) {
            // x is the pitch trim shared by both engines, y the left yaw and z the right yaw.
            if (item == ITEM_TRIM_P) trim_.x = v;
            if (item == ITEM_TRIM_P + 1) trim_.y = v;
            if (item == ITEM_TRIM_RY) trim_.z = v;
        }
    } else if (item == ITEM_WT) {
        if (kWTRange.Contains(v)) WT_ = v;
    } else if (item >= ITEM_TIG_DAY && item <= ITEM_TIG_SECOND) {
        // Negative fields would make a TIG the fields cannot show.
        if (item == ITEM_TIG_DAY && iv >= 0 && iv < 365) tig_.day = iv;
        if (item == ITEM_TIG_DAY + 1 && iv >= 0 && iv < 24) tig_.hour = iv;
        if (item == ITEM_TIG_DAY + 2 && iv >= 0 && iv < 60) tig_.minute = iv;
        if (item == ITEM_TIG_SECOND && v >= 0.0 && v < 60.0) tig_.second = v;
    } else if (item >= ITEM_C1 && item <= ITEM_THETA_T) {
        // Mode 202 works with PEG 7 alone, so PEG 4 items are refused here and LOAD ignores a θT
        // left over from another phase.
        if (mode == 202) return false;
        if (item == ITEM_C1 && v >= 0.0 && v <= kC1Max) C1_ = v;
        if (item == ITEM_C1 + 1 && std::fabs(v) < kC2Limit) C2_ = v;
        if (item == ITEM_C1 + 2 && v >= 0.0 && v <= kHTMax) HT_ = v;
        if (item == ITEM_THETA_T && v >= 0.0 && v <= kThetaTMax) thetaT_ = v;
    } else if (item >= ITEM_VX && item <= ITEM_VZ) {
        if (item == ITEM_VX && std::fabs(v) <= kVXLimit) peg7_.x = v;
        if (item == ITEM_VX + 1 && std::fabs(v) <= kVYZLimit) peg7_.y = v;
        if (item == ITEM_VZ && std::fabs(v) <= kVYZLimit) peg7_.z = v;
    } else if (item == ITEM_LOAD) {
        // A burn in progress keeps its plan: planning anew would leave the engines with no cut-off.
        if (mode == 303 || burnStarted_) return true;
        // A nonzero θT decides for PEG 4. That branch only starts the iteration, and LoadBurn
        // follows from OnPreStep once it has converged; the other branch plans within this call.
        if (mode != 202 && std::fabs(thetaT_) > kPEG4ThetaSet)
            StartPEG4Targeting();
        else
            LoadBurn(true);
    } else if (item == ITEM_TIMER) {
        if (loaded_) timer_ = true;
    } else if (item == ITEM_MNVR) {
        if (!maneuver_) {
            maneuver_ = true;
            if (dap_) dap_->ManeuverToInertialAttitude(burnAttitude_.x, burnAttitude_.y, burnAttitude_.z);
        }
    } else {
        return false;
    }
    return true;
}

bool OMSBurnSoftware::ExecPressed(std::uint16_t) {
    // There is no lower bound on the time to TIG, so a burn can also be armed late and then
    // ignites at the next step in an execution mode. After a cut-off burnDone_ blocks arming until
    // a new LOAD.
    if (loaded_ && !armed_ && !burnDone_ && tigSeconds_ - MET() <= EXEC_WINDOW) armed_ = true;
    return true;
}

// ---- planning ----

void OMSBurnSoftware::LoadBurn(bool computeAttitude) {
    Atlantis* sts = STS();
    if (sts == nullptr || stateVectors_ == nullptr) return;
    // Set before the state vectors are known to be available, because the retry in OnPreStep
    // requires loaded_.
    loaded_ = true;
    // A new plan is a new burn: the one before no longer holds it back.
    armed_ = burnDone_ = false;
    // The plan works on this copy of TIG. Editing the TIG fields afterwards changes nothing in the
    // loaded burn until the next LOAD.
    tigSeconds_ = DHMSToSeconds(tig_);
    const VECTOR3 dv = DeltaV();
    vtot_ = length(peg7_);
    const double V = length(dv);

    // u is the thrust direction in vessel axes and k the thrust in units of one engine. The
    // defaults, straight ahead with the strength of one engine, remain in force for the RCS
    // selection.
    VECTOR3 u = _V(0, 0, 1);
    double k = 1.0;
    if (omsSelection_ == OMS_BOTH) {
        pitchLeft_.SetVoltage(static_cast<float>(trim_.x / kPitchPerVolt));
        pitchRight_.SetVoltage(static_cast<float>(trim_.x / kPitchPerVolt));
        yawLeft_.SetVoltage(static_cast<float>(trim_.y / kYawPerVolt));
        yawRight_.SetVoltage(static_cast<float>(trim_.z / kYawPerVolt));
        VECTOR3 d0, d1;
        CalcOMSThrustDir(d0, 0, trim_.x, trim_.y);
        CalcOMSThrustDir(d1, 1, trim_.x, trim_.z);
        // The sum of both directions gives the resultant and its strength together. For unit
        // vectors 10° apart k is 2·cos 5° = 1.992, slightly less than two engines because the
        // sideways parts cancel.
        k = length(d0 + d1);
        u = (d0 + d1) / k;
    } else if (omsSelection_ == OMS_LEFT || omsSelection_ == OMS_RIGHT) {
        const bool left = omsSelection_ == OMS_LEFT;
        const double yaw = left ? trim_.y : trim_.z;
        (left ? pitchLeft_ : pitchRight_).SetVoltage(static_cast<float>(trim_.x / kPitchPerVolt));
        (left ? yawLeft_ : yawRight_).SetVoltage(static_cast<float>(yaw / kYawPerVolt));
        CalcOMSThrustDir(u, omsSelection_ - 1, trim_.x, yaw);
    }

    const double m = WT_ / LB_PER_KG;
    // The rocket equation gives the propellant, and dividing by the flow gives the burn time. With
    // m = 100000 kg and V at 0.02 of the exhaust velocity, 1980 kg are burned. A zero delta-V
    // gives a burn time of 0.
    tgo_ = (m - m / std::exp(V / OMS_EXHAUST_VELOCITY)) / (k * OMS_MASS_FLOW);
    // Reorders vessel axes (right, up, forward) into the page's body axes (forward, right, down).
    // Until TIG the whole delta-V is shown along the thrust direction, as if the burn attitude
    // were already held.
    vgo_ = _V(u.z, u.x, -u.y) * vtot_;

    VECTOR3 r, v;
    // Before the state vectors' first seed the rest of the plan waits for them: an LVLH frame of no
    // state would point the modelled burn anywhere.
    planPending_ = !stateVectors_->GetPropagatedStateVectors(tigSeconds_, r, v);
    if (planPending_) {
        // Remembers whether this plan may replace the burn attitude, so that the retry from
        // OnPreStep makes the same choice.
        planAttitude_ = computeAttitude;
        return;
    }
    // The LVLH frame of the targets: y against the orbit's angular momentum, as the orbit targeting
    // and the burn's velocity-to-go count it.
    const MATRIX3 L = GetGlobalToLVLHMatrix(r, v, true);
    // L turns global vectors into LVLH. Being a rotation, its transpose turns the target delta-V
    // back into the global frame.
    const VECTOR3 dvGlobal = TransposeMultiply(L, dv);

    // The modelled burn has a constant acceleration, taken from the planning weight. With no
    // delta-V the null perturbation leaves a pure coast. The propagator is restarted last, so it
    // begins with the new setting.
    burnPerturbation_.SetBurn(tigSeconds_, dvGlobal, k * OMS_THRUST / m);
    burnPropagator_.SetPerturbation(V > 0.0 ? &burnPerturbation_ : nullptr);
    UpdateBurnPropagator();

    ELEMENTS el;
    ORBITPARAM prm;
    const double mu = GGRAV * (m + (gravityRef_ ? oapiGetMass(gravityRef_) : 0.0));
    // A first estimate that adds the whole delta-V at TIG in one instant; UpdateApsides later
    // replaces it with values from the propagated burn. SwapYZ changes between the simulator's
    // left-handed axes and right-handed ones. On failure the previous targets stay.
    if (StateToElements(mu, SwapYZ(r), SwapYZ(v + dvGlobal), el, &prm)) {
        targetApoapsis_ = prm.ApD;
        targetPeriapsis_ = prm.PeD;
    }

    // A zero delta-V has no direction and would make peg7_ / vtot_ a division by zero, so the
    // attitude then stays as it was.
    if (computeAttitude && V > 0.0) {
        // H accounts for where the thrust points in the vessel and B for where the delta-V points
        // in LVLH, rolled by TV ROLL. Their product lays the resultant thrust, not the nose, along
        // the delta-V, which matters when trims or a single engine tilt it.
        const MATRIX3 H = transp(GetFrameFromDirection(_V(u.z, u.x, -u.y), 0.0));
        const MATRIX3 B = GetFrameFromDirection(peg7_ / vtot_, tvRoll_ * RAD);
        burnAttitude_ = GetInertialAttitudeAngles(MatrixMultiply(B, H), SwapYZ(r), SwapYZ(v)) * DEG;
    }
}

void OMSBurnSoftware::UpdateBurnPropagator() {
    Atlantis* sts = STS();
    if (sts == nullptr || stateVectors_ == nullptr) return;
    VECTOR3 r, v;
    if (!stateVectors_->GetPropagatedStateVectors(tigSeconds_, r, v)) return;
    // Restarts the prediction at TIG from the latest state vectors and the real mass. OnPreStep
    // repeats this until ignition, so drag or thruster firings during the coast flow into the
    // target orbit.
    burnPropagator_.SetMass(sts->GetMass());
    burnPropagator_.UpdateStateVector(r, v, tigSeconds_, false);
}

void OMSBurnSoftware::UpdateApsides() {
    if (stateVectors_ == nullptr) return;
    if (GetSystem()->GetMajorMode() == 303) {
        entryInterfaceTime_ = stateVectors_->GetTimeAtAltitude(ENTRY_INTERFACE_ALTITUDE);
    } else {
        stateVectors_->GetApogeeData(curApoapsis_, curApoapsisTime_);
        stateVectors_->GetPerigeeData(curPeriapsis_, curPeriapsisTime_);
    }
    // Targets are updated only while the burn lies ahead; from ignition on they stay as last
    // predicted, for comparison with the current orbit.
    if (loaded_ && !burnStarted_ && !burnDone_) {
        double t = 0.0;
        // Asks for the apsides as of 1000 s after TIG, so that the modelled thrust from ignition
        // on is part of the answer. The times returned in t are not used.
        burnPropagator_.GetApogeeData(tigSeconds_ + 1000.0, targetApoapsis_, t);
        burnPropagator_.GetPerigeeData(tigSeconds_ + 1000.0, targetPeriapsis_, t);
        fw::WriteLog(256, "MET: %f Tgt ApD: %f PeD: %f", MET(), targetApoapsis_, targetPeriapsis_);
    }
}

void OMSBurnSoftware::StartPEG4Targeting() {
    if (stateVectors_ == nullptr) return;
    peg4Pending_ = true;
    // A plan loaded earlier stays in place during the iteration but loses its arming, so it does
    // not ignite on the strength of the earlier EXEC.
    armed_ = false;
    VECTOR3 r, v;
    stateVectors_->GetPropagatedStateVectors(DHMSToSeconds(tig_), r, v);
    double theta = thetaT_ * RAD;
    if (GetSystem()->GetMajorMode() < 200) {
        // In the ascent the target angle counts from the launch site.
        const VECTOR3 n = crossp(r, v);
        const VECTOR3 s = stateVectors_->GetLaunchSitePosition();
        const double alpha = std::fabs(SignedAngle(r, s, _V(0, 0, 0)));
        // Extends the angle from the launch site to a full turn in the direction of flight. 200°
        // past the site alpha is 160° and the cross product points against n, so lambda is 360° -
        // 160° = 200°. A θT of 310° then leaves 110° to go from TIG.
        const double lambda = dotp(crossp(s, r), n) >= 0.0 ? alpha : PI2 - alpha;
        const std::string line = fw::BoundedFormat(256, "Angle to launch site at TIG: %f %f", lambda * DEG,
                                                   (theta - lambda) * DEG);
        std::snprintf(oapiDebugString(), 256, "%s", line.c_str());
        oapiWriteLog(line.c_str());
        theta -= lambda;
    }
    // Selections other than both engines count as the thrust of one. The cant and trims that
    // LoadBurn puts into k are left out of this acceleration.
    const double thrust = omsSelection_ == OMS_BOTH ? 2.0 * OMS_THRUST : OMS_THRUST;
    const double acceleration = thrust / (WT_ * KG_PER_LB);
    peg4_.Start(C1_ * units::kMetresPerFoot, C2_, HT_ * units::kMetresPerNauticalMile, theta, r, v,
                acceleration);
    fw::WriteLog(256, "PEG4 Initial state: %f %f %f %f %f %f", r.x, r.y, r.z, v.x, v.y, v.z);
}

void OMSBurnSoftware::CalcDeorbitCoastAttitude() {
    if (stateVectors_ == nullptr) return;
    const std::optional<double> t = stateVectors_->GetTimeAtAltitude(ENTRY_INTERFACE_ALTITUDE);
    // A trajectory that never reaches entry interface keeps the attitude it has.
    if (!t) return;
    VECTOR3 r, v;
    // The state at the lead time serves as the LVLH reference. If it is not available, the old
    // attitude is kept here too.
    if (!stateVectors_->GetPropagatedStateVectors(*t - kDeorbitCoastLead, r, v)) return;
    const MATRIX3 M = GetMatrixFromEulerAngles(_V(0, kDeorbitCoastPitch, 0));
    burnAttitude_ = GetInertialAttitudeAngles(M, SwapYZ(r), SwapYZ(v)) * DEG;
}

// ---- burn ----

void OMSBurnSoftware::StartBurn() {
    burnStarted_ = true;
    burnStartTime_ = MET();
    // Bit 0 stands for the left engine and bit 1 for the right, so both give 3. With RCS selected
    // the mask stays 0 and no fire line is set, yet the burn counts as started and its clock runs
    // to the cut-off.
    int mask = 0;
    if (omsSelection_ == OMS_BOTH) {
        fireLeft_.SetLine();
        fireRight_.SetLine();
        mask = 3;
    } else if (omsSelection_ == OMS_LEFT) {
        fireLeft_.SetLine();
        mask = 1;
    } else if (omsSelection_ == OMS_RIGHT) {
        fireRight_.SetLine();
        mask = 2;
    }
    if (mask != 0 && dap_) dap_->UseOMSTVC(mask, trim_);
    // The burn's record in the log: flight analysis and the tests read these two lines.
    fw::WriteLog(256, "(OMSBurnSoftware) Ignition at MET %.3f s, TGO %.3f s", burnStartTime_, tgo_);
}

void OMSBurnSoftware::TerminateBurn() {
    // Both lines are reset whatever the selection says, because it can be changed on the page
    // while the engines burn.
    fireLeft_.ResetLine();
    fireRight_.ResetLine();
    burnStarted_ = false;
    // loaded_ and armed_ stay up after the cut-off, so this flag is what prevents a second
    // ignition. LoadBurn clears it for a new plan.
    burnDone_ = true;
    if (dap_) dap_->OMSEngineMask = 0;
    fw::WriteLog(256, "(OMSBurnSoftware) Cut-off at MET %.3f s", MET());
}

void OMSBurnSoftware::UpdateVGODisplay() {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    MATRIX3 R;
    sts->GetRotationMatrix(R);
    // R turns vessel axes into global ones, so its transpose gives the remaining velocity as seen
    // from the vessel. The page values therefore change with attitude even when no engine fires.
    const VECTOR3 b = TransposeMultiply(R, vgoInertial_);
    vgo_ = _V(b.z, b.x, -b.y) * units::kFeetPerMetre;
}

void OMSBurnSoftware::OnPreStep(double simT, double simDT, double) {
    Atlantis* sts = STS();
    if (sts == nullptr || stateVectors_ == nullptr) return;
    // Runs before everything else in the step, so that a plan restored from a scenario has its TIG
    // and burn time before they are compared with MET below.
    if (planPending_ && loaded_ && !burnStarted_) LoadBurn(planAttitude_);
    if (simT - lastRefresh_ > REFRESH_INTERVAL) {
        UpdateApsides();
        if (loaded_ && !burnStarted_ && !burnDone_) UpdateBurnPropagator();
        lastRefresh_ = simT;
    }
    const double met = MET();

    // One iteration per step spreads the targeting over time. The pending flag is tested first, so
    // Iterate is not called when no targeting is under way.
    if (peg4Pending_ && peg4_.Iterate()) {
        peg4Pending_ = false;
        if (peg4_.Converged()) {
            VECTOR3 r, v;
            stateVectors_->GetPropagatedStateVectors(DHMSToSeconds(tig_), r, v);
            const MATRIX3 L = GetGlobalToLVLHMatrix(r, v, true);
            // The solution comes in global axes and is stored as PEG 7 targets in the LVLH frame
            // at TIG, just as if it had been typed. The load then takes the ordinary path.
            peg7_ = MatrixVectorMultiply(L, peg4_.GetDeltaV()) * units::kFeetPerMetre;
            LoadBurn(true);
        } else {
            oapiWriteLog("(OMSBurnSoftware) PEG 4 targeting failed: burn not loaded");
        }
    }
    if (!loaded_) return;
    if (!burnStarted_ && !burnDone_) burnPropagator_.Step(met, simDT);
    // Before TIG or in a coast mode nothing below runs. A plan carried past TIG into an execution
    // mode continues from here.
    if (met < tigSeconds_ || !InEXECMode()) return;

    // True at the first step past TIG that gets here. With TIG at 1000.0 and steps at 999.9,
    // 1000.1 and 1000.2, the velocity-to-go is seeded at 1000.1 alone; seeding it again would
    // erase what has been burned since.
    if (lastBurnStepMET_ < tigSeconds_) {
        VECTOR3 r, v;
        sts->GetRelativePos(gravityRef_, r);
        sts->GetRelativeVel(gravityRef_, v);
        vgoInertial_ = TransposeMultiply(GetGlobalToLVLHMatrix(r, v, true), DeltaV());
        UpdateVGODisplay();
    }
    VECTOR3 F;
    if (sts->GetThrustVector(F)) {
        MATRIX3 R;
        sts->GetRotationMatrix(R);
        // Subtracts the velocity gained in this step: 50000 N on 100000 kg for 0.1 s is 0.05 m/s.
        // The thrust need not come from the OMS, and it counts even while the burn is not yet
        // armed.
        vgoInertial_ -= MatrixVectorMultiply(R, F) * (simDT / sts->GetMass());
        UpdateVGODisplay();
    }
    if (!burnStarted_) {
        if (!burnDone_ && armed_) StartBurn();
    } else if (armed_) {
        // The cut-off goes by burn time, not by the velocity-to-go. Ignition at MET 1000.1 with a
        // TGO of 120 s ends at the first step at or after 1120.1, and a late ignition moves the
        // end with it.
        if (burnStartTime_ + tgo_ <= met) TerminateBurn();
        UpdateApsides();
    }
    // Written last, because the seeding test above needs the time of the previous step.
    lastBurnStepMET_ = met;
}

// ---- scenario ----

bool OMSBurnSoftware::OnParseKeyValue(const char* keyword, const char* value) {
    if (!keyword) return false;
    // A malformed or out-of-range value is logged and the old one kept. The key still counts as
    // handled, so the function returns true.
    auto bad = [&](const char* key) {
        fw::WriteLog(256, "(OMSBurnSoftware) Bad %s \"%s\": kept", key, value ? value : "");
    };
    double n[4] = {};
    if (fw::StartsWithNoCase(keyword, "OMS")) {
        int selection = 0;
        if (orvex::ReadScenarioInt(value, selection, OMS_BOTH, OMS_RCS))
            omsSelection_ = selection;
        else
            bad("OMS");
    } else if (fw::StartsWithNoCase(keyword, "PEG7")) {
        if (orvex::ReadScenarioNumbers(value, n, 3, kDeltaVRange))
            peg7_ = _V(n[0], n[1], n[2]);
        else
            bad("PEG7");
    } else if (fw::StartsWithNoCase(keyword, "PEG4")) {
        // The four numbers are accepted together or not at all, within the same limits as the
        // page. The count in n is checked first, so the comparisons see values that were really
        // read.
        if (orvex::ReadScenarioNumbers(value, n, 4, orvex::kAnyFinite) && n[0] >= 0.0 && n[0] <= kC1Max &&
            std::fabs(n[1]) < kC2Limit && n[2] >= 0.0 && n[2] <= kHTMax && n[3] >= 0.0 &&
            n[3] <= kThetaTMax) {
            C1_ = n[0];
            C2_ = n[1];
            HT_ = n[2];
            thetaT_ = n[3];
        } else {
            bad("PEG4");
        }
    } else if (fw::StartsWithNoCase(keyword, "Trim")) {
        if (orvex::ReadScenarioNumbers(value, n, 3, kTrimRange))
            trim_ = _V(n[0], n[1], n[2]);
        else
            bad("Trim");
    } else if (fw::StartsWithNoCase(keyword, "BURN_ATT")) {
        if (orvex::ReadScenarioNumbers(value, n, 3, kAngleRange))
            burnAttitude_ = _V(n[0], n[1], n[2]);
        else
            bad("BURN_ATT");
    } else if (fw::StartsWithNoCase(keyword, "WT")) {
        if (orvex::ReadScenarioNumber(value, n[0], kWTRange))
            WT_ = n[0];
        else
            bad("WT");
    } else if (fw::StartsWithNoCase(keyword, "TIG")) {
        if (orvex::ReadScenarioNumbers(value, n, 4, orvex::kAnyFinite) && n[0] >= 0.0 && n[0] < 365.0 &&
            n[1] >= 0.0 && n[1] < 24.0 && n[2] >= 0.0 && n[2] < 60.0 && n[3] >= 0.0 && n[3] < 60.0)
            tig_ = {n[0], n[1], n[2], n[3]};
        else
            bad("TIG");
    } else if (fw::StartsWithNoCase(keyword, "TV_ROLL")) {
        if (orvex::ReadScenarioNumber(value, n[0], {0.0, kTVRollMax}))
            tvRoll_ = n[0];
        else
            bad("TV_ROLL");
    } else if (fw::StartsWithNoCase(keyword, "MNVR")) {
        int flags[2] = {};
        const char* end = nullptr;
        // end marks where the first number stopped, and the second is read from there. Any nonzero
        // number means true, hence the wide range. A loaded flag makes Realize schedule a new
        // plan.
        if (orvex::ReadScenarioInt(value, flags[0], -1000000, 1000000, &end) &&
            orvex::ReadScenarioInt(end, flags[1], -1000000, 1000000)) {
            loaded_ = flags[0] != 0;
            maneuver_ = flags[1] != 0;
        } else {
            bad("MNVR");
        }
    } else if (fw::StartsWithNoCase(keyword, "TIMER")) {
        // The key itself is the flag, and its value is ignored.
        timer_ = true;
    } else {
        return false;
    }
    return true;
}

void OMSBurnSoftware::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, "OMS", omsSelection_);
    oapiWriteScenario_vec(scn, "PEG7", peg7_);
    // PEG 4 targets are written under the same condition by which LOAD would choose them.
    if (GetSystem()->GetMajorMode() != 202 && std::fabs(thetaT_) > kPEG4ThetaSet) {
        oapiWriteScenario_string(scn, "PEG4",
                                 fw::BoundedFormat(200, "%f %f %f %f", C1_, C2_, HT_, thetaT_).c_str());
    }
    oapiWriteScenario_vec(scn, "Trim", trim_);
    oapiWriteScenario_vec(scn, "BURN_ATT", burnAttitude_);
    oapiWriteScenario_float(scn, "WT", WT_);
    oapiWriteScenario_string(
        scn, "TIG",
        fw::BoundedFormat(200, "%0.0f %0.0f %0.0f %0.1f", tig_.day, tig_.hour, tig_.minute, tig_.second)
            .c_str());
    oapiWriteScenario_float(scn, "TV_ROLL", tvRoll_);
    // The arming and the progress of a burn are not written. After a reload LoadBurn plans afresh
    // with armed_ lowered, so EXEC has to be pressed again.
    oapiWriteScenario_string(scn, "MNVR",
                             fw::BoundedFormat(20, "%d %d", loaded_ ? 1 : 0, maneuver_ ? 1 : 0).c_str());
    if (timer_) oapiWriteScenario_string(scn, "TIMER", "");
}

// ---- page ----

bool OMSBurnSoftware::OnPaint(std::uint16_t spec, vc::MDU* pMDU) {
    if (spec != NO_DISPLAY) return false;
    if (pMDU == nullptr) return true;
    const unsigned int mode = GetSystem()->GetMajorMode();
    const double met = MET();
    const double planetRadius = PlanetRadius();

    struct Title {
        unsigned int mode;
        const char* text;
    };
    static const Title kTitles[] = {{104, "OMS 1 MNVR EXEC"},  {105, "OMS 2 MNVR EXEC"},
                                    {106, "OMS 2 MNVR COAST"}, {202, "ORBIT MNVR EXEC"},
                                    {301, "DEORB MNVR COAST"}, {302, "DEORB MNVR EXEC"},
                                    {303, "DEORB MNVR COAST"}};
    for (const Title& t : kTitles)
        if (t.mode == mode) PrintCommonHeader(t.text, pMDU);

    if (mode == 303) {
        if (entryInterfaceTime_)
            Print(pMDU, MinutesSeconds("TFF %.2d:%.2d", *entryInterfaceTime_ - met), 20, 9);
    } else if (curApoapsisTime_ <= curPeriapsisTime_ || met > curPeriapsisTime_) {
        Print(pMDU, MinutesSeconds("TTA %.2d:%.2d", curApoapsisTime_ - met), 20, 9);
    } else {
        // Shows whichever apsis comes first. With perigee at MET 2300, apogee at 5000 and MET 2000
        // this prints TTP 05:00; once the perigee time has passed, the line changes to TTA.
        Print(pMDU, MinutesSeconds("TTP %.2d:%.2d", curPeriapsisTime_ - met), 20, 9);
    }

    // The added second makes the truncated count reach 0 only after TIG: 0.5 s before it the timer
    // still shows 1. The cap of 999 days keeps the day field at three digits.
    const double toTIG = tigSeconds_ - met + 1.0;
    const long s =
        toTIG > 0.0 && std::isfinite(toTIG) ? static_cast<long>(std::min(toTIG, 999.0 * 86400)) : 0;
    if (timer_) {
        Print(pMDU,
              fw::BoundedFormat(40, "%03ld/%02ld:%02ld:%02ld", s / 86400, (s / 3600) % 24, (s / 60) % 60,
                                s % 60),
              38, 1);
    }

    Print(pMDU, "OMS BOTH 1", 1, 1);
    Print(pMDU, "L 2", 8, 2);
    Print(pMDU, "R 3", 8, 3);
    Print(pMDU, "RCS SEL  4", 1, 4);
    // The selections 0 to 3 stand in rows 1 to 4, so the asterisk lands beside the chosen one.
    Print(pMDU, "*", 11, omsSelection_ + 1);
    Print(pMDU, fw::BoundedFormat(40, "5 TV ROLL %d", static_cast<int>(std::floor(tvRoll_ + 0.5))), 1, 5);
    Print(pMDU, "TRIM LOAD", 1, 6);
    Print(pMDU, fw::BoundedFormat(40, "6 P  %+2.1f", trim_.x), 2, 7);
    Print(pMDU, fw::BoundedFormat(40, "7 LY %+2.1f", trim_.y), 2, 8);
    Print(pMDU, fw::BoundedFormat(40, "8 RY %+2.1f", trim_.z), 2, 9);
    Print(pMDU, fw::BoundedFormat(40, "9 WT  %6.0f", WT_), 1, 10);
    Print(pMDU, "10 TIG", 0, 11);
    Print(pMDU,
          fw::BoundedFormat(40, "%03.0f/%02.0f:%02.0f:%04.1f", tig_.day, tig_.hour, tig_.minute, tig_.second),
          3, 12);
    Print(pMDU, "TGT PEG 4", 0, 13);
    Print(pMDU, "14 C1", 1, 14);
    Print(pMDU, fw::BoundedFormat(40, "%05.0f", C1_), 12, 14);
    Print(pMDU, "15 C2", 1, 15);
    Print(pMDU, fw::BoundedFormat(40, "%+06.4f", C2_), 10, 15);
    Print(pMDU, "16 HT", 1, 16);
    Print(pMDU, fw::BoundedFormat(40, "%07.3f", HT_), 10, 16);
    Print(pMDU, "17  T", 1, 17);
    Print(pMDU, fw::BoundedFormat(40, "%07.3f", thetaT_), 10, 17);
    // Draws the θ into the gap left in the text at column 4. The Δ symbols below and beside VTOT
    // are placed in free columns in the same way.
    pMDU->DrawTheta(4, 17, 0);
    Print(pMDU, "18 PRPLT", 1, 18);
    Print(pMDU, "TGT PEG 7", 0, 19);
    Print(pMDU, "19  VX", 1, 20);
    Print(pMDU, "20  VY", 1, 21);
    Print(pMDU, "21  VZ", 1, 22);
    for (int row = 20; row <= 22; ++row) pMDU->DrawDelta(4, row, 0);
    if (peg7_.x != 0.0 || peg7_.y != 0.0 || peg7_.z != 0.0) {
        Print(pMDU, fw::BoundedFormat(40, "%+7.1f", peg7_.x), 9, 20);
        Print(pMDU, fw::BoundedFormat(40, "%+6.1f", peg7_.y), 10, 21);
        Print(pMDU, fw::BoundedFormat(40, "%+6.1f", peg7_.z), 10, 22);
    }
    // In mode 303 the coast attitude is shown without a loaded burn. The vector holds pitch, yaw
    // and roll in x, y and z, while the page lists roll first.
    if (loaded_ || mode == 303) {
        Print(pMDU, fw::BoundedFormat(40, "24 R %-3.0f", burnAttitude_.z), 21, 3);
        Print(pMDU, fw::BoundedFormat(40, "25 P %-3.0f", burnAttitude_.x), 21, 4);
        Print(pMDU, fw::BoundedFormat(40, "26 Y %-3.0f", burnAttitude_.y), 21, 5);
    } else {
        Print(pMDU, "24 R", 21, 3);
        Print(pMDU, "25 P", 21, 4);
        Print(pMDU, "26 Y", 21, 5);
    }
    if (loaded_)
        Print(pMDU, "LOAD  22/TIMER 23", 0, 23);
    else
        Print(pMDU, "22/TIMER 23", 6, 23);
    // The prompt goes out when EXEC arms the burn and does not return after the cut-off, because
    // armed_ stays up until a new plan.
    if (loaded_ && InEXECMode() && !armed_ && s <= EXEC_WINDOW) Print(pMDU, "EXEC", 46, 2, 2);

    Print(pMDU, "BURN ATT", 20, 2);
    Print(pMDU, maneuver_ ? "MNVR 27*" : "MNVR 27", 20, 6);
    static const char* const kRotModes[] = {"AUTO", "INRTL", "LVLH", "FREE"};
    const int rotMode = dap_ ? dap_->GetActiveRotMode() : -1;
    // The range check covers the -1 of a missing autopilot as well as modes without a name.
    // Attribute 1 marks a commanded maneuver while the autopilot is not in AUTO.
    if (rotMode >= 0 && rotMode <= 3)
        Print(pMDU, kRotModes[rotMode], 30, 6, maneuver_ && rotMode != 0 ? 1 : 0);
    Print(pMDU, "REI", 20, 8);
    Print(pMDU, "GMBL", 25, 10);
    Print(pMDU, "L", 24, 11);
    Print(pMDU, "R", 30, 11);
    // These are measured gimbal positions from the input lines, not the trims commanded by
    // LoadBurn, so the two can differ while the gimbals move.
    Print(pMDU,
          fw::BoundedFormat(40, "P %+02.1f %+02.1f", pitchLeftIn_.GetVoltage() * kPitchPerVolt,
                            pitchRightIn_.GetVoltage() * kPitchPerVolt),
          20, 12);
    Print(pMDU,
          fw::BoundedFormat(40, "Y %+02.1f %+02.1f", yawLeftIn_.GetVoltage() * kYawPerVolt,
                            yawRightIn_.GetVoltage() * kYawPerVolt),
          20, 13);
    Print(pMDU, "PRI 28   29", 20, 15);
    Print(pMDU, "SEC 30   31", 20, 16);
    Print(pMDU, "OFF 32   33", 20, 17);
    Print(pMDU, "GMBL CK  34", 20, 18);

    Print(pMDU, fw::BoundedFormat(40, "VTOT   %6.2f", std::min(vtot_, 99999.0)), 37, 3);
    pMDU->DrawDelta(36, 3, 0);
    double tgo = 0.0;
    // Before ignition the planned burn time stands still, during the burn it runs down, and after
    // the cut-off it is 0.
    if (loaded_ && !burnStarted_ && !burnDone_) tgo = tgo_;
    if (burnStarted_) tgo = burnStartTime_ + tgo_ - met;
    Print(pMDU, MinutesSeconds("TGO      %2d:%.2d", tgo), 36, 4);
    // The clamps keep large values from widening the number and pushing the text out of its field.
    Print(pMDU, fw::BoundedFormat(40, "VGO X %+8.2f", std::clamp(vgo_.x, -99999.0, 99999.0)), 36, 6);
    Print(pMDU, fw::BoundedFormat(40, "Y  %+7.2f", std::clamp(vgo_.y, -9999.0, 9999.0)), 40, 7);
    Print(pMDU, fw::BoundedFormat(40, "Z  %+7.2f", std::clamp(vgo_.z, -9999.0, 9999.0)), 40, 8);
    Print(pMDU, "HA     HP", 40, 10);
    // A target apoapsis of practically zero means that no orbit has been predicted yet, so the
    // label stands without numbers.
    if (loaded_ && std::fabs(targetApoapsis_) > 0.00001) {
        Print(pMDU,
              fw::BoundedFormat(40, "TGT %3d   %+4d", HeightNmi(targetApoapsis_, planetRadius),
                                HeightNmi(targetPeriapsis_, planetRadius)),
              36, 11);
    } else {
        Print(pMDU, "TGT", 36, 11);
    }
    Print(pMDU,
          fw::BoundedFormat(40, "CUR %3d   %+4d", HeightNmi(curApoapsis_, planetRadius),
                            HeightNmi(curPeriapsis_, planetRadius)),
          36, 12);
    Print(pMDU, "35 ABORT TGT", 35, 15);
    pMDU->lines.push_back({175, 117, 255, 117, 0});
    pMDU->lines.push_back({175, 18, 175, 117, 0});
    return true;
}

}  // namespace dps
