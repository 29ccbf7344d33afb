// The aft flight-deck panel that carries the display unit "AFD" (id 10). It only places the unit: one
// mouse area around the display, given whole to the unit, and the unit's screen mesh group. No bundles,
// no state of its own (its "@PANEL" block is empty because the unit saves nothing).
#pragma once

#include <vc/AtlantisVC.h>

namespace vc {

class MDU;

class AftMDU : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 1010;
    static constexpr UINT SCREEN_MESH_GROUP = 23;

    explicit AftMDU(Atlantis* vessel);
    ~AftMDU() override = default;

    void RegisterVC() override;
    void DefineVC() override;

    MDU* GetMDU() const { return afd_; }

  private:
    MDU* afd_;  //!< owned by the panel's component list
};

}  // namespace vc
