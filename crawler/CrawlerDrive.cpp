// The crawler's own surface motion: speed, steering, heading, position, pad ramps, jacking and treads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Crawler.h"
#include "CrawlerEngine.h"

using namespace crawler;

namespace {

//! Height of the pad ramp at distance x [m] from the pad.
double RampHeight(double x) {
    return std::clamp((kRampStart_m - x) * kRampSlope, 0.0, kRampHeightLimit_m);
}

//! Slope angle between two ramp sample points at distances near < far; level ground when they meet.
double RampAngle(double highAt, double lowAt) {
    const double run = lowAt - highAt;
    // A crawler standing across the ramp (heading east or west) has all sample points at one distance.
    if (std::fabs(run) < 1e-9) return 0.0;
    return std::atan((RampHeight(highAt) - RampHeight(lowAt)) / run);
}

}  // namespace

void Crawler::DriveStep(double dt) {
    // 1, 2: speed limit and target speed
    maxSpeed_ = IsMLPAttached() ? kMaxSpeedCarrying_ms : kMaxSpeedFree_ms;
    if (speedIncHeld_) {
        targetSpeed_ = std::clamp(targetSpeed_ + kTargetSpeedRate_ms2 * dt, 0.0, maxSpeed_);
    } else if (speedDecHeld_) {
        targetSpeed_ = std::clamp(targetSpeed_ - kTargetSpeedRate_ms2 * dt, 0.0, maxSpeed_);
    }

    // 3: speed from the engine's acceleration and the resistances
    const double accel = engine_->GetAcceleration();
    if (std::fabs(speed_) <= kStopSpeed_ms && std::fabs(accel) <= kStopAccel) {
        speed_ = 0;
    } else if (std::fabs(speed_) <= kStopAccel) {
        speed_ += accel * dt;
    } else {
        double r = keyboardBrakeIn_.IsSet() ? kKeyboardBrakeResistance_ms2 : kRollingResistance_ms2;
        if (panelBrakeIn_.IsSet()) r += kPanelBrakeResistance_ms2;
        const double driven = speed_ + accel * dt;
        const double next = speed_ + (speed_ >= 0 ? accel - r : accel + r) * dt;
        // Resistances slow the crawler to a stop; they never drive it backwards (only the drive does).
        const bool reversedByResistance = speed_ >= 0 ? (next < 0 && driven >= 0) : (next > 0 && driven <= 0);
        speed_ = reversedByResistance ? 0.0 : next;
    }

    // 4
    speedOut_.SetVoltage(static_cast<float>(speed_));
    targetSpeedOut_.SetVoltage(static_cast<float>(targetSpeed_));

    // 5: where the crawler stands
    vs_ = VESSELSTATUS2{};
    vs_.version = 2;
    GetStatusEx(&vs_);
    double lng = 0, lat = 0, heading0 = 0;
    const bool hostLanded = vs_.status == 1;
    if (hostLanded) {
        lng = vs_.surf_lng;
        lat = vs_.surf_lat;
        heading0 = vs_.surf_hdg;
        groundHeading_ = heading0;
    } else if (groundPosKnown_) {
        lng = groundLng_;
        lat = groundLat_;
        heading0 = groundHeading_;
        vs_.surf_hdg = heading0;
    } else {
        return;  // nothing steers, moves, jacks or animates until a ground position exists
    }

    // 6: key steering of the pair of the cab the driver sits in
    const bool inCab = viewPos_ == 0 || viewPos_ == 1;
    const int p = viewPos_ == 1 ? 1 : 0;
    const double s = reducedRangeIn_.IsSet() ? kReducedRangeFactor : 1.0;
    const double delta = kKeySteeringRate * s * dt;
    bool changed = false;
    if (steerDecrease_ && inCab) {
        const double next = steerCommanded_[p] - delta;
        if (next - steerActual_[p] > -kCommandLead) {
            steerCommanded_[p] = std::max(next, -s);
            changed = true;
        }
    } else if (steerIncrease_ && inCab) {
        const double next = steerCommanded_[p] + delta;
        if (steerActual_[p] - next > -kCommandLead) {
            steerCommanded_[p] = std::min(next, s);
            changed = true;
        }
    } else if (steerCentre_) {
        steerCommanded_[0] = steerCommanded_[1] = 0;
        steerCmdOut_[0].ResetLine();
        steerCmdOut_[1].ResetLine();
    }
    if (changed) {
        if (greatCircleIn_.IsSet()) {
            steerCommanded_[1 - p] = -steerCommanded_[p];
        } else if (crabIn_.IsSet()) {
            steerCommanded_[1 - p] = steerCommanded_[p];
        }
        steerCmdOut_[0].SetVoltage(static_cast<float>(steerCommanded_[0]));
        steerCmdOut_[1].SetVoltage(static_cast<float>(steerCommanded_[1]));
    }
    steerIncrease_ = steerDecrease_ = steerCentre_ = false;

    // 7: the trucks follow their commands
    for (int k = 0; k < 2; ++k) {
        const double d = steerCommanded_[k] - steerActual_[k];
        if (d < -kSteeringDeadBand) {
            steerActual_[k] = std::max(steerActual_[k] - kActualSteeringRate * dt, steerCommanded_[k]);
        } else if (d > kSteeringDeadBand) {
            steerActual_[k] = std::min(steerActual_[k] + kActualSteeringRate * dt, steerCommanded_[k]);
        } else {
            continue;
        }
        steerActOut_[k].SetVoltage(static_cast<float>(steerActual_[k]));
    }

    // 8: heading
    double heading = heading0 + (steerActual_[1] - steerActual_[0]) * speed_ * dt / kTurningDivisor_m;
    if (heading < 0) {
        heading += PI2;
    } else if (heading >= PI2) {
        heading -= PI2;
    }

    // 9: position, handed to the host as a landed state
    if (!gravityRef_) gravityRef_ = GetGravityRef();
    const double hostLng = lng, hostLat = lat;
    // At rest each coordinate below gets a zero added, which leaves any but a zero coordinate as it is.
    const bool standing = speed_ == 0.0 && std::isfinite(dt) && lng != 0.0 && lat != 0.0;
    if (!standing) {
        const double R = gravityRef_ ? oapiGetSize(gravityRef_) : 0.0;
        const double O = heading0 - 0.5 * (steerActual_[0] + steerActual_[1]) * kSteeringLimit_rad;
        const double X = std::sin(O), Y = std::cos(O) * std::cos(lat);
        const double n = std::sqrt(X * X + Y * Y);
        // At a pole (n = 0) or without a reference body the direction of travel is undefined: stand still.
        if (n > 0 && R > 0) {
            lng += (X / n) * speed_ * dt / R;
            lat += (Y / n) * speed_ * dt / R;
        }
    }
    // The host holds this very place when it reported it and one state has been handed over since the
    // load (which makes the host write the place it holds, not the scenario's text, to a save).
    const bool held = hostLanded && stateHandedOver_ && SameBits(lng, hostLng) && SameBits(lat, hostLat) &&
                      SameBits(heading, heading0);
    vs_.status = 1;
    vs_.surf_lng = lng;
    vs_.surf_lat = lat;
    vs_.surf_hdg = heading;
    if (!held) {
        DefSetStateEx(&vs_);
        stateHandedOver_ = true;
    }
    groundLat_ = lat;
    groundLng_ = lng;
    groundHeading_ = heading;
    groundPosKnown_ = true;

    // 10
    CheckPadRamps();

    // 11: jacking
    const double target = kJackHeights_m[std::clamp(targetJackIndex_, 0, kJackHeightCount - 1)];
    if (std::fabs(jackHeight_ - target) > kJackDeadBand_m) {
        const double step = kJackRate_ms * dt;
        jackHeight_ = target > jackHeight_ ? std::min(jackHeight_ + step, target)
                                           : std::max(jackHeight_ - step, target);
        UpdateTouchdownPoints();
    }

    // 12
    jelOut_.SetVoltage(
        static_cast<float>(((rampHeightA_ - rampHeightB_) * 0.5 + jackHeight_) / kNormalisingHeight_m));

    // 13: treads, only at normal time (they would only flicker faster)
    if (oapiGetTimeAcceleration() == 1.0) {
        // The wheel centres follow the jacking height, so a new height moves the treads' points too.
        const bool wheelsMoved = treadJackHeight_.Change(jackHeight_);
        if (wheelsMoved) UpdateTreadWheelCentres();
        treadPos_ += speed_ * dt * kTreadFactor_per_m;
        if (treadPos_ >= 1.0) {
            treadPos_ = 0;
        } else if (treadPos_ < 0) {
            treadPos_ = 1;
        }
        if (animationsDefined_) {
            if (wheelsMoved) treadState_.known = false;
            SetAnimationOnChange(animTread_, treadPos_, treadState_);
        }
    }
}

