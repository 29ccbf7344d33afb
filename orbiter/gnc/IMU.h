// An inertial measurement unit: measures the vessel's attitude, body rates and accelerations from the
// host's state of the vessel it belongs to (zeros outside a vessel).
//
// Outputs (each query fills its own vector, freshly on every call):
//   GetAttitude:          [rad] the vessel's global Euler angles, as the host's status record keeps them
//   GetBodyRates:         [rad/s] angular velocity, vessel axes
//   GetSensedAcceleration: [m/s^2] specific force (all forces but gravity, over the mass), vessel axes;
//                         about 0 in free flight, 1 g upward at rest on the ground
//   GetGravity:           [m/s^2] gravitational acceleration, vessel axes
// Bus side: one terminal "<name>-FC" with the bus id given, on no bus; two discrete inputs and one
// output, not connected. No scenario state.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <string>

#include "dps/ShuttleBus.h"

namespace gnc {

class IMU : public AtlantisSubsystem {
  public:
    IMU(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t busID);
    ~IMU() override;

    virtual bool ReservedQueryA() const { return false; }
    virtual bool ReservedQueryB() const { return false; }
    virtual const VECTOR3& GetAttitude();
    virtual const VECTOR3& GetBodyRates();
    virtual const VECTOR3& GetSensedAcceleration();
    virtual const VECTOR3& GetGravity();
    virtual void Reserved(int, int) {}

    dps::BusTerminal& GetTerminal() { return terminal_; }

  private:
    dps::BusTerminal terminal_;
    std::array<discsignals::DiscInPort, 2> inputs_;
    discsignals::DiscOutPort output_;
    VECTOR3 attitude_{}, rates_{}, sensed_{}, gravity_{};
};

}  // namespace gnc
