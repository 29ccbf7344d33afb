// The commander's glareshield panel F2 (GlareshieldPanel.h): controls "F2_...", mouse area AREA_ID,
// its speedbrake/throttle MAN light on "SPDBKTHROT_CONTROLS" line 1.
#pragma once

#include "panels/GlareshieldPanel.h"

namespace vc {

class PanelF2 : public GlareshieldPanel {
  public:
    static constexpr int AREA_ID = 580;

    explicit PanelF2(Atlantis* vessel);
};

}  // namespace vc
