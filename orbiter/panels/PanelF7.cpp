/*
 * Drives five display units, six engine status lights and a four-digit timer read-out from
 * constant tables whose row number is the index used throughout. The constructor creates the
 * components, RegisterVC declares the click and redraw areas, DefineVC gives the components
 * geometry and images, and Realize ties each light to a signal line. The timer has no component:
 * OnPostStep copies the time into shownMinutes_ and shownSeconds_ and asks for a redraw, and
 * OnVCRedrawEvent draws those two members.
 */
#include "panels/PanelF7.h"

#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"
#include "dps/MasterTimingUnit.h"
#include "panels/MDU.h"
#include "panels/SevenSegmentDigits.h"

namespace vc {

namespace {

using Rect = vc::MouseRect;
// The mouse rectangle is in the coordinates of the whole click area, while power and edgeBand are
// in the unit's own: CRT1 ends at u 0.33, yet its edge band reaches 0.784.
struct UnitSpec {
    const char* name;
    std::uint16_t id;
    Rect mouse, power, edgeBand;
    UINT screenMeshGroup;
};
// The row order fixes the index that GetMDU takes, so moving a row hands its callers a different
// unit.
const UnitSpec kUnits[PanelF7::UNITS] = {
    {"CRT1",
     Atlantis::MDUID_CRT1,
     {0.0f, 0.0f, 0.33f, 0.5136f},
     {0.044091f, 0.806369f, 0.129668f, 0.901916f},
     {0.226685f, 0.900011f, 0.784375f, 0.948678f},
     18},
    {"CRT2",
     Atlantis::MDUID_CRT2,
     {0.6715f, 0.0f, 1.0f, 0.5136f},
     {0.0f, 0.829584f, 0.091723f, 0.898716f},
     {0.206909f, 0.910128f, 0.776398f, 0.954403f},
     24},
    {"CRT3",
     Atlantis::MDUID_CRT3,
     {0.34f, 0.26f, 0.6715f, 0.75f},
     {0.0f, 0.860329f, 0.145023f, 0.953701f},
     {0.196294f, 0.951293f, 0.787676f, 0.995252f},
     20},
    {"MFD1",
     Atlantis::MDUID_MFD1,
     {0.0f, 0.5284f, 0.33f, 1.0f},
     {0.044176f, 0.841141f, 0.125769f, 0.962449f},
     {0.224502f, 0.937218f, 0.784168f, 0.98458f},
     19},
    {"MFD2",
     Atlantis::MDUID_MFD2,
     {0.6715f, 0.5284f, 1.0f, 1.0f},
     {0.0f, 0.859715f, 0.099139f, 0.965387f},
     {0.211796f, 0.942848f, 0.779738f, 0.992954f},
     21},
};

struct LightSpec {
    const char* name;
    unsigned short litX;  //!< [px] on the "SSME_LIGHTS" sheet
    RECT target;          //!< [px] on the light texture
};
//! In "MPS_STATUS_LIGHTS" line order.
const LightSpec kLights[PanelF7::LIGHTS] = {
    {"SSME 1 STATUS RED", 0, {629, 117, 694, 147}},      {"SSME 2 STATUS RED", 130, {498, 165, 563, 195}},
    {"SSME 3 STATUS RED", 260, {764, 166, 829, 196}},    {"SSME 1 STATUS YELLOW", 65, {629, 147, 694, 177}},
    {"SSME 2 STATUS YELLOW", 195, {498, 195, 563, 225}}, {"SSME 3 STATUS YELLOW", 325, {764, 196, 829, 226}},
};
// Equal to the size of each target rectangle (694 - 629 = 65, 147 - 117 = 30), so drawing either
// state covers the whole light.
constexpr unsigned short kLightWidth = 65, kLightHeight = 30;
// The lit images stand side by side, red then yellow for each engine. The last starts at 325 and
// ends at 325 + 65 = 390, where the unlit image shared by all six lights begins.
constexpr unsigned short kUnlitX = 390;
constexpr DWORD kLightTexture = 36;
constexpr DWORD kTimerTexture = 24;
// A width of 256 px for four digits leaves 64 px each, the same as the height.
const RECT kTimerRect = {0, 320, 256, 384};

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {-0.389, 2.4112365, 14.790174};
const VECTOR3 kTopRight = {0.385, 2.4112365, 14.791174};
const VECTOR3 kBottomLeft = {-0.389, 1.9662365, 14.664174};
const VECTOR3 kBottomRight = {0.385, 1.9662365, 14.664174};

}  // namespace

PanelF7::PanelF7(Atlantis* vessel) : AtlantisPanel(vessel, "F7") {
    for (int i = 0; i < UNITS; ++i)
        units_[static_cast<std::size_t>(i)] =
            AddComponent(std::make_unique<MDU>(vessel, kUnits[i].name, kUnits[i].id));
    for (int i = 0; i < LIGHTS; ++i)
        lights_[static_cast<std::size_t>(i)] =
            AddComponent(std::make_unique<StandardLight>(vessel, kLights[i].name));
}

void PanelF7::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
    const MESHHANDLE vc = GetVessel()->GetVCMeshTemplate();
    // The read-out keeps what it shows between redraws, so the texture's own digits stay until the timer
    // first moves.
    oapiVCRegisterArea(AREA_TIMER, kTimerRect, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_CURRENT,
                       oapiGetTextureHandle(vc, kTimerTexture));
    const SURFHANDLE lights = oapiGetTextureHandle(vc, kLightTexture);
    // PANEL_MAP_NONE supplies no background, which is enough because a light's image fills its
    // target rectangle.
    for (int i = 0; i < LIGHTS; ++i)
        oapiVCRegisterArea(LIGHT_AREAS[static_cast<std::size_t>(i)], kLights[i].target, PANEL_REDRAW_USER,
                           PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, lights);
}

