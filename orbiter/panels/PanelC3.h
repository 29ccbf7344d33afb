// Centre-console panel C3: the OMS engine arm levers, the air data probe stow-enable switches and
// deploy levers, the main-engine limit shut-down switch, three guarded main-engine shut-down push
// buttons and 24 DAP push-button indicators.
//
// Lines: "LOMS"/"ROMS" line 0 at ARM, line 1 at ARM/PRESS; "LADP"/"RADP" line 0 with stow enabled,
// line 1 at DEPLOY/HEAT, line 2 at DEPLOY; "C3_LIMITS_SSMEPB" line 0 at INHIBIT, 1 at ENABLE, 2..4
// while the left, centre, right shut-down button is held; DAP indicators 1..16 on "DAP_PBIS1"
// lines 0..15, 17..24 on "DAP_PBIS2" lines 0..7 (shared with panel A6 and the autopilot).
// Saved state: switch, lever and cover positions in the panel's "@PANEL" block.
#pragma once

#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelC3 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 300;
    //! Light areas AREA_ID + n of indicator n.
    static constexpr int PBIS = 24;

    explicit PanelC3(Atlantis* vessel);
    ~PanelC3() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    //! Indicator 1..24.
    PushButtonIndicator* GetPBI(int n) const { return pbis_[static_cast<std::size_t>(n - 1)]; }

  private:
    std::array<PushButtonIndicator*, PBIS> pbis_{};  //!< owned by the panel's component list
    std::array<LockableLever3*, 4> levers_{};        //!< LOMS, ROMS, LADP Deploy, RADP Deploy
    std::array<StdSwitch2*, 2> stowEnable_{};        //!< LADP, RADP
    StdSwitch3* limitShutDown_ = nullptr;
    std::array<StandardSwitchCover*, 3> covers_{};  //!< left, centre, right
    std::array<PushButton*, 3> buttons_{};          //!< left, centre, right
};

}  // namespace vc