Crawler::PadPlace Crawler::PlaceOf(OBJHANDLE pad) const {
    PadPlace place{oapiIsVessel(pad), 0, 0};  // a pad deleted since the first step is passed over
    if (place.live) oapiGetEquPos(pad, &place.lng, &place.lat, nullptr);
    return place;
}

void Crawler::CheckPadRamps() {
    // The ramp values come from the crawler's place and heading and the places of the pads up to the
    // first one it stands on the ramp of; with all of these as at the last check they are as they are.
    bool same = rampInputsKnown_ && SameBits(vs_.surf_lng, rampLng_) && SameBits(vs_.surf_lat, rampLat_) &&
                SameBits(groundHeading_, rampHeading_) && gravityRef_ == rampGravityRef_;
    for (std::size_t i = 0; same && i < rampPads_.size(); ++i) {
        const PadPlace now = PlaceOf(pads_[i]), then = rampPads_[i];
        same = now.live == then.live && SameBits(now.lng, then.lng) && SameBits(now.lat, then.lat);
    }
    if (same) return;

    rampPads_.clear();
    for (OBJHANDLE pad : pads_) {
        const PadPlace place = PlaceOf(pad);
        rampPads_.push_back(place);
        if (!place.live) continue;
        if (CheckPadRamp(CalcGroundOffset(place.lng, place.lat, vs_))) break;
    }
    rampInputsKnown_ = true;
    rampLng_ = vs_.surf_lng;
    rampLat_ = vs_.surf_lat;
    rampHeading_ = groundHeading_;
    rampGravityRef_ = gravityRef_;
}

