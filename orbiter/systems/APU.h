// An auxiliary power unit: burns hydrazine from a propellant resource of its own and drives the
// hydraulic main pump of its number.
//
// Ports (Ports()), on bundle "R2_To_APU" + the unit number (16 lines): 0 in run command, 1 in controller
// power, 2 in fuel tank valve open, 3 in main pump pressure NORM (reset: LOW), 4 out hydraulic pressure /
// 1000 [V], 5 out ready to start; on "WSB%d" (the unit number): 0 in boiler ready.
//
// Fuel mass, hydraulic pressure, fuel pressure and speed are double-buffered: the pre-step reads the
// current values and writes the next ones, the propagate step commits them, the post-step drives the
// outputs and the fuel tank from the current values.
//
// Scenario keys (whole lines, any letter case): <name>_State, <name>_FuelPress, <name>_HydPress,
// <name>_Speed. The fuel mass lives in the propellant resource, which the host saves.
//
// Sounds (vessel waves, only with the sound kit): start-up and shut-down; the vessel loops the running
// wave while any unit runs.
#pragma once

#include <discsignals/DiscPorts.h>
#include <orvex/vessel.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <string>

#include "OrbiterWiring.h"

class APU : public AtlantisSubsystem {
  public:
    enum State : int { OFF = 0, STARTING = 1, RUNNING = 2, SHUTTING_DOWN = 3 };
    enum Line : unsigned short {
        LINE_RUN = 0,
        LINE_CONTROLLER_POWER = 1,
        LINE_FUEL_TANK_VALVE = 2,
        LINE_PUMP_PRESS_NORM = 3,
        LINE_HYD_PRESS = 4,
        LINE_READY_TO_START = 5,
    };
    static constexpr int UNITS = 3;

    //! The lines it reads and writes (units 1 to UNITS), connected by Realize.
    std::array<discsignals::PortSpec, 7> Ports() {
        const auto unit = static_cast<std::size_t>(unit_ >= 1 && unit_ <= UNITS ? unit_ - 1 : 0);
        const discsignals::BundleSpec r2 = wiring::kR2ToAPU[unit];
        return {{{r2, LINE_RUN, run_},
                 {r2, LINE_CONTROLLER_POWER, controllerPower_},
                 {r2, LINE_FUEL_TANK_VALVE, fuelTankValve_},
                 {r2, LINE_PUMP_PRESS_NORM, pumpPressNorm_},
                 {r2, LINE_HYD_PRESS, hydPressure_},
                 {r2, LINE_READY_TO_START, readyToStart_},
                 {wiring::kWSB[unit], 0, boilerReady_}}};
    }
    static constexpr int WAVE_START_UP = 3;
    static constexpr int WAVE_RUNNING = 4;
    static constexpr int WAVE_SHUT_DOWN = 5;
    static constexpr int SOUND_VOLUME = 255;
    //! [kg] the load of one unit's propellant resource.
    static constexpr double FUEL_TANK_kg = 147.41752025;
    //! [kg/s] fuel flow with the main pump at NORM and at LOW.
    static constexpr double FUEL_FLOW_NORM_kg_s = 0.024569586708333334;
    static constexpr double FUEL_FLOW_LOW_kg_s = 0.011339809250000001;
    //! [psi] full scale of the fuel and hydraulic pressures; [%] of the speed. The step holds each
    //! quantity within 0 and its full scale however long the step, and a scenario value outside is
    //! refused.
    static constexpr double MAX_PRESSURE_psi = 5000.0;
    static constexpr double MAX_SPEED_pct = 150.0;

    APU(AtlantisSubsystemDirector* director, const std::string& name, int unit);
    ~APU() override;

    //! Only the first handle counts; later calls are ignored.
    void SetFuelTank(PROPELLANT_HANDLE tank);
    PROPELLANT_HANDLE GetFuelTank() const { return fuelTank_; }
    bool IsRunning() const { return state_ == RUNNING; }
    //! Fuel left, controller power, fuel tank valve and boiler ready on, main pump at LOW.
    bool ReadyToStart() const;
    int GetState() const { return state_; }
    int GetUnit() const { return unit_; }

    virtual double GetHydraulicPressure() const;  //!< [psi]
    virtual double GetFuelMass() const;           //!< [kg]
    virtual double GetFuelPressure() const;       //!< [psi]
    virtual double GetSpeed() const;              //!< [%]

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ParsesWholeLines() const override { return true; }

  private:
    //! A quantity of the step: the value everyone reads and the one the step writes.
    struct Buffered {
        double current = 0.0, next = 0.0;
        void Set(double value) { current = next = value; }
        void Commit() { current = next; }
    };

    //! Off or coasting down: speed and pressures decay; a ready unit starts on the run command.
    void StepStopped(double dt);
    //! Starting or running: fuel burns, speed and pressures follow their schedules.
    void StepRunning(double dt);
    void PlayWave(int wave) const;
    bool IsWavePlaying(int wave) const;
    std::string Key(const char* suffix) const { return GetIdentifier() + suffix; }

    int unit_;
    PROPELLANT_HANDLE fuelTank_ = nullptr;
    Buffered fuelMass_kg_, hydPress_psi_, fuelPress_psi_, speed_pct_;
    int state_ = OFF;

    discsignals::DiscInPort run_, controllerPower_, fuelTankValve_, pumpPressNorm_, boilerReady_;
    discsignals::DiscOutPort hydPressure_, readyToStart_;
};
