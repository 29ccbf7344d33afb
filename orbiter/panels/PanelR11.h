// Right-side panel R11 of the flight deck: it carries the fourth CRT display unit "CRT4" (id 7) and
// gives it a click area. No bundles, no state of its own: its "@PANEL" block holds only what the unit
// saves.
#pragma once

#include <vc/AtlantisVC.h>

namespace vc {

class MDU;

class PanelR11 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 540;
    static constexpr UINT SCREEN_MESH_GROUP = 22;

    explicit PanelR11(Atlantis* vessel);
    ~PanelR11() override = default;

    void RegisterVC() override;
    void DefineVC() override;

    MDU* GetCRT4() const { return crt4_; }

  private:
    MDU* crt4_;  //!< owned by the panel's component list
};

}  // namespace vc