void PanelF7::DefineVC() {
    AddMouseEventArea(AREA_ID);
    for (int i = 0; i < UNITS; ++i) {
        const UnitSpec& spec = kUnits[i];
        MDU* unit = units_[static_cast<std::size_t>(i)];
        unit->SetMouseRegion(spec.mouse.left, spec.mouse.top, spec.mouse.right, spec.mouse.bottom);
        unit->SetPowerButtonArea(spec.power.left, spec.power.top, spec.power.right, spec.power.bottom);
        unit->SetEdgeButtonArea(spec.edgeBand.left, spec.edgeBand.top, spec.edgeBand.right,
                                spec.edgeBand.bottom);
        unit->SetScreenMeshGroup(spec.screenMeshGroup);
    }
    const SURFHANDLE sheet = GetModuleResources().ssmeLightsSurface;
    for (int i = 0; i < LIGHTS; ++i) {
        StandardLight* light = lights_[static_cast<std::size_t>(i)];
        // Must be the area RegisterVC registered for the same index. LIGHT_AREAS interleaves the
        // colours, so index 3, the yellow light of engine 1, has area 266, not 268.
        light->AddRedrawEventArea(LIGHT_AREAS[static_cast<std::size_t>(i)]);
        light->SetSourceImage(sheet);
        light->SetDimensions(kLightWidth, kLightHeight);
        light->SetBase(0, 0);
        light->SetSourceCoords(true, kLights[i].litX, 0);
        light->SetSourceCoords(false, kUnlitX, 0);
    }
}

void PanelF7::Realize() {
    discsignals::DiscreteBundle* bundle =
        GetVessel()->GetBundleManager()->CreateBundle(wiring::kMPSStatusLights);
    for (int i = 0; i < LIGHTS; ++i)
        lights_[static_cast<std::size_t>(i)]->ConnectLight(0, bundle, static_cast<unsigned short>(i));
    AtlantisPanel::Realize();
}

void PanelF7::OnPostStep(double simT, double simDT, double mjd) {
    AtlantisPanel::OnPostStep(simT, simDT, mjd);
    const dps::MasterTimingUnit* mtu = GetVessel()->GetMTU();
    // Without a timing unit the read-out keeps its last values.
    if (mtu == nullptr) return;
    const auto minutes = static_cast<short>(mtu->GetEventTimerMin(0));
    const auto seconds = static_cast<short>(mtu->GetEventTimerSec(0));
    // Unchanged minutes and seconds end the step here, which spares a redraw and a log line.
    if (minutes == shownMinutes_ && seconds == shownSeconds_) return;
    oapiWriteLog("PanelF7::OnPostStep called");
    // Stored before the redraw is requested, because OnVCRedrawEvent reads these members and not
    // the timing unit.
    shownMinutes_ = minutes;
    shownSeconds_ = seconds;
    oapiVCTriggerRedrawArea(-1, AREA_TIMER);
}

bool PanelF7::OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) {
    // The lights' areas belong to components and go through the base class; the timer has to be
    // caught here because no component is tied to its area.
    if (areaId != AREA_TIMER) return AtlantisPanel::OnVCRedrawEvent(areaId, event, surf);
    oapiWriteLog("PanelF7::OnVCRedrawEvent called");
    // Tens and ones run from left to right: 7 minutes 5 seconds gives 0, 7, 0, 5.
    digits7seg::Draw(surf, GetModuleResources().digits7SegSurface,
                     {digits7seg::DigitAt(shownMinutes_, 10), digits7seg::DigitAt(shownMinutes_, 1),
                      digits7seg::DigitAt(shownSeconds_, 10), digits7seg::DigitAt(shownSeconds_, 1)});
    return true;
}

}  // namespace vc
