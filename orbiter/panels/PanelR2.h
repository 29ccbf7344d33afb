// Panel R2 on the right side of the forward flight deck: water spray boilers, auxiliary power units
// with their hydraulic main pumps, ET umbilical doors and latches with their talkbacks, and the
// main-engine switches (controller AC power, helium isolation and interconnect, propellant dump,
// pneumatic helium).
//
// Bundles it drives or reads, created or found at Realize in this order: per unit n "R2_To_APU<n>"
// (16; run, controller power, fuel tank valve, pump pressure on lines 0-3, reads hydraulic pressure
// on line 4 and ready to start on line 5) and "WSB<n>" (16; power B, A, nitrogen on lines 1-3);
// "ETUmbDoors" (16), "ETUmbDoor microswitches" (16); "SSMEC_R2_SWITCHES", "SSMEL_R2_SWITCHES",
// "SSMER_R2_SWITCHES" (8; controller AC power A, B on lines 0, 1); "PNEU_R2_SWITCHES",
// "MPSDUMP_R2_SWITCHES" (4). Saved state: every switch and lever in the panel's "@PANEL" block.
#pragma once

#include <discsignals/DiscPorts.h>
#include <vc/AtlantisVC.h>

#include <array>
#include <vector>

namespace vc {

class PanelR2 : public AtlantisPanel {
  public:
    static constexpr int AREA_SWITCHES = 400;
    static constexpr int APU_UNITS = 3;
    //! [V] a unit's hydraulic-pressure line must exceed this (2800 psi) to count as pressure.
    static constexpr float HYD_PRESSURE_THRESHOLD_V = 2.8f;

    explicit PanelR2(Atlantis* vessel);
    ~PanelR2() override;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    //! True when any unit's hydraulic-pressure line carries more than 2.8 V, tested for units 1..3.
    virtual bool HasHydraulicPressure() const;

  private:
    //! A switch or lever of the panel with the base that connects its outputs.
    struct Control {
        BasicSwitch* control = nullptr;
        StandardSwitch* toggle = nullptr;  //!< set for toggle switches
        LockableLever* lever = nullptr;    //!< set for lockable levers
        bool ConnectPort(short port, discsignals::DiscreteBundle* bundle, unsigned short line) const;
    };

    std::vector<Control> controls_;             //!< in table order; owned by the component list
    std::vector<StandardTalkback*> talkbacks_;  //!< in table order; owned by the component list
    std::array<discsignals::DiscInPort, APU_UNITS> hydPressure_;
};

}  // namespace vc
