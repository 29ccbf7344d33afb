#include "panels/GlareshieldPanel.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <string>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"

namespace vc {

namespace {

//! A control: its name after the panel's prefix, whether it is a push button, its bundle and line
//! (-1: the panel's speedbrake/throttle MAN line) and whether a second press clears its line.
struct ControlSpec {
    const char* name;
    bool button;
    const discsignals::BundleSpec* bundle;
    int line;
    bool allowReset;
};
const std::array<ControlSpec, GlareshieldPanel::CONTROLS> kControls = {{
    {"SPDBKTHROT_AUTO", true, &wiring::kSpdbkThrotControls, wiring::kSpdbkThrotAuto, false},
    {"SPDBKTHROT_MAN", false, &wiring::kSpdbkThrotControls, -1, false},
    {"BODYFLAP_AUTO", true, &wiring::kBodyFlapControls, wiring::kBodyFlapAuto, true},
    {"BODYFLAP_MAN", false, &wiring::kBodyFlapControls, wiring::kBodyFlapManual, false},
    {"PITCH_AUTO", true, &wiring::kCSSControls, wiring::kCSSPitchAuto, false},
    {"PITCH_CSS", true, &wiring::kCSSControls, wiring::kCSSPitchCSS, false},
    {"RY_AUTO", true, &wiring::kCSSControls, wiring::kCSSRollYawAuto, false},
    {"RY_CSS", true, &wiring::kCSSControls, wiring::kCSSRollYawCSS, false},
}};

// Every light draws from the push-button light sheet: lit image above, unlit below.
constexpr int kLightTexture = 17;
constexpr unsigned short kLightWidth = 42, kLightHeight = 14;

}  // namespace

GlareshieldPanel::GlareshieldPanel(Atlantis* vessel, const Layout& layout)
    : AtlantisPanel(vessel, layout.panel), layout_(layout) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const std::string name = std::string(layout.prefix) + kControls[i].name;
        if (kControls[i].button)
            controls_[i] = AddComponent(std::make_unique<PushButtonIndicator>(vessel, name, true));
        else
            controls_[i] = AddComponent(std::make_unique<StandardLight>(vessel, name));
    }
}

PushButtonIndicator* GlareshieldPanel::GetButton(Control control) const {
    return kControls[static_cast<std::size_t>(control)].button
               ? static_cast<PushButtonIndicator*>(controls_[static_cast<std::size_t>(control)])
               : nullptr;
}

void GlareshieldPanel::RegisterVC() {
    AtlantisPanel::RegisterVC();
    const VECTOR3* c = layout_.corners;
    GetVessel()->RegisterVCClickArea(layout_.mouseArea, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP, c[0], c[1],
                                     c[2], c[3]);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kLightTexture);
    for (const Place& place : layout_.places)
        oapiVCRegisterArea(place.area, place.texture, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE,
                           texture);
    // A light redraws when its state changes; a freshly registered area must show the present state.
    for (StandardLight* light : controls_) light->TriggerRedraw();
}

void GlareshieldPanel::DefineVC() {
    AddMouseEventArea(layout_.mouseArea);
    const SURFHANDLE lights = GetModuleResources().pbiLightsSurface;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        StandardLight* light = controls_[i];
        const Place& place = layout_.places[i];
        light->AddRedrawEventArea(place.area);
        light->SetSourceImage(lights);
        light->SetBase(0, 0);
        light->SetSourceCoords(true, 0, 0);
        light->SetSourceCoords(false, 0, kLightHeight);
        light->SetDimensions(kLightWidth, kLightHeight);
        if (PushButtonIndicator* button = GetButton(static_cast<Control>(i))) {
            button->SetMouseRegion(place.mouse.left, place.mouse.top, place.mouse.right, place.mouse.bottom);
            button->AllowReset(kControls[i].allowReset);
        }
    }
}

void GlareshieldPanel::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlSpec& spec = kControls[i];
        discsignals::DiscreteBundle* bundle = bm->CreateBundle(*spec.bundle);
        const unsigned short line =
            spec.line < 0 ? layout_.spdbkThrotManLine : static_cast<unsigned short>(spec.line);
        if (PushButtonIndicator* button = GetButton(static_cast<Control>(i))) {
            button->ConnectAll(bundle, line);
        } else {
            controls_[i]->ConnectLight(0, bundle, line);
            controls_[i]->ConnectLight(1, bundle, line);
        }
    }
    // A group appends the lines it is given: connected once, even if the panel is realized again.
    discsignals::DiscreteBundle* css = bm->CreateBundle(wiring::kCSSControls);
    if (pitch_.Count() == 0) pitch_.Connect(css, wiring::kCSSPitchAuto, wiring::kCSSPitchCSS);
    if (rollYaw_.Count() == 0) rollYaw_.Connect(css, wiring::kCSSRollYawAuto, wiring::kCSSRollYawCSS);
    // Last, so that the saved button states are applied to connected lines.
    AtlantisPanel::Realize();
}

void GlareshieldPanel::OnPreStep(double simT, double simDT, double mjd) {
    pitch_.Update();
    rollYaw_.Update();
    AtlantisPanel::OnPreStep(simT, simDT, mjd);
}

}  // namespace vc
