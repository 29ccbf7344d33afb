// The pilot's glareshield panel F4 (GlareshieldPanel.h): controls "F4_...", mouse area AREA_ID, its
// speedbrake/throttle MAN light on "SPDBKTHROT_CONTROLS" line 2.
#pragma once

#include "panels/GlareshieldPanel.h"

namespace vc {

class PanelF4 : public GlareshieldPanel {
  public:
    static constexpr int AREA_ID = 600;

    explicit PanelF4(Atlantis* vessel);
};

}  // namespace vc
