// The rate-command control laws of the entry and landing autopilot: vehicle state, coordinated rate
// commands, jet hysteresis, the jet-to-surface hand-over, the surface rate loops and the speedbrake.
#include <math/Interpolation.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>

#include "Atlantis.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace dps {

namespace {

// Hand-over thresholds [Pa]: 2, 10 and 40 psf, and 1000 Pa for the yaw axis.
constexpr double kSurfacesOnQ = 95.760518;
constexpr double kRollJetsOffQ = 478.80259;
constexpr double kPitchJetsOffQ = 1915.21036;
constexpr double kYawQ = 1000.0;

constexpr double kJetDeadband = 0.1;       //!< [deg/s] rate error that starts a jet
constexpr double kJetHoldDeadband = 0.05;  //!< [deg/s] rate error below which a firing jet stops
constexpr double kElevonRate = 1.0;        //!< elevon command change per second
//! |tan alpha| is held at least at tan 1 deg in the roll coordination: at alpha 0 the term has no value.
constexpr double kMinTanAlpha = 0.017455064928217585;
//! Airspeed below which the lateral acceleration term of the yaw rate is dropped.
constexpr double kMinAirspeed = 1.0;

constexpr double kRollCoordinationMach[] = {0.9, 1.5, 2.0, 3.5, 4.25, 5.5, 7.0};
constexpr double kRollCoordinationGain[] = {0.2, 0.2, 0.5, 0.5, 1.4, 1.4, 1.7};

// Automatic speedbrake, subsonic: reference dynamic pressure against range from the glide-slope origin.
constexpr double kSpeedbrakeGlideOrigin_m = 10675.3849;
constexpr double kQbarBreak_m = 27423.18579370969;

}  // namespace