bool Crawler::Applied::Change(double v) {
    if (known && SameBits(value, v)) return false;
    known = true;
    value = v;
    return true;
}

void Crawler::SetAnimationOnChange(UINT anim, double state, Applied& last) {
    if (last.Change(state)) SetAnimation(anim, state);
}

VECTOR3 Crawler::CalcGroundOffset(OBJHANDLE vessel, const VESSELSTATUS2& status) const {
    double lng = 0, lat = 0;
    oapiGetEquPos(vessel, &lng, &lat, nullptr);
    return CalcGroundOffset(lng, lat, status);
}

VECTOR3 Crawler::CalcGroundOffset(double lng, double lat, const VESSELSTATUS2& status) const {
    const double R = gravityRef_ ? oapiGetSize(gravityRef_) : 0.0;
    return _V(R * lng - R * status.surf_lng, 0, R * lat - R * status.surf_lat);
}

bool Crawler::CheckPadRamp(const VECTOR3& offset) {
    const double D = length(offset);
    const double c = std::fabs(std::cos(groundHeading_));
    const double front = D - kHalfLength_m * c;
    bool onRamp = false;
    if (front < kRampStart_m && std::fabs(offset.x) < kRampLateralBand_m) {
        rampHeightA_ = RampHeight(D - kHalfLength_m * c);
        rampHeightB_ = RampHeight(D - kTruckPointFar_m * c);
        truckAngleA_ = RampAngle(D - kHalfLength_m * c, D - kTruckPointNear_m * c);
        truckAngleB_ = RampAngle(D - kTruckPointFar_m * c, D + kHalfLength_m * c);
        onRamp = true;
    } else {
        rampHeightA_ = rampHeightB_ = kDefaultRampHeight_m;
        truckAngleA_ = truckAngleB_ = 0;
    }
    UpdateTouchdownPoints();
    return onRamp;
}

void Crawler::UpdateTouchdownPoints() {
    const TouchdownInputs in{jackHeight_,  rampHeightA_,   rampHeightB_,      truckAngleA_,
                             truckAngleB_, groundHeading_, animationsDefined_};
    const auto same = SameBits;
    if (touchdownInputsKnown_ && same(in.jackHeight, touchdownInputs_.jackHeight) &&
        same(in.rampHeightA, touchdownInputs_.rampHeightA) &&
        same(in.rampHeightB, touchdownInputs_.rampHeightB) &&
        same(in.truckAngleA, touchdownInputs_.truckAngleA) &&
        same(in.truckAngleB, touchdownInputs_.truckAngleB) && same(in.heading, touchdownInputs_.heading) &&
        in.animationsDefined == touchdownInputs_.animationsDefined)
        return;
    touchdownInputsKnown_ = true;
    touchdownInputs_ = in;

    const double Y = jackHeight_ + rampHeightA_;
    if (touchdownHeight_.Change(Y)) SetTouchdownPoints(_V(0, Y, 20), _V(-10, Y, -20), _V(10, Y, -20));

    const bool facing = std::cos(groundHeading_) >= 0;
    const double unit = 20.0 * RAD;
    const double a = (facing ? 1 : -1) * truckAngleA_ / unit;
    const double b = (facing ? 1 : -1) * truckAngleB_ / unit;
    const double jackLow = std::min(jackHeight_, kNormalisingHeight_m) / kNormalisingHeight_m;
    const double jackHigh =
        std::min(jackHeight_ + rampHeightA_ - rampHeightB_, kNormalisingHeight_m) / kNormalisingHeight_m;
    if (!animationsDefined_) return;
    // Trucks 0, 1 stand at the +z end; facing south the -z end leads up the ramp.
    const int lead[2] = {facing ? 0 : 2, facing ? 1 : 3};
    const int trail[2] = {facing ? 2 : 0, facing ? 3 : 1};
    for (int k : lead) {
        SetAnimationOnChange(animTruckAngle_[k], 0.5 + a, truckAngleState_[k]);
        SetAnimationOnChange(animJack_[k], jackLow, jackState_[k]);
    }
    for (int k : trail) {
        SetAnimationOnChange(animTruckAngle_[k], 0.5 + b, truckAngleState_[k]);
        SetAnimationOnChange(animJack_[k], jackHigh, jackState_[k]);
    }
}
