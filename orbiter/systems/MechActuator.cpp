#include "systems/MechActuator.h"

#include <orvex/oapi.h>

#include <algorithm>
#include <cstdio>

#include "Atlantis.h"

MechActuator::MechActuator(AtlantisSubsystemDirector* director, const std::string& name, double strokeTime_s)
    : AtlantisSubsystem(director, name) {
    if (strokeTime_s != 0.0) SetStrokeTime(strokeTime_s);
}

MechActuator::~MechActuator() = default;

void MechActuator::SetStrokeTime(double strokeTime_s) {
    if (strokeTime_s > 0.0) maxSpeed_ = 1.0 / strokeTime_s;
}

double MechActuator::SummedTorque(const Supplies& supplies, double speedOffset) const {
    double torque = 0.0;
    for (std::size_t i = 0; i < MOTORS; ++i)
        torque += supplies[i].Torque(motors_[i].GetSpeed() + speedOffset);
    return torque;
}

void MechActuator::OnPropagate(double, double simDT, double) {
    double& x = position_;
    double& v = speed_;
    // The deceleration that stops the mechanism exactly at its end. At the end itself there is no
    // distance left to brake over; the clamp below holds it there.
    double a = 0.0;
    if (v < 0.0 && x <= LOWER_BRAKE && x > 0.0) a = v * v / (2.0 * x);
    if (v > 0.0 && x >= UPPER_BRAKE && x < 1.0) a = -v * v / (2.0 * (1.0 - x));
    const double u = v;
    v = std::clamp(v + a * simDT, -maxSpeed_, maxSpeed_);
    x += simDT * (u + 0.5 * a * simDT);
    if (x >= 1.0) {
        x = 1.0;
        v = 0.0;
    }
    if (x <= 0.0) {
        x = 0.0;
        v = 0.0;
    }

    // Motor stage: fourth-order Runge-Kutta on the motor speed; unpowered motors add nothing.
    double inertia = speedRatio_ * inertiaFactor_;
    for (const eps::ACMotor& m : motors_) inertia += m.GetInertia();
    // The supplies stand still within the step: read once for the four stages.
    Supplies supplies;
    for (std::size_t i = 0; i < MOTORS; ++i) supplies[i] = motors_[i].ReadSupply();
    const double s1 = SummedTorque(supplies, 0.0);
    const double s2 = SummedTorque(supplies, 0.5 * simDT * s1 / inertia);
    const double s3 = SummedTorque(supplies, 0.5 * simDT * s2 / inertia);
    const double s4 = SummedTorque(supplies, simDT * s3 / inertia);
    const double motorDelta = simDT / 6.0 * (s1 + 2.0 * s2 + 2.0 * s3 + s4) / inertia;
    v += motorDelta / speedRatio_;
    for (eps::ACMotor& m : motors_) m.SetSpeed(speedRatio_ * v);

    const bool closed = x <= CLOSED_SWITCH, open = x >= OPEN_SWITCH;
    if (closed)
        closedSwitch.SetLine();
    else
        closedSwitch.ResetLine();
    if (open)
        openSwitch.SetLine();
    else
        openSwitch.ResetLine();

    if (GetVessel()->IsMCADebugEnabled())
        std::snprintf(
            oapiDebugString(), 256, "(MCA{%s}::OnPropagate) POS: %5.2f%% SPEED: %5.2f%%/s (%c [%c %c])",
            GetIdentifier().c_str(), 100.0 * x, 100.0 * v, ' ', closed ? 'X' : ' ', open ? 'X' : ' ');
}

void MechActuator::OnPostStep(double, double, double) {
    if (animation_ != NO_ANIMATION) GetVessel()->SetAnimationState(animation_, position_);
}