double AerojetDAP::Clamp(double low, double value, double high) {
    if (!std::isfinite(value)) return low;
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

void AerojetDAP::UpdateMassProperties() {
    const double m = STS()->GetMass();
    if (m > 0.0 && std::isfinite(m)) mass_ = m;
}

void AerojetDAP::UpdateVehicleState(double) {
    Atlantis* sts = STS();
    const bool entry = GetSystem()->GetMajorMode() == MM_ENTRY;
    // The angle of attack in 305 too: the stability-axis terms (c.r / tan alpha, R cos alpha, R sin alpha)
    // need it; the pitch angle, about 2 deg at the TAEM interface, made c.r / tan alpha many times too
    // large and the roll loop diverged within seconds.
    alpha_ = sts->GetAOA() * DEG;
    // The laws count sideslip positive with the air coming from the port side (nose right of the
    // velocity); the host counts it the other way. With the host's sign the sideslip terms of the
    // roll and yaw commands would feed the sideslip instead of damping it.
    beta_ = -sts->GetSlipAngle() * DEG;
    bank_ = pitchAutoIn_.IsSet() ? GetAerodynamicBankAngle() : HostBank() * DEG;

    VECTOR3 w = _V(0, 0, 0);
    sts->GetAngularVel(w);
    rates_[PITCH] = w.x * DEG;
    rates_[YAW] = -w.y * DEG;
    rates_[ROLL] = w.z * DEG;
    if (!entry) rates_[PITCH] -= landing::Finite(std::tan(bank_ * RAD) * rates_[YAW], 0.0);

    const double airspeed = sts->GetAirspeed();
    if (airspeed > kMinAirspeed) {
        VECTOR3 lift = _V(0, 0, 0), drag = _V(0, 0, 0), weight = _V(0, 0, 0);
        sts->GetLiftVector(lift);
        sts->GetDragVector(drag);
        sts->GetWeightVector(weight);
        const double ax = (lift.x + drag.x + weight.x) / mass_;
        rates_[YAW] -= ax / airspeed * DEG;
        // In entry the pitch loop commands a rate of the angle of attack: the body rate loses the turn
        // of the flight path in the pitch plane (the acceleration across the air velocity over the
        // airspeed). Low supersonic the lift turns the path faster than the 0.5 deg/s the alpha
        // command may ask for, and a body-rate loop let alpha fall away from its schedule.
        if (entry) {
            const double a = alpha_ * RAD;
            const double across = ((lift.y + drag.y + weight.y) * std::cos(a) +
                                   (lift.z + drag.z + weight.z) * std::sin(a)) / mass_;
            rates_[PITCH] -= across / airspeed * DEG;
        }
    }
    for (double& r : rates_) r = landing::Finite(r, 0.0);
}

double AerojetDAP::GetAerodynamicBankAngle() const {
    const Atlantis* sts = STS();
    const double hostBank = HostBank();
    const VECTOR3 v = HorizonAirspeed();
    const double speed = length(v);
    VECTOR3 L = _V(0, 0, 0);
    if (!(speed > 0.0) || !sts->GetLiftVector(L) || !(length(L) > 0.0)) return hostBank * DEG;
    const double gamma = std::asin(Clamp(-1.0, v.y / speed, 1.0));
    const double c = std::cos(gamma), s = std::sin(gamma);
    const VECTOR3 rotated = _V(L.x, L.y * c - L.z * s, L.z * c + L.y * s);
    VECTOR3 H = _V(0, 0, 0);
    sts->HorizonRot(rotated, H);
    const double h = length(H);
    if (!(h > 0.0)) return hostBank * DEG;
    const double sign = hostBank >= 0.0 ? 1.0 : -1.0;
    return sign * std::acos(Clamp(-1.0, H.y / h, 1.0)) * DEG;
}

double AerojetDAP::HostBank() const {
    return STS()->GetBank();
}

void AerojetDAP::UpdateControlModes() {
    const Atlantis* sts = STS();
    const double q = sts->GetDynPressure();
    const double mach = sts->GetMachNumber();
    if (q > kRollJetsOffQ) rcsActive_[ROLL] = false;
    if (q > kPitchJetsOffQ) rcsActive_[PITCH] = false;
    if (mach < 1.0 && q > kYawQ) rcsActive_[YAW] = false;
    if (q > kSurfacesOnQ) surfaceActive_[PITCH] = surfaceActive_[ROLL] = true;
    if (mach < 5.0 && q > kYawQ) surfaceActive_[YAW] = true;
}

double AerojetDAP::GetManualPitchRateCommand() const {
    return hcPitch_.GetVoltage() * 6.0 + STS()->GetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM) * 2.5;
}

double AerojetDAP::GetManualRollRateCommand() const {
    return hcRoll_.GetVoltage() * 5.0;
}

double AerojetDAP::GetRollCoordinationGain(double mach) {
    constexpr int n = static_cast<int>(std::size(kRollCoordinationMach));
    if (!(mach >= kRollCoordinationMach[0])) return 0.0;
    if (mach > kRollCoordinationMach[n - 1]) return kRollCoordinationGain[n - 1];
    const int i = GetArrayIntervalIndex(kRollCoordinationMach, n, mach);
    return LinearInterpolate(kRollCoordinationMach[i], kRollCoordinationGain[i], kRollCoordinationMach[i + 1],
                             kRollCoordinationGain[i + 1], mach);
}

void AerojetDAP::CalculateRateCommands(double mach, double alpha, double rollCommand) {
    const double c = GetRollCoordinationGain(mach);
    const double r = rates_[YAW];
    double coordination = 0.0;
    if (c != 0.0) {
        const double t = std::tan(alpha);
        coordination = c * r / (std::fabs(t) < kMinTanAlpha ? std::copysign(kMinTanAlpha, t) : t);
    }
    const double rollRate =
        coordination + 2.0 * beta_ * std::sin(alpha) + (1.0 - c) * rollCommand * std::cos(alpha);
    const double yawRate = rollCommand * std::sin(alpha) - 0.5 * beta_ * std::cos(alpha);
    rateCommands_[ROLL] = landing::Finite(rollRate, 0.0);
    rateCommands_[YAW] = landing::Finite(yawRate, 0.0);
}

