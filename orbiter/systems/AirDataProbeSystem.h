// The left and right air data probes, which swing out of the forward fuselage for the last part of
// entry.
//
// Commands in on bundles "LADP" and "RADP" (3 lines each): 0 stow enabled, 1 deploy with heat,
// 2 deploy. Either deploy line commands deploy; stow enable alone commands stow; no line keeps the
// command. A probe moving to one end finishes its stroke (15 s) before it reacts to a new command.
//
// State is double-buffered (pre-step writes next, propagate commits, post-step drives the vessel's
// probe animations from the current values). Scenario lines "LEFT_AIRDATAPROBE" and
// "RIGHT_AIRDATAPROBE": command, state, position.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>

class AirDataProbeSystem : public AtlantisSubsystem {
  public:
    enum Probe : int { LEFT = 0, RIGHT = 1, PROBES = 2 };
    enum Command : int { CMD_DEPLOY = 0, CMD_STOW = 1 };
    enum State : int { DEPLOYED = 0, DEPLOYING = 1, STOWING = 2, STOWED = 3 };
    enum Line : unsigned short { LINE_STOW_ENABLE = 0, LINE_DEPLOY_HEAT = 1, LINE_DEPLOY = 2, LINES = 3 };
    //! [1/s] one full stroke in 15 s.
    static constexpr double RATE = 0.06666666666666667;

    explicit AirDataProbeSystem(AtlantisSubsystemDirector* director);
    ~AirDataProbeSystem() override;

    int GetCommand(Probe p) const { return current_[p].command; }
    int GetState(Probe p) const { return current_[p].state; }
    //! 0 stowed .. 1 deployed.
    double GetPosition(Probe p) const { return current_[p].position; }

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseLine(const char* line) override;
    bool ParsesWholeLines() const override { return true; }

  private:
    struct ProbeState {
        int command = CMD_STOW;
        int state = STOWED;
        double position = 0.0;
    };
    struct Inputs {
        std::array<discsignals::DiscInPort, LINES> lines;
    };

    void StepProbe(Probe p, double k);
    //! Reads "command state position" of a scenario line into both copies; values that are missing
    //! or out of range leave the probe's values as they were.
    void ReadProbe(Probe p, const char* text);

    std::array<ProbeState, PROBES> current_{}, next_{};
    std::array<Inputs, PROBES> inputs_;
};
