// The forward panel in front of a seat (F6 commander, F8 pilot): two display units and the seat's
// flight-controller power switch. The two panels differ only in their table (SeatDisplayPanel::Layout).
//
// Ports: the switch sets its line of "Controllers" (1 commander, 2 pilot) in "ON" and resets it in
// "OFF"; the vessel takes hand-controller input at that seat only while the line is set.
// Saved state: the switch position in the panel's "@PANEL" block (the display units save nothing).
#pragma once

#include <vc/AtlantisVC.h>

#include <array>
#include <cstdint>

namespace vc {

class MDU;

class SeatDisplayPanel : public AtlantisPanel {
  public:
    using Rect = vc::MouseRect;
    struct Unit {
        const char* name;
        std::uint16_t id;
        Rect mouse;
        UINT screenMeshGroup;
        bool customEdgeBand;  //!< else the unit's default band
        Rect edgeBand;
    };
    struct Layout {
        const char* panel;
        int area;
        std::array<VECTOR3, 4>
            corners;  //!< [m] top left, top right, bottom left, bottom right, from the orbiter offset
        std::array<Unit, 2> units;
        const char* switchName;
        UINT switchMeshGroup;
        VECTOR3 switchReference;  //!< [m] vessel frame, from the orbiter offset
        Rect switchMouse;
        unsigned short controllersLine;
    };

    SeatDisplayPanel(Atlantis* vessel, const Layout& layout);
    ~SeatDisplayPanel() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    MDU* GetMDU(int index) const { return units_[static_cast<std::size_t>(index)]; }
    StdSwitch2* GetPowerSwitch() const { return power_; }
    const Layout& GetLayout() const { return layout_; }

  private:
    const Layout& layout_;
    std::array<MDU*, 2> units_{};  //!< owned by the panel's component list
    StdSwitch2* power_ = nullptr;
};

//! Panel F6 in front of the commander: "CDR1", "CDR2", "Cdr Flt Cntlr Pwr".
class PanelF6 : public SeatDisplayPanel {
  public:
    static constexpr int AREA_ID = 200;
    static const Layout LAYOUT;
    explicit PanelF6(Atlantis* vessel) : SeatDisplayPanel(vessel, LAYOUT) {}
};

//! Panel F8 in front of the pilot: "PLT1", "PLT2", "Plt Flt Cntlr Pwr".
class PanelF8 : public SeatDisplayPanel {
  public:
    static constexpr int AREA_ID = 460;
    static const Layout LAYOUT;
    explicit PanelF8(Atlantis* vessel) : SeatDisplayPanel(vessel, LAYOUT) {}
};

}  // namespace vc
