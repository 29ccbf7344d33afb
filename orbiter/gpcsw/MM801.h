// Major mode 801, the flight control system checkout on orbit: the "FCS/DED DIS C/O" page and the
// surface drive test. ITEM 10 (with hydraulic pressure) starts driving the elevons, the rudder and the
// speed brake back and forth between two fixed positions at fixed rates; ITEM 11 sends every surface to
// its rest position, and the test ends once the vessel's surfaces are at rest. Without hydraulic
// pressure the drive pauses.
//
// Elevons and rudder in degrees, speed brake in percent of full travel. The elevon command goes out on
// line 0 of "AEROSURFACE_CMD" (position / 33, line 1 held at 0), the rudder as the host rudder level
// (position / 27.1), the speed brake through the vessel's speed-brake command.
//
// Active in major mode 801 only. No scenario keys; leaving the mode keeps the test's state.
#pragma once

#include <discsignals/DiscPorts.h>

#include <array>

#include "OrbiterWiring.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class MM801 : public SimpleGPCSoftware {
  public:
    //! The lines it reads and writes, connected by Realize.
    std::array<discsignals::PortSpec, 3> Ports() {
        using namespace wiring;
        return {{{kAerosurfaceCmd, kElevonCmd, elevonCmd_},
                 {kAerosurfaceCmd, kElevonCmd, elevonCmdIn_},
                 {kAerosurfaceCmd, kAileronCmd, aileronCmd_}}};
    }

    static constexpr int ITEM_START = 10;
    static constexpr int ITEM_STOP = 11;
    static constexpr int PHASE_REST = 2;

    //! Two drive targets, alternating, then the rest position; rate per second.
    struct Drive {
        std::array<double, 3> targets;
        double rate;
    };
    static constexpr Drive ELEVON = {{18.0, -33.0, -7.5}, 5.8};
    static constexpr Drive RUDDER = {{5.0, -5.0, 0.0}, 5.0};
    // 10 deg, 2 deg and 2.7 deg/s of a 98.6 deg full travel.
    static constexpr Drive SPEEDBRAKE = {{10.141987829614605, 2.028397565922921, 10.141987829614605},
                                         2.7383367139959436};
    static constexpr double ELEVON_RANGE_deg = 33.0;
    static constexpr double RUDDER_RANGE_deg = 27.1;
    static constexpr double ELEVON_REST_TOLERANCE = 0.01;
    static constexpr double RUDDER_REST_TOLERANCE = 0.01;
    static constexpr double SPEEDBRAKE_REST_TOLERANCE = 0.001;

    explicit MM801(SimpleGPCSystem* system);
    ~MM801() override;

    void Realize() override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool ItemInput(std::uint16_t spec, int item, const char* value) override;
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override;

    //! One step of a surface towards the target of its phase. A step that reaches or passes the target
    //! ends on it and, in phase 0 or 1, turns to the other target.
    static double DriveStep(double position, double dt, int& phase, const Drive& drive);

    bool IsRunning() const { return running_; }
    bool IsStopRequested() const { return stopRequested_; }
    double GetElevonPosition() const { return elevon_.position; }
    double GetRudderPosition() const { return rudder_.position; }
    double GetSpeedbrakePosition() const { return speedbrake_.position; }
    int GetElevonPhase() const { return elevon_.phase; }

  protected:
    // The vessel's surfaces and hydraulics, as the test drives and reads them.
    virtual bool HasHydraulicPressure() const;
    //! [deg] the vessel's elevon positions.
    virtual double GetLeftElevon() const;
    virtual double GetRightElevon() const;
    //! Host rudder level, -1..1.
    virtual double GetRudderLevel() const;
    virtual void SetRudderLevel(double level);
    //! Speed brake, 0..1 of full travel.
    virtual double GetVesselSpeedbrake() const;
    virtual void SetVesselSpeedbrake(double position);

  private:
    struct Surface {
        double position = 0.0;
        int phase = PHASE_REST;
    };
    bool AtRest() const;

    bool running_ = false;
    bool stopRequested_ = false;
    Surface elevon_, rudder_, speedbrake_;
    discsignals::DiscOutPort elevonCmd_;
    discsignals::DiscInPort elevonCmdIn_;
    discsignals::DiscOutPort aileronCmd_;
};

}  // namespace dps
