#include "panels/PanelR11.h"

#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "panels/MDU.h"

namespace vc {

namespace {

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {1.539, 2.431, 13.608};
const VECTOR3 kTopRight = {1.539, 2.433, 13.086};
const VECTOR3 kBottomLeft = {1.047, 2.109, 13.608};
const VECTOR3 kBottomRight = {1.047, 2.11, 13.086};

// The display unit's part of the click area.
constexpr float kScreenLeft = 0.036582f, kScreenTop = 0.020135f, kScreenRight = 0.521159f,
                kScreenBottom = 0.402556f;

}  // namespace

PanelR11::PanelR11(Atlantis* vessel) : AtlantisPanel(vessel, "R11") {
    crt4_ = AddComponent(std::make_unique<MDU>(vessel, "CRT4", Atlantis::MDUID_CRT4));
}

void PanelR11::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
}

void PanelR11::DefineVC() {
    AddMouseEventArea(AREA_ID);
    crt4_->SetScreenMeshGroup(SCREEN_MESH_GROUP);
    crt4_->SetMouseRegion(kScreenLeft, kScreenTop, kScreenRight, kScreenBottom);
}

}  // namespace vc
