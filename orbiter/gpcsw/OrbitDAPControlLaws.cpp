// Orbit autopilot: sensors, attitude error, maneuver and hold laws, hand controllers, RCS jet commands,
// translation and OMS thrust-vector control.
//
// Time acceleration k = max(1, host time acceleration): torques are divided by k and jet levels by k,
// so the motion per simulated second stays the same at high time acceleration.
#include <discsignals/BoundedText.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>

#include "Atlantis.h"
#include "gpcsw/OrbitDAP.h"
#include "gpcsw/StateVectorSoftware.h"

namespace dps {

namespace {

//! Hand-controller deflections up to this are no input.
constexpr double kHCDeadband = 0.01;
//! Beyond this deflection the axis fires its jets in full.
constexpr double kHCFullDeflection = 0.75;
// Against this target the rate error is thousands of times a threshold such as 0.2, so RCSLevel
// returns its top primary level whatever the present body rate.
constexpr double kFullJetsRate = 1000.0;  //!< [deg/s] a rate target no jet reaches
//! [deg] an axis closer than this to its target has arrived.
constexpr double kArrivalError = 0.05;
//! The hold law's correction rate: error / 5, between these fractions of the rotation rate.
constexpr double kHoldGainDivisor = 5.0;
// At a rotation rate of 0.2 deg/s the limits are 0.01 and 0.02 deg/s: an error of 0.08 deg asks
// for 0.016, and anything from 0.1 deg up gets 0.02.
constexpr double kHoldMinRateFraction = 0.05, kHoldMaxRateFraction = 0.1;
constexpr double kNullRateInterval = 60.0;  //!< [s] MET
constexpr int kTrackIterations = 50;
constexpr double kTrackTolerance = 0.05;  //!< [s]
// Rate-error thresholds [deg/s] of the jet laws.
constexpr double kPriManeuverThreshold = 0.01, kPriArrivedThreshold = 0.005, kVernThreshold = 0.0015;
constexpr double kVernTorqueFactor = 0.1;
constexpr double kVernLevel = 0.1;
constexpr double kLevelLow = 1.0 / 3.0, kLevelMid = 0.667;
constexpr double kTransPulseDone = 0.001;  //!< [m/s]
constexpr double kOMSRateGain = 0.1;       //!< rate target per degree of error in TVC
constexpr double kOMSLargeRateError = 2.05;
constexpr double kOMSPitchRange = 6.0, kOMSYawRange = 7.0;  //!< [deg]
//! A rotation angle [rad] below which there is no rotation; above π minus it, a half turn.
constexpr double kAxisEpsilon = 1e-9;

// Zero counts as positive, so callers first check that the value lies outside a deadband or
// threshold.
double Sign(double v) {
    return v >= 0.0 ? 1.0 : -1.0;
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const MATRIX3& m) {
    for (double e : {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33})
        if (!std::isfinite(e)) return false;
    return true;
}

}  // namespace

// ---- pieces ----

double OrbitDAP::GetEigenAxis(const MATRIX3& m, VECTOR3& axis) {
    // The axis is cleared first so that both early returns leave a defined zero vector.
    axis = _V(0, 0, 0);
    if (!Finite(m)) return 0.0;
    // The trace of a rotation matrix is 1 + 2 cos(angle). Rounding can push the quotient just past
    // 1, where acos would return NaN, hence the clamp.
    const double c = std::clamp((m.m11 + m.m22 + m.m33 - 1.0) / 2.0, -1.0, 1.0);
    const double angle = std::acos(c);
    if (angle < kAxisEpsilon) return 0.0;
    // The skew part is 2 sin(angle) k: good away from a half turn.
    const VECTOR3 skew = _V(m.m32 - m.m23, m.m13 - m.m31, m.m21 - m.m12);
    // Up to 135 degrees the skew part is long enough to normalise. A quarter turn about z has m21
    // = 1 and m12 = -1, so skew is (0, 0, 2) and the axis (0, 0, 1).
    if (angle < 0.75 * PI) {
        axis = unit(skew);
        return angle;
    }
    // Near a half turn the symmetric part (1 − cos) k kᵀ + cos I gives k; its largest diagonal element
    // is at least a third, so the division is safe. The skew part only picks the sense.
    const double f = 1.0 - c;
    // These are the squared axis components and add up to 1. A half turn about z has the diagonal
    // (-1, -1, 1), so c = -1, f = 2 and kk = (0, 0, 1).
    const double kk[3] = {(m.m11 - c) / f, (m.m22 - c) / f, (m.m33 - c) / f};
    const int i = kk[0] >= kk[1] && kk[0] >= kk[2] ? 0 : (kk[1] >= kk[2] ? 1 : 2);
    const double ki = std::sqrt(std::max(kk[i], 0.0));
    const double s12 = (m.m12 + m.m21) / (2.0 * f), s13 = (m.m13 + m.m31) / (2.0 * f),
                 s23 = (m.m23 + m.m32) / (2.0 * f);
    VECTOR3 k;
    if (i == 0) k = _V(ki, s12 / ki, s13 / ki);
    else if (i == 1) k = _V(s12 / ki, ki, s23 / ki);
    else k = _V(s13 / ki, s23 / ki, ki);
    k = unit(k);
    // The symmetric part is the same for k and -k, so the skew part decides. At an exact half turn
    // it vanishes and either sense describes the same rotation.
    if (dotp(k, skew) < 0.0) k = -k;
    axis = k;
    return angle;
}

VECTOR3 OrbitDAP::NullRatesFor(const MATRIX3& target, double period) {
    if (!std::isfinite(period) || period <= 0.0) return _V(0, 0, 0);
    const double n = 360.0 / period;
    const VECTOR3 a = GetEulerAnglesYZX(target);
    // The three components always combine to a vector of length n, which TrackTime and
    // CalcAttitudeError rely on to recover the orbital rate. For a 5400 s period n is 0.0667
    // deg/s, and a target with zero Euler angles puts all of it into pitch, as -0.0667.
    const double pitch = -std::cos(a.z) * std::cos(a.y) * n;
    const double yaw = std::sin(a.z) * std::cos(a.y) * n;
    const double roll = -std::sin(a.y) * n;
    return _V(pitch, yaw, roll);
}

double OrbitDAP::RCSLevel(double rateError, double threshold, bool vernier, double timeAcceleration) {
    const double k = std::max(1.0, std::isfinite(timeAcceleration) ? timeAcceleration : 1.0);
    // Written as a negated comparison so that a NaN threshold also gives no command.
    if (!std::isfinite(rateError) || !(std::fabs(rateError) > threshold)) return 0.0;
    double level = kVernLevel;
    if (!vernier) {
        const double ratio = std::fabs(rateError) / threshold;
        // With a threshold of 0.01 deg/s, an error of 0.015 gives a third, 0.03 gives 0.667 and
        // 0.06 gives full level, so the jets ease off as the rate nears its target.
        level = ratio < 2.0 ? kLevelLow : (ratio < 5.0 ? kLevelMid : 1.0);
    }
    return Sign(rateError) * level / k;
}

double OrbitDAP::StoppingAngle(int axis) const {
    // The torque is reduced by the time acceleration, so braking is planned to start earlier when
    // the jets are commanded at a lower level. Only the size of the rate counts, not whether the
    // axis moves toward its target.
    return GetNullRatesAngle(std::fabs(bodyRates_[axis]) * RAD, mass_, pmi_[axis], torque_[axis] / timeAcc_);
}

// ---- sensors ----

void OrbitDAP::ReadSensors() {
    const Atlantis* sts = STS();
    const double acc = GetTimeAcceleration();
    // Kept at 1 or more because the laws divide by it.
    timeAcc_ = std::isfinite(acc) ? std::max(1.0, acc) : 1.0;
    if (sts == nullptr) return;
    VECTOR3 w;
    sts->GetAngularVel(w);
    // Yaw changes sign between the vessel's angular velocity and the autopilot's convention. A
    // non-finite reading leaves the previous rates in force, as with the other sensors below.
    if (Finite(w)) bodyRates_ = _V(w.x * kDegreesPerRadian, -w.y * kDegreesPerRadian, w.z * kDegreesPerRadian);
    MATRIX3 r;
    sts->GetRotationMatrix(r);
    if (Finite(r)) {
        curAttitude_ = ConvertGlobalToInertialMatrix(r);
        curAngles_ = GetEulerAnglesYZX(curAttitude_) * kDegreesPerRadian;
    }
    const double mass = sts->GetMass();
    // Mass is a divisor in the translation pulse, so zero or negative readings are refused and the
    // last good value stays.
    if (std::isfinite(mass) && mass > 0.0) mass_ = mass;
    VECTOR3 pmi;
    sts->GetPMI(pmi);
    if (Finite(pmi) && pmi.x > 0.0 && pmi.y > 0.0 && pmi.z > 0.0) pmi_ = pmi;
}

void OrbitDAP::UpdateLVLHFrame() {
    if (stateVectors_ == nullptr) return;
    VECTOR3 r, v;
    stateVectors_->GetCurrentStateVectors(r, v);
    if (!Finite(r) || !Finite(v)) return;
    // Transposed so that the columns are the LVLH axes in the inertial frame; lvlh_ times an
    // LVLH-relative target then gives an inertial attitude.
    lvlh_ = transp(GetGlobalToLVLHMatrix(r, v, false));
}

// ---- maneuvers ----

void OrbitDAP::StartManeuver(const MATRIX3& target, int type) {
    // A broken target is dropped before any state changes, so a maneuver already under way
    // continues.
    if (!Finite(target)) return;
    target_ = target;
    maneuverType_ = type == TRACK ? TRACK : ROTATION;
    maneuverState_ = MNVR_MANEUVERING;
    rotatingAxis_.fill(false);
    arrived_.fill(false);
    const double met = GetMET();
    if (maneuverType_ == ROTATION) {
        nullRates_ = _V(0, 0, 0);
        reqdAngles_ = GetEulerAnglesYZX(target) * kDegreesPerRadian;
        VECTOR3 axis;
        const double angle = GetEigenAxis(mul(transp(curAttitude_), target), axis) * kDegreesPerRadian;
        // The estimate assumes the full rotation rate throughout: 90 degrees at 0.2 deg/s gives
        // 450 s, with no allowance for speeding up or braking.
        completionTime_ = met + angle / rotationRate_;
        lastNullRateUpdate_ = 0.0;
    } else {
        completionTime_ = met;
        // Far enough in the past that, for any MET above -40 s, the next CalcAttitudeError
        // computes the null rates and the real completion time at once instead of after a minute.
        lastNullRateUpdate_ = -100.0;
    }
}

void OrbitDAP::UpdateNullRates() {
    nullRates_ = NullRatesFor(target_, GetOrbitPeriod());
    fw::WriteDebugLine("Null rates: %f %f %f", nullRates_.x, nullRates_.y, nullRates_.z);
    fw::WriteLog(256, "Null rates: %f %f %f", nullRates_.x, nullRates_.y, nullRates_.z);
}

double OrbitDAP::TrackTime() const {
    const double n = length(nullRates_);
    const MATRIX3 at = transp(curAttitude_);
    double t = 0.0, next = 0.0;
    for (int i = 0; i < kTrackIterations; ++i) {
        const MATRIX3 mt = mul(mul(lvlh_, GetRotationMatrixY(-n * std::max(t, 0.0) * RAD)), target_);
        VECTOR3 axis;
        next = GetEigenAxis(mul(at, mt), axis) * kDegreesPerRadian / rotationRate_;
        if (std::fabs(next - t) <= kTrackTolerance) break;
        t = next;
    }
    return std::max(next, 0.0);
}

void OrbitDAP::CalcAttitudeError() {
    const double met = GetMET();
    MATRIX3 m = target_;
    if (maneuverType_ == TRACK) {
        const MATRIX3 m0 = mul(lvlh_, target_);
        reqdAngles_ = GetEulerAnglesYZX(m0) * kDegreesPerRadian;
        // The null rates must be refreshed before TrackTime, which takes the orbital rate from
        // their length. Once holding, the completion time is left alone.
        if (met - lastNullRateUpdate_ > kNullRateInterval) {
            UpdateNullRates();
            if (maneuverState_ != MNVR_HOLDING) completionTime_ = met + TrackTime();
            lastNullRateUpdate_ = met;
        }
        if (maneuverState_ == MNVR_MANEUVERING) {
            // Aim at where the LVLH target will be when the maneuver completes.
            const double n = length(nullRates_), dt = completionTime_ - met;
            // With 300 s to go at 0.0667 deg/s the aim leads the present target by 20 degrees; the
            // lead shrinks to zero as completion nears.
            m = mul(mul(lvlh_, GetRotationMatrixY(-dt * n * RAD)), target_);
        } else {
            m = m0;
        }
    }
    // The rotation still needed, expressed in the present body axes, so its components can be
    // compared directly with body rates.
    attError_ = mul(transp(curAttitude_), m);
    errorAngles_ = GetEulerAnglesYZX(attError_) * kDegreesPerRadian;

    switch (maneuverState_) {
        case MNVR_HOLDING: HoldLaw(); break;
        case MNVR_MANEUVERING:
            ManeuverLaw();
            // The maneuver ends only when no axis is rotating any more. The hold law then takes
            // over on the next call, while this step keeps the targets ManeuverLaw has set.
            if (std::none_of(rotatingAxis_.begin(), rotatingAxis_.end(), [](bool b) { return b; }))
                maneuverState_ = MNVR_HOLDING;
            break;
        default: rateTargets_ = _V(0, 0, 0); break;
    }
}

void OrbitDAP::ManeuverLaw() {
    VECTOR3 u;
    const double angle = GetEigenAxis(attError_, u) * kDegreesPerRadian;
    // The eigen axis comes in body x, y, z order, where x is roll, y pitch and z yaw; everything
    // per axis here is indexed pitch, yaw, roll.
    const VECTOR3 component = _V(u.y, u.z, u.x);  // pitch, yaw, roll
    for (int i = 0; i < 3; ++i) {
        if (controlMode_ != AUTO && rotMode_[i] == ROT_PULSE) {
            // Taking the present rate as target makes the rate error zero, so a pulse axis drifts
            // freely. Marking it as not rotating keeps it from delaying the change to holding.
            rateTargets_[i] = bodyRates_[i];
            rotatingAxis_[i] = false;
            continue;
        }
        // The axis's share of the rotation still to go. The Euler error angles are no measure of it
        // for a large rotation: a half turn about yaw reads as 180° of pitch and roll and none of yaw.
        const double error = std::fabs(angle * component[i]);
        // Braking now stops the axis on its target, or the axis is there already.
        if (StoppingAngle(i) >= error || error < kArrivalError) {
            // The arrived flag makes RCSRotation use a tight threshold while the rate is nulled.
            // The decision is renewed on each call, so an axis that stopped short starts rotating
            // again.
            rateTargets_[i] = 0.0;
            rotatingAxis_[i] = false;
            arrived_[i] = true;
        } else {
            // Splitting the rate by the axis components keeps the motion on one eigen axis:
            // components 0.6 and 0.8 at 0.2 deg/s give 0.12 and 0.16.
            rateTargets_[i] = component[i] * rotationRate_;
            rotatingAxis_[i] = true;
        }
    }
}

void OrbitDAP::HoldLaw() {
    for (int i = 0; i < 3; ++i) {
        if (controlMode_ != AUTO && rotMode_[i] == ROT_PULSE) {
            rateTargets_[i] = bodyRates_[i];
            continue;
        }
        double target = 0.0;
        const double error = errorAngles_[i];
        // The flag gives hysteresis: with a 5 degree deadband a correction starts beyond 5 degrees
        // but, once started, runs until the error is under 0.05, instead of stopping at the
        // deadband's edge.
        if (rotatingAxis_[i] || std::fabs(error) > attitudeDeadband_) {
            if (std::fabs(error) < kArrivalError) {
                rotatingAxis_[i] = false;
                arrived_[i] = true;
            } else {
                rotatingAxis_[i] = true;
                // If stopping already takes the whole remaining error, the target stays at zero
                // and the axis brakes.
                if (StoppingAngle(i) < std::fabs(error)) {
                    target = Sign(error) * std::clamp(std::fabs(error) / kHoldGainDivisor,
                                                      kHoldMinRateFraction * rotationRate_,
                                                      kHoldMaxRateFraction * rotationRate_);
                }
            }
        }
        // In a track hold the body must keep turning with the LVLH frame, so the correction is
        // added on top of the orbital rate. For an inertial rotation the null rates are zero.
        if (controlMode_ == AUTO || rotMode_[i] == DISC_RATE) target += nullRates_[i];
        rateTargets_[i] = target;
    }
}

// ---- hand controllers ----

bool OrbitDAP::RotationHandController() {
    bool deflected = false;
    for (int i = 0; i < 3; ++i) {
        const double h = hcInput_[i].GetVoltage();
        hcRotation_[i] = std::isfinite(h) ? h : 0.0;
        const double a = std::fabs(hcRotation_[i]);
        if (a <= kHCDeadband) continue;
        deflected = true;
        const double s = Sign(hcRotation_[i]);
        if (a >= kHCFullDeflection) {
            rateTargets_[i] = s * kFullJetsRate;
        } else if (rotMode_[i] == DISC_RATE) {
            // An axis already turning faster than the selected rate is not slowed by deflecting
            // the controller the same way; at 0.5 deg/s with 0.2 selected the target stays 0.5.
            rateTargets_[i] = s * std::max(std::fabs(bodyRates_[i]), rotationRate_);
        } else if (!rotPulseLatch_[i]) {
            // One deflection adds one pulse. RCSRotation frees the latch once the rate error is
            // inside its threshold and the controller is back at centre.
            rateTargets_[i] += s * rotationPulse_;
            rotPulseLatch_[i] = true;
        }
    }
    return deflected;
}

void OrbitDAP::Translation(double dt) {
    VECTOR3 thrust = _V(0, 0, 0);
    if (const Atlantis* sts = STS()) {
        VECTOR3 t;
        if (sts->GetThrustVector(t) && Finite(t)) thrust = _V(t.z, t.x, -t.y);  // body X, Y, Z
    }
    for (int j = 0; j < 3; ++j) {
        discsignals::DiscOutPort& line = thrusterCmd_[3 + j];
        const double raw = hcInput_[3 + j].GetVoltage();
        const double h = std::isfinite(raw) ? raw : 0.0;
        const bool deflected = std::fabs(h) > kHCDeadband;
        if (deflected) {
            // A manual input on any translation axis ends the Z translation before the line is
            // driven.
            if (zTranslation_) StopZTranslation();
            if (transMode_[j] == NORM) {
                line.SetVoltage(static_cast<float>(Sign(h)));
            } else if (!transPulseLatch_[j]) {
                transPulseLatch_[j] = true;
                transPulseRemaining_[j] = translationPulse_ * Sign(h);
            } else {
                line.ResetLine();
            }
        } else {
            line.ResetLine();
        }
        // A latched pulse runs to its end even if the controller is released, and this block comes
        // last so that it overrides the resets above.
        if (!transPulseLatch_[j]) continue;
        double& remaining = transPulseRemaining_[j];
        if (std::fabs(remaining) > kTransPulseDone) {
            line.SetVoltage(static_cast<float>(Sign(remaining)));
            const double step = dt * thrust[j] / mass_;
            remaining -= step;
            // Stops at the step count nearest the wanted change. With 0.0305 m/s wanted and 0.01
            // gained per step, 0.0005 remains after three steps, less than half a step, so no
            // fourth is fired.
            if (std::fabs(step * 0.5) >= std::fabs(remaining)) remaining = 0.0;
        } else {
            // The latch outlives the pulse until the controller is centred, so holding it
            // deflected does not repeat the pulse.
            if (!deflected) transPulseLatch_[j] = false;
            line.ResetLine();
        }
    }
}

// ---- jet and gimbal commands ----

void OrbitDAP::RCSRotation(const VECTOR3& rateTargets, double dt) {
    const bool vernier = jetSelect_ == VERN;
    for (int i = 0; i < 3; ++i) {
        const double e = rateTargets[i] - bodyRates_[i];
        const double torque = torque_[i] * (vernier ? kVernTorqueFactor : 1.0) / timeAcc_;
        // Half the rate change one step of full torque can make. Using it as a floor for the
        // thresholds keeps long steps from driving the rate back and forth across the target.
        const double h = 0.5 * GetRotationRateChange(mass_, pmi_[i], torque, dt);
        // The wide rate deadband applies unless the axis is rotating or has just arrived.
        double threshold = rateDeadband_;
        if (vernier) {
            if (rotatingAxis_[i] || arrived_[i]) threshold = std::max(kVernThreshold, h);
        } else if (rotatingAxis_[i]) {
            threshold = std::max(kPriManeuverThreshold, h);
        } else if (arrived_[i]) {
            threshold = std::max(kPriArrivedThreshold, h);
        }
        if (!std::isfinite(threshold)) threshold = rateDeadband_;
        if (!std::isfinite(e)) {
            // A broken rate never fires a jet.
            thrusterCmd_[i].ResetLine();
            continue;
        }
        if (std::fabs(e) <= threshold) {
            thrusterCmd_[i].ResetLine();
            // The tight threshold has done its work once the rate is inside it, so later steps
            // fall back to the rate deadband.
            arrived_[i] = false;
            if (std::fabs(hcRotation_[i]) <= kHCDeadband) rotPulseLatch_[i] = false;
        } else {
            thrusterCmd_[i].SetVoltage(static_cast<float>(RCSLevel(e, threshold, vernier, timeAcc_)));
        }
    }
}

// Returns true when the gimbal cannot deliver the demand, which makes OMSTVC call in the jets. A
// pitch demand of 3 degrees drives the line to 0.5; one of 10 is held at 1 and returns true.
bool OrbitDAP::GimbalOMS(int engine, double pitch, double yaw) {
    if (!std::isfinite(pitch) || !std::isfinite(yaw)) {
        omsPitch_[engine].ResetLine();
        omsYaw_[engine].ResetLine();
        return true;
    }
    omsPitch_[engine].SetVoltage(static_cast<float>(std::clamp(pitch, -kOMSPitchRange, kOMSPitchRange) / kOMSPitchRange));
    omsYaw_[engine].SetVoltage(static_cast<float>(std::clamp(yaw, -kOMSYawRange, kOMSYawRange) / kOMSYawRange));
    return std::fabs(pitch) > kOMSPitchRange || std::fabs(yaw) > kOMSYawRange;
}

void OrbitDAP::OMSTVC(double dt) {
    // The attitude error becomes a rate command, 10 degrees asking for 1 deg/s, and the
    // controllers work on what the body rate lacks of it.
    const VECTOR3 c = errorAngles_ * kOMSRateGain;
    const VECTOR3 e = c - bodyRates_;
    bool large = std::fabs(e.x) > kOMSLargeRateError || std::fabs(e.y) > kOMSLargeRateError ||
                 std::fabs(e.z) > kOMSLargeRateError;
    const double oP = tvcPitch_.Step(e.x, dt);
    const double oY = tvcYaw_.Step(-e.y, dt);
    const double oR = tvcRoll_.Step(e.z, dt);
    const bool both = OMSEngineMask == 3;
    const double differential = both ? oR : 0.0;
    if (OMSEngineMask == 1 || both) {
        // Roll comes from opposite pitch offsets: with zero trim, oP = 1 and oR = 0.5, the left
        // engine goes to 0.5 and the right to 1.5 degrees.
        if (GimbalOMS(0, omsTrim_.x + oP - differential, omsTrim_.y + oY)) large = true;
    }
    if (OMSEngineMask == 2 || both) {
        if (GimbalOMS(1, omsTrim_.x + oP + differential, omsTrim_.z + oY)) {
            RCSRotation(c, dt);
            return;
        }
    }
    if (large) {
        RCSRotation(c, dt);
    } else if (both) {
        // Two engines roll the orbiter by differential pitch.
        for (int i = 0; i < 3; ++i) thrusterCmd_[i].ResetLine();
    } else {
        // One engine has no differential pitch, so the jets take the roll command. Pitch and yaw
        // get zero rate targets, so their jets fire only when the body rate itself exceeds the
        // threshold.
        RCSRotation(_V(0, 0, c.z), dt);
    }
}

}  // namespace dps
