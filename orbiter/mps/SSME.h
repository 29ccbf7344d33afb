// The main engines of the orbiter.
//
// An engine is a vessel subsystem that owns its valves, igniter flags, the sensor arrays its
// controller samples, and its Block II controller. It owns no host thruster: it sets the parameters
// and level of its main-engine thruster through the vessel's engine services. Thrust follows the
// valve positions, which the controller commands from the command words it receives.
//
// Engine step (post-step): valves move, the current engine state runs, then the controller steps;
// valve targets the controller sets are followed from the next step.
//
// Scenario block lines (whole lines): "SSME_model" <state>, "SSME_Igniters" <6 flags>,
// "SSME_Valves" <CCV MFV MOV FPOV OPOV> <3 solenoid states>, "SSME_PhaseTime" <s into the start or
// shutdown, only in those states>, the concrete engine's line, then the controller's lines.
#pragma once

#include <orvex/cockpit.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mps/Valve.h"

namespace mps {

class SSMEController;

//! Valve order used everywhere in the engine and its controller.
enum ValveIndex : int { CCV = 0, MFV, MOV, FPOV, OPOV, VALVE_COUNT };

class SSME : public AtlantisSubsystem {
  public:
    //! Engine states ("SSME_model").
    enum State : short { PRESTART = 1, START = 2, MAINSTAGE = 3, SHUTDOWN = 4, POSTSHUTDOWN = 5 };

    static constexpr int SOLENOID_COUNT = 3;
    static constexpr int IGNITER_COUNT = 6;  //!< channel A at 0, 2, 4; channel B at 1, 3, 5
    static constexpr int SENSOR_ARRAYS = 4;
    static constexpr double RPL_COUNTS = 2746.788990825688;  //!< power-level counts at 100 %

    //! Power-level counts of a level [%].
    static double Counts(double level_pct) { return RPL_COUNTS * level_pct / 100.0; }
    //! [%] level of the start curve at tau [s] into the start.
    static double StartLevel(double tau_s);
    //! [%] level of the shutdown curve at tau [s] into the shutdown.
    static double ShutdownLevel(double tau_s);
    //! [s] time into the shutdown at which the shutdown curve gives level [%].
    static double TimeIntoShutdown(double level_pct);
    //! [%] mainstage level from the oxidizer preburner valve position (0..1).
    static double MainstageLevel(double opov);

    //! engine: 1 centre, 2 left, 3 right.
    SSME(AtlantisSubsystemDirector* director, const std::string& name, unsigned short engine,
         const std::string& controllerVersion);
    ~SSME() override;

    void Realize() override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ParsesWholeLines() const override { return true; }

    virtual void OnPreStart(double t, double dt) = 0;
    virtual void OnStart(double t, double dt) = 0;
    virtual void OnMainstage(double t, double dt) = 0;
    virtual void OnShutdown(double t, double dt) = 0;
    virtual void OnPostShutdown(double t, double dt) = 0;
    virtual void SaveModelState(FILEHANDLE scn) const = 0;
    virtual bool ParseModelLine(const char* line) = 0;

