/*
 * Places one display unit in the cockpit: the constructor creates it, RegisterVC lays out its
 * click area, and DefineVC hands it the mouse events and screen mesh group.
 */
#include "panels/AftMDU.h"

#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "panels/MDU.h"

namespace vc {

namespace {

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {0.776, 3.314, 12.458};
// The left corners have the larger x (0.776 against 0.543 along the top); swapping left and right
// would mirror the clicks.
const VECTOR3 kTopRight = {0.543, 3.297, 12.359};
const VECTOR3 kBottomLeft = {0.793, 3.089, 12.45};
const VECTOR3 kBottomRight = {0.562, 3.072, 12.352};

}  // namespace

AftMDU::AftMDU(Atlantis* vessel) : AtlantisPanel(vessel, "AftMDU") {
    afd_ = AddComponent(std::make_unique<MDU>(vessel, "AFD", Atlantis::MDUID_AFD));
}

void AftMDU::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
}

void AftMDU::DefineVC() {
    AddMouseEventArea(AREA_ID);
    afd_->SetMouseRegion(0.0f, 0.0f, 1.0f, 1.0f);
    afd_->SetScreenMeshGroup(SCREEN_MESH_GROUP);
}

}  // namespace vc
