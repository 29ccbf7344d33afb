#include "VABDoorBay.h"

#include "VAB.h"

namespace {

constexpr double kTravelReference_m = 58.8;  //!< [m] building frame y each panel's travel is measured to

}  // namespace

const std::array<double, VABDoorBay::kPanels>& VABDoorBay::PanelTravel() {
    // Panel heights in the building frame; every travel is negative: the panels slide down.
    static const std::array<double, kPanels> travel = [] {
        constexpr double height_m[kPanels] = {43.92, 29.04, 14.16, -0.54, -15.48, -30.26, -45.17};
        std::array<double, kPanels> t{};
        for (int k = 0; k < kPanels; ++k) t[k] = height_m[k] - kTravelReference_m;
        return t;
    }();
    return travel;
}

VABDoorBay::VABDoorBay(VAB& building, const std::array<UINT, kPanels>& groups) : building_(building) {
    for (int k = 0; k < kPanels; ++k) {
        panels_[k].group = groups[k];
        panels_[k].travel_m = PanelTravel()[k];
    }
}

void VABDoorBay::DefineAnimations(UINT mesh) {
    for (Panel& p : panels_) DefinePanelAnimation(p, mesh);
}

void VABDoorBay::DefinePanelAnimation(Panel& panel, UINT mesh) {
    panel.transform = std::make_unique<MGROUP_TRANSLATE>(mesh, &panel.group, 1, _V(0, panel.travel_m, 0));
    panel.anim = building_.CreateAnimation(0.0);
    building_.AddAnimationComponent(panel.anim, 0.0, 1.0, panel.transform.get());
}