    unsigned short GetEngineNumber() const { return engine_; }
    short GetState() const { return state_; }
    RateLimitedValve& GetValve(int valve) { return valves_[static_cast<std::size_t>(valve)]; }
    const RateLimitedValve& GetValve(int valve) const { return valves_[static_cast<std::size_t>(valve)]; }
    const SolenoidValve& GetSolenoidValve(int valve) const {
        return solenoids_[static_cast<std::size_t>(valve)];
    }
    bool GetIgniter(int igniter) const { return igniters_[static_cast<std::size_t>(igniter)]; }
    void SetIgniter(int igniter, bool on) { igniters_[static_cast<std::size_t>(igniter)] = on; }
    //! Sensor array 0..3 as the engine last wrote it, in power-level counts.
    const std::vector<double>& GetSensorArray(int array) const {
        return sensors_[static_cast<std::size_t>(array)];
    }
    //! Changes whenever the engine rewrites a sensor array: a reader that sees the stamp it saw last
    //! time sees the arrays it saw then.
    unsigned GetSensorStamp() const { return sensorStamp_; }
    //! Changes whenever one of the valves moves (see RateLimitedValve::GetMoves).
    unsigned GetValveMoves() const {
        unsigned moves = 0;
        for (const RateLimitedValve& valve : valves_) moves += valve.GetMoves();
        return moves;
    }
    //! Changes whenever one of the valves' targets changes (see RateLimitedValve::GetTargetChanges).
    unsigned GetValveTargetChanges() const {
        unsigned changes = 0;
        for (const RateLimitedValve& valve : valves_) changes += valve.GetTargetChanges();
        return changes;
    }
    SSMEController* GetController() const { return controller_.get(); }
    //! The oxidizer dump thruster, once post-shutdown created it.
    THRUSTER_HANDLE GetDumpThruster() const { return dumpThruster_; }
    PROPELLANT_HANDLE GetDumpPropellant() const { return dumpPropellant_; }
    PSTREAM_HANDLE GetDumpStream() const { return dumpStream_; }

  protected:
    //! Sets the engine's thruster level [%] through the vessel.
    void SetLevel(double level_pct);
    //! [%] the level the vessel reports for this engine's thruster (-1 without one).
    double ReportedLevel() const;
    //! The oxidizer dump: a 700-kg resource, a 4000-N thruster along the engine's thrust line, and
    //! its exhaust stream.
    void CreateDump();
    //! t0 from a restored phase time, on the first step after a load.
    void ResolvePhaseStart(double t, double dt);

    unsigned short engine_;
    std::array<RateLimitedValve, VALVE_COUNT> valves_;
    std::array<SolenoidValve, SOLENOID_COUNT> solenoids_;
    std::unique_ptr<SSMEController> controller_;
    short state_ = PRESTART;
    std::array<bool, IGNITER_COUNT> igniters_{};

    double ispVacuum_ = 0.0;    //!< [m/s]
    double ispSeaLevel_ = 0.0;  //!< [m/s]
    double maxThrust_ = 0.0;    //!< [N] vacuum

    PROPELLANT_HANDLE dumpPropellant_ = nullptr;
    THRUSTER_HANDLE dumpThruster_ = nullptr;
    PSTREAM_HANDLE dumpStream_ = nullptr;

    VECTOR3 position_{};   //!< [m] vessel frame, before the orbiter offset
    VECTOR3 direction_{};  //!< thrust direction, vessel frame

    std::array<std::vector<double>, SENSOR_ARRAYS> sensors_;
    unsigned sensorStamp_ = 0;  //!< bumped by every write to sensors_

    double t0_ = 0.0;  //!< [s] simulation time at which the present phase began
    //! [s] time into the start or shutdown read from a scenario; turned into t0 by the next step.
    std::optional<double> restoredPhaseTime_;
    double lastStepTime_ = 0.0;  //!< [s] time of the last engine step (for the saved phase time)
};

class SSME_BLOCK_II : public SSME {
  public:
    //! secondNumber is not used by the engine.
    SSME_BLOCK_II(AtlantisSubsystemDirector* director, const std::string& name, unsigned short engine,
                  int secondNumber, const std::string& controllerVersion);
    ~SSME_BLOCK_II() override;

    void OnPreStart(double t, double dt) override;
    void OnStart(double t, double dt) override;
    void OnMainstage(double t, double dt) override;
    void OnShutdown(double t, double dt) override;
    void OnPostShutdown(double t, double dt) override;
    void SaveModelState(FILEHANDLE scn) const override;
    bool ParseModelLine(const char* line) override;

  private:
    //! Array 1 chamber-pressure elements: the reported level on channel A's, the commanded on B's.
    void WriteChamberPressure(double reported_pct, double commanded_pct);

    double lastMFV_ = 0.0;  //!< MFV position last seen rising or steady during the start
    double lastMOV_ = 0.0;
    //! The arrays hold the pre-start values, which pre-start then leaves as they are.
    bool prestartSensors_ = false;
};

}  // namespace mps
