/*
 * Computes a control output from the error, its rate of change and its accumulated integral. Step
 * carries the previous error and the integral from call to call, so one controller serves one
 * signal, stepped in time order.
 */
#include "math/PIDController.h"

#include <algorithm>

PIDController::PIDController(double kp, double kd, double ki) : kp_(kp), kd_(kd), ki_(ki) {}

PIDController::PIDController(double kp, double kd, double ki, double outputMin, double outputMax)
    : kp_(kp), kd_(kd), ki_(ki), limitOutput_(true), outputMax_(outputMax), outputMin_(outputMin) {}

PIDController::PIDController(double kp, double kd, double ki, double outputMin, double outputMax,
                             double integralMin, double integralMax)
    : kp_(kp),
      kd_(kd),
      ki_(ki),
      limitIntegral_(true),
      integralMax_(integralMax),
      integralMin_(integralMin),
      limitOutput_(true),
      outputMax_(outputMax),
      outputMin_(outputMin) {}

void PIDController::Reset() {
    previousError_ = 0.0;
    integral_ = 0.0;
    firstStep_ = true;
}

// The integral is stored without its gain, so a new ki rescales the whole accumulated history at
// the next step.
void PIDController::SetGains(double kp, double kd, double ki) {
    kp_ = kp;
    kd_ = kd;
    ki_ = ki;
}

double PIDController::Step(double error, double dt) {
    double derivative = 0.0;
    if (firstStep_) {
        firstStep_ = false;
    } else {
        // Trapezoid rule: errors 2 then 4 over 0.5 s add 1.5.
        integral_ += dt * (error + previousError_) / 2.0;
        // A step of no length has no rate of change; dividing by it would poison the output.
        if (dt > 0.0) derivative = (error - previousError_) / dt;
    }
    previousError_ = error;

    double integral = integral_;
    // std::clamp needs the minimum not above the maximum, here and for the output.
    if (limitIntegral_) integral = std::clamp(integral, integralMin_, integralMax_);

    double output = kp_ * error + kd_ * derivative + ki_ * integral;
    if (limitOutput_) output = std::clamp(output, outputMin_, outputMax_);
    return output;
}
