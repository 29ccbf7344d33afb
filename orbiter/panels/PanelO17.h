// Overhead panel O17: the three AC power switches of the engine interface units.
//
// Ports: "EIU L-C", "EIU C-R", "EIU R-L" set lines 0, 1, 2 of "O17_to_EIU_AC" while they show ON
// (position 0, their initial position). Line 0 feeds units 1 and 2, line 1 units 1 and 3, line 2
// units 2 and 3. Saved state: each switch's position in the panel's "@PANEL" block.
#pragma once

#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelO17 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 661;
    static constexpr int SWITCHES = 3;

    explicit PanelO17(Atlantis* vessel);
    ~PanelO17() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    StdSwitch2* GetSwitch(int index) const { return switches_[static_cast<std::size_t>(index)]; }

  private:
    std::array<StdSwitch2*, SWITCHES> switches_{};  //!< owned by the panel's component list
};

}  // namespace vc
