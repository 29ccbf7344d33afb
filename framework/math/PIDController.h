// PID controller used by the flight software's control laws.
#pragma once

class PIDController {
  public:
    //! Gains in the order proportional, derivative, integral; no limits.
    PIDController(double kp, double kd, double ki);
    //! With output limits.
    PIDController(double kp, double kd, double ki, double outputMin, double outputMax);
    //! With output and integral limits.
    PIDController(double kp, double kd, double ki, double outputMin, double outputMax, double integralMin,
                  double integralMax);

    //! Forgets the error history: the next step is a first step again.
    void Reset();
    void SetGains(double kp, double kd, double ki);
    //! Output for error e over the step dt [s]. The integral limit clamps only the value used in this
    //! step; the stored integral keeps its unclamped value.
    double Step(double error, double dt);

  private:
    double previousError_ = 0.0;
    double integral_ = 0.0;
    double kp_, kd_, ki_;
    bool limitIntegral_ = false;
    double integralMax_ = 0.0, integralMin_ = 0.0;
    bool limitOutput_ = false;
    double outputMax_ = 0.0, outputMin_ = 0.0;
    bool firstStep_ = true;
};
