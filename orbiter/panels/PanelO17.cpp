/*
 * Sets up three two-position switches that each drive one line of a shared signal bundle. The row
 * number in kSwitches is carried through every step: the constructor creates and configures the
 * switch, DefineVC places it in the click area, and Realize connects it to the line of the same
 * number. The panel itself does no work per time step and leaves clicks and output to the switch
 * components.
 */
#include "panels/PanelO17.h"

#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "OrbiterWiring.h"
#include "mps/EIU.h"

namespace vc {

namespace {

struct SwitchSpec {
    const char* name;
    UINT meshGroup;
    float rect[4];  //!< left u, top v, right u, bottom v in the area's coordinates
    VECTOR3 reference;
};
const SwitchSpec kSwitches[PanelO17::SWITCHES] = {
    {"EIU L-C", 575, {0.073f, 0.625f, 0.159f, 0.7f}, {0.7605, 3.1545, 13.336}},
    {"EIU C-R", 574, {0.171f, 0.625f, 0.265f, 0.7f}, {0.78925, 3.1325, 13.336}},
    {"EIU R-L", 573, {0.27f, 0.625f, 0.362f, 0.7f}, {0.81725, 3.1105, 13.3365}},
};
// Unit vector lying nearly along the row of switches, which descends from (0.7605, 3.1545) to
// (0.81725, 3.1105), so the levers tip across the row.
const VECTOR3 kSwitchAxis = {-0.788502306017, 0.615031798693, 0};

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {0.721, 3.186, 13.609};
const VECTOR3 kTopRight = {1.021, 2.949, 13.609};
const VECTOR3 kBottomLeft = {0.721, 3.186, 13.205};
const VECTOR3 kBottomRight = {1.021, 2.952, 13.242};

}  // namespace

PanelO17::PanelO17(Atlantis* vessel) : AtlantisPanel(vessel, "O17") {
    for (int i = 0; i < SWITCHES; ++i) {
        auto sw = std::make_unique<StdSwitch2>(vessel, kSwitches[i].name);
        sw->SetLabel(0, "ON");
        sw->SetLabel(1, "OFF");
        sw->SetInitialPosition(0);
        sw->SetMeshGroup(kSwitches[i].meshGroup);
        // Has to name the position labelled ON. Changing the labels or this number alone would
        // make a switch read OFF while its line is set.
        sw->SetOutputPosition(0);
        switches_[static_cast<std::size_t>(i)] = AddComponent(std::move(sw));
    }
}

void PanelO17::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP, kTopLeft, kTopRight,
                                     kBottomLeft, kBottomRight);
}

void PanelO17::DefineVC() {
    AddMouseEventArea(AREA_ID);
    for (int i = 0; i < SWITCHES; ++i) {
        const SwitchSpec& spec = kSwitches[i];
        StdSwitch2* sw = switches_[static_cast<std::size_t>(i)];
        sw->SetInitialAnimState(0.5);
        sw->SetReference(spec.reference, kSwitchAxis);
        sw->SetMouseRegion(spec.rect[0], spec.rect[1], spec.rect[2], spec.rect[3]);
    }
}

void PanelO17::Realize() {
    discsignals::DiscreteBundle* bundle =
        GetVessel()->GetBundleManager()->CreateBundle(wiring::kO17ToEIUAC);
    for (int i = 0; i < SWITCHES; ++i)
        switches_[static_cast<std::size_t>(i)]->ConnectPort(1, bundle, static_cast<unsigned short>(i));
    AtlantisPanel::Realize();
}

}  // namespace vc
