// One high-bay door set of the assembly building: seven vertical panels, each with its own
// translation animation that slides it down by its travel distance over states 0..1.
#pragma once

#include <orvex/host.h>

#include <array>
#include <memory>

class VAB;

class VABDoorBay {
  public:
    static constexpr int kPanels = 7;
    //! [m] how far each panel (1 to 7, top to bottom) slides along y when fully open.
    static const std::array<double, kPanels>& PanelTravel();

    //! groups: the exterior-mesh group of each panel, in panel order.
    VABDoorBay(VAB& building, const std::array<UINT, kPanels>& groups);

    //! One animation per panel on the given mesh; each panel's animation id is kept.
    void DefineAnimations(UINT mesh);

    //! Animation id of panel 0..6; (UINT)-1 until defined.
    UINT PanelAnimation(int panel) const { return panels_[panel].anim; }
    UINT PanelGroup(int panel) const { return panels_[panel].group; }

  private:
    struct Panel {
        UINT group = 0;  //!< the host keeps a pointer to this number
        double travel_m = 0.0;
        std::unique_ptr<MGROUP_TRANSLATE> transform;
        UINT anim = static_cast<UINT>(-1);
    };
    void DefinePanelAnimation(Panel& panel, UINT mesh);

    VAB& building_;
    std::array<Panel, kPanels> panels_;
};
