// The crawler's drive: a power level between -1 and 1 that a speed controller moves toward the
// driver's target speed, the engine's start-up, running and shut-down sounds, and the drive
// acceleration the crawler integrates into its speed.
//
// Ports: in CRAWLER_ENGINE 1 (neutral), 2 (forward), 3 (reverse); in CRAWLER_SPEED 0 (speed),
// 1 (target speed), both written by the crawler in its previous step; out CRAWLER_ENGINE 0 (power).
// Scenario keys in its "@SUBSYSTEM Engine" block: ENGINE_POWER, ENGINE_STATE.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/Subsystem.h>

#include <array>

#include "CrawlerWiring.h"

class Crawler;

class CrawlerEngine : public Subsystem<Crawler> {
  public:
    enum State { OFF = 0, STOPPING = 1, STARTING = 2, RUNNING = 3 };

    //! The lines it reads and writes, connected by Realize.
    std::array<discsignals::PortSpec, 6> Ports() {
        using namespace crawler;
        return {{{kSpeedSpec, kSpeed, speedIn_},
                 {kSpeedSpec, kTargetSpeed, targetSpeedIn_},
                 {kEngineSpec, kEnginePower, powerOut_},
                 {kEngineSpec, kNeutral, neutralIn_},
                 {kEngineSpec, kDriveForward, forwardIn_},
                 {kEngineSpec, kDriveReverse, reverseIn_}}};
    }

    explicit CrawlerEngine(SubsystemDirector<Crawler>* director);
    ~CrawlerEngine() override = default;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseKeyValue(const char* key, const char* value) override;

    //! [m/s^2] drive acceleration of the current step.
    double GetAcceleration() const { return acceleration_; }
    double GetPower() const { return power_; }
    int GetState() const { return state_; }

    static constexpr double kFullPowerAccel_ms2 = 0.01;
    static constexpr double kPowerRate = 0.05;  //!< per second
    static constexpr double kGain = 10.0;       //!< per m/s of error
    static constexpr double kPowerFloor = 0.3, kPowerCeiling = 1.0;
    static constexpr double kOpposingFactor = 2.0 / 7.0;
    static constexpr double kCruisePower = 0.25;
    static constexpr double kErrorDeadBand_ms = 0.005;
    static constexpr double kFineBand_ms = 0.01;
    static constexpr double kTargetThreshold_ms = 0.01;
    static constexpr double kTimeAccelThreshold = 20.0;
    static constexpr double kMphPerMs = 2.23693629;

  private:
    void UpdateState(bool demand);
    void ControlSpeed(double dt);

    discsignals::DiscInPort neutralIn_, forwardIn_, reverseIn_;
    discsignals::DiscInPort speedIn_, targetSpeedIn_;
    discsignals::DiscOutPort powerOut_;

    int state_ = OFF;
    double power_ = 0;
    double acceleration_ = 0;
};