int AerojetDAP::GetJetCommand(int axis, double) {
    if (axis < 0 || axis >= AXES) return 0;
    const std::size_t i = static_cast<std::size_t>(axis);
    const double e = rateCommands_[i] - rates_[i];
    const double deadband = jetFiring_[i] ? kJetHoldDeadband : kJetDeadband;
    if (!std::isfinite(e) || std::fabs(e) < deadband) {
        jetFiring_[i] = false;
        return 0;
    }
    jetFiring_[i] = true;
    return e >= 0.0 ? 1 : -1;
}

void AerojetDAP::AerosurfaceControl(double dt) {
    if (dt > 0.0) {
        if (surfaceActive_[PITCH]) {
            const double u = pitchPID_.Step(landing::Finite(rateCommands_[PITCH] - rates_[PITCH], 0.0), dt);
            elevon_ = Clamp(-1.0, Clamp(elevon_ - kElevonRate * dt, u, elevon_ + kElevonRate * dt), 1.0);
        }
        if (surfaceActive_[ROLL])
            aileron_ =
                Clamp(-1.0, rollPID_.Step(landing::Finite(rateCommands_[ROLL] - rates_[ROLL], 0.0), dt), 1.0);
        if (surfaceActive_[YAW])
            rudder_ =
                Clamp(-1.0, yawPID_.Step(landing::Finite(rateCommands_[YAW] - rates_[YAW], 0.0), dt), 1.0);
    }
    elevonCmd_.SetVoltage(static_cast<float>(-elevon_));
    aileronCmd_.SetVoltage(static_cast<float>(-aileron_));
    STS()->SetControlSurfaceLevel(AIRCTRL_RUDDER, rudder_);
}

void AerojetDAP::SpeedbrakeControl(double range, double dt) {
    Atlantis* sts = STS();
    const double lever = hcSpeedbrake_.GetVoltage();
    if (speedbrakeAutoIn_.IsSet()) {
        if (!firstGuidanceStep_ && std::fabs(lever - lastSpeedbrakeLever_) > SPEEDBRAKE_LEVER_DEADBAND)
            speedbrakeAutoOut_.ResetLine();
        lastSpeedbrakeLever_ = lever;
        sts->SetSpeedbrake(GetAutoSpeedbrakeCommand(range, dt) / 100.0);
    } else {
        sts->SetSpeedbrake(Clamp(0.0, 1.0 - lever, 1.0));
    }
}

double AerojetDAP::GetAutoSpeedbrakeCommand(double range, double dt) {
    const Atlantis* sts = STS();
    return AutoSpeedbrakeCommand(sts->GetMachNumber(), sts->GetAltitude(), range, sts->GetKEAS(), dt);
}

double AerojetDAP::AutoSpeedbrakeCommand(double mach, double altitude, double range, double keas, double dt) {
    if (!std::isfinite(mach) || mach > 10.0) return 0.0;
    if (mach >= 3.2) return 81.0 * std::min(1.0, 10.0 - mach);
    if (mach > 0.95) return 65.0 + 16.0 * std::max(0.0, (mach - 2.5) / 0.7);
    const double lo = std::max(0.0, 65.0 - 650.0 * (0.95 - mach));
    const double hi = std::min(98.6, 65.0 + 336.0 * (0.95 - mach));
    if (altitude > 2743.2) {
        const double x = range - kSpeedbrakeGlideOrigin_m;
        const double qref = x >= kQbarBreak_m
                                ? Clamp(180.0, 180.0 + 0.001183956660100251 * (x - kQbarBreak_m), 220.0)
                                : Clamp(180.0, 285.0 - 0.0038101381233443393 * x, 285.0);
        const double u = qbarPID_.Step(landing::Finite(qref - filteredQbar_psf_, 0.0), dt);
        return Clamp(lo, 65.0 - u, hi);
    }
    if (altitude > 914.4) {
        const double u = keasPID_.Step(landing::Finite(300.0 - keas, 0.0), dt);
        return Clamp(lo, 65.0 - u, hi);
    }
    return 15.0;
}

}  // namespace dps
