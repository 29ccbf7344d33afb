// A mechanism with a normalised stroke from 0 (closed) to 1 (open), driven by two AC motors, with end
// switches at both ends, braking near the ends and a vessel animation that follows the position.
// With the class flag "EnableMCADebug" it writes its state into the host's debug line. It always
// starts closed: there is no scenario state.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstddef>
#include <string>

#include "systems/ACPower.h"

class MechActuator : public AtlantisSubsystem {
  public:
    static constexpr double CLOSED_SWITCH = 0.01, OPEN_SWITCH = 0.99;
    static constexpr double LOWER_BRAKE = 0.005, UPPER_BRAKE = 0.995;
    static constexpr double DEFAULT_MAX_SPEED = 0.05;  //!< [1/s]
    static constexpr unsigned int NO_ANIMATION = 0xFFFF;

    //! A stroke time [s] of 0 keeps the default speed.
    MechActuator(AtlantisSubsystemDirector* director, const std::string& name, double strokeTime_s);
    ~MechActuator() override;

    //! Only a positive stroke time changes the maximum speed (to 1 / T).
    void SetStrokeTime(double strokeTime_s);
    void SetAnimationIndex(unsigned int index) { animation_ = index; }

    double GetPosition() const { return position_; }
    double GetSpeed() const { return speed_; }
    double GetMaxSpeed() const { return maxSpeed_; }
    eps::ACMotor& GetMotor(std::size_t i) { return motors_[i % motors_.size()]; }

    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

    discsignals::DiscOutPort closedSwitch, openSwitch;

  protected:
    //! For tests and subclasses that start a mechanism moving.
    void SetMotion(double position, double speed) {
        position_ = position;
        speed_ = speed;
    }

  private:
    static constexpr std::size_t MOTORS = 2;
    using Supplies = std::array<eps::ACMotor::Supply, MOTORS>;
    double SummedTorque(const Supplies& supplies, double speedOffset) const;

    double position_ = 0.0, speed_ = 0.0;
    double maxSpeed_ = DEFAULT_MAX_SPEED;
    double speedRatio_ = 1.0, inertiaFactor_ = 1.0;
    unsigned int animation_ = NO_ANIMATION;
    std::array<eps::ACMotor, MOTORS> motors_;
};
