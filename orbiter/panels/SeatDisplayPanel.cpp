/*
 * Builds the two forward seat panels from one Layout table each. The constructor creates the two
 * display units and the power switch, and the later stages take positions, mesh groups and the
 * signal line from the same table through layout_. RegisterVC hands the click rectangle to the
 * vessel, DefineVC places the components within that area, and Realize wires the switch. A
 * difference between the seats therefore belongs in the LAYOUT tables, not in the methods.
 */
#include "panels/SeatDisplayPanel.h"

#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "OrbiterWiring.h"
#include "panels/MDU.h"

namespace vc {

namespace {

const VECTOR3 kSwitchAxis = {1.0, 0.0, 0.0};
constexpr SeatDisplayPanel::Rect kSwitchMouse = {0.372206f, 0.851179f, 0.428169f, 0.928952f};
constexpr SeatDisplayPanel::Rect kPilotEdgeBand = {0.210163f, 0.915644f, 0.783473f, 0.973985f};
// Fills the edgeBand slot where customEdgeBand is false; DefineVC skips the slot there, so these
// zeros never reach a display unit.
constexpr SeatDisplayPanel::Rect kDefault = {};

}  // namespace

// The click areas and the pilot's switch point belong to the cockpit mesh; both seats' panels lie
// beside panel F7 at its height, the pilot's mirroring the commander's.
const SeatDisplayPanel::Layout PanelF6::LAYOUT = {
    "F6",
    AREA_ID,
    {{{-0.95, 2.4112365, 14.790174},
      {-0.395, 2.4112365, 14.790174},
      {-0.95, 1.9662365, 14.664174},
      {-0.395, 1.9662365, 14.664174}}},
    {{{"CDR1", Atlantis::MDUID_CDR1, {0.0f, 0.0f, 0.487004f, 0.615168f}, 14, false, kDefault},
      {"CDR2", Atlantis::MDUID_CDR2, {0.508892f, 0.0f, 0.99317f, 0.613257f}, 15, false, kDefault}}},
    "Cdr Flt Cntlr Pwr",
    355,
    {-0.734, 1.99, 14.685},
    kSwitchMouse,
    wiring::kControllersCdrPower,
};

// Mirrors F6 in x: the edges at -0.95 and -0.395 become 0.395 and 0.95. Corners still run left to
// right, so the inboard edge comes first here and last in F6.
const SeatDisplayPanel::Layout PanelF8::LAYOUT = {
    "F8",
    AREA_ID,
    {{{0.395, 2.4112365, 14.790174},
      {0.95, 2.4112365, 14.790174},
      {0.395, 1.9662365, 14.664174},
      {0.95, 1.9662365, 14.664174}}},
    {{{"PLT1", Atlantis::MDUID_PLT1, {0.0f, 0.0f, 0.491582f, 0.60986f}, 16, true, kPilotEdgeBand},
      {"PLT2", Atlantis::MDUID_PLT2, {0.511129f, 0.0f, 1.0f, 0.611175f}, 17, true, kPilotEdgeBand}}},
    "Plt Flt Cntlr Pwr",
    378,
    {0.734, 1.99, 14.685},
    kSwitchMouse,
    wiring::kControllersPltPower,
};

// layout_ is bound by reference, not copied, so the table must outlive the panel; the static
// LAYOUT members do.
SeatDisplayPanel::SeatDisplayPanel(Atlantis* vessel, const Layout& layout)
    : AtlantisPanel(vessel, layout.panel), layout_(layout) {
    for (std::size_t i = 0; i < units_.size(); ++i)
        units_[i] = AddComponent(std::make_unique<MDU>(vessel, layout.units[i].name, layout.units[i].id));
    auto power = std::make_unique<StdSwitch2>(vessel, layout.switchName);
    power->SetLabel(0, "OFF");
    power->SetLabel(1, "ON");
    power->SetInitialPosition(0);
    power->SetMeshGroup(layout.switchMeshGroup);
    power_ = AddComponent(std::move(power));
}

void SeatDisplayPanel::RegisterVC() {
    AtlantisPanel::RegisterVC();
    const auto& c = layout_.corners;
    GetVessel()->RegisterVCClickArea(
        layout_.area, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED, c[0], c[1], c[2], c[3]);
}

void SeatDisplayPanel::DefineVC() {
    AddMouseEventArea(layout_.area);
    for (std::size_t i = 0; i < units_.size(); ++i) {
        // The constructor built units_[i] from units[i] of the same table, so one index pairs a
        // unit with its data.
        const Unit& spec = layout_.units[i];
        MDU* unit = units_[i];
        unit->SetMouseRegion(spec.mouse.left, spec.mouse.top, spec.mouse.right, spec.mouse.bottom);
        unit->SetScreenMeshGroup(spec.screenMeshGroup);
        if (spec.customEdgeBand)
            unit->SetEdgeButtonArea(spec.edgeBand.left, spec.edgeBand.top, spec.edgeBand.right,
                                    spec.edgeBand.bottom);
    }
    const Rect& r = layout_.switchMouse;
    power_->SetMouseRegion(r.left, r.top, r.right, r.bottom);
    power_->SetInitialAnimState(0.5);
    power_->SetReference(layout_.switchReference, kSwitchAxis);
}

void SeatDisplayPanel::Realize() {
    discsignals::DiscreteBundle* controllers =
        GetVessel()->GetBundleManager()->CreateBundle(wiring::kControllers);
    // Port 1 is the position labelled "ON" in the constructor; position 0 gets no connection here.
    power_->ConnectPort(1, controllers, layout_.controllersLine);
    AtlantisPanel::Realize();
}

}  // namespace vc
