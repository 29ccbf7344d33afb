/*
 * Builds the panel's switches and indicators, places them on one click area and wires them to
 * signal lines, then steers one camera in each pre-step. The constructor creates the components
 * and keeps raw pointers to them, which DefineVC and Realize use for geometry and ports. The
 * switches do not reach a camera directly: they drive a shared pan/tilt bundle, which the panel
 * reads back through its own input ports and copies to the bundle of the selected camera.
 * Selection is read back from lines in the same way. The light switches bypass this and drive
 * their lines themselves.
 */
#include "panels/PanelA7U.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"

namespace vc {

namespace {

using Rect = vc::MouseRect;

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {-0.264, 2.893, 12.277};
const VECTOR3 kTopRight = {0.255, 2.893, 12.277};
const VECTOR3 kBottomLeft = {-0.264, 2.507, 12.397};
const VECTOR3 kBottomRight = {0.255, 2.507, 12.397};

const VECTOR3 kSwitchAxis = {-1.0, 0.0, 0.0};
// Unit vector close to the panel's slope from top to bottom: the edges differ by -0.386 m in y and
// 0.120 m in z, which normalises to about (0, -0.955, 0.297). PAN turns about it and so moves
// sideways; the other switches tip about the x axis.
const VECTOR3 kHorizontalAxis = {0.0, -0.9499, 0.3126};

// The pixel rectangles in kCameraLights are measured on this texture of the cockpit mesh, so the
// index and the rectangles have to change together.
constexpr int kTexture = 27;
// Width and height equal the size of each rectangle in kCameraLights, for example 1030 - 993 = 37
// and 455 - 444 = 11. The source height is the row pitch of the two images, not their height.
constexpr unsigned short kLightWidth = 37, kLightHeight = 11, kLightSourceHeight = 14;

// The order is that of the Camera enum, because the index also serves as select line, redraw area
// offset and camera bundle index.
const char* const kCameraNames[PanelA7U::CAMERAS] = {"CAM_A", "CAM_B", "CAM_C", "CAM_D", "CAM_RMS"};
//! [pixels] the indicator lights on the cockpit texture, CAM_A .. CAM_RMS.
const RECT kCameraLights[PanelA7U::CAMERAS] = {{993, 444, 1030, 455},
                                               {1070, 444, 1107, 455},
                                               {1147, 444, 1184, 455},
                                               {993, 524, 1030, 535},
                                               {1070, 524, 1107, 535}};
//! Indicator mouse rectangles: A, B, C from right to left in the upper row, D and RMS in the lower.
const Rect kCameraRects[PanelA7U::CAMERAS] = {{0.448337f, 0.39242f, 0.497079f, 0.456108f},
                                              {0.390772f, 0.39242f, 0.44074f, 0.456108f},
                                              {0.333207f, 0.39242f, 0.383175f, 0.456108f},
                                              {0.448337f, 0.468728f, 0.497079f, 0.53532f},
                                              {0.390772f, 0.468728f, 0.44074f, 0.53532f}};

//! A bay light switch: OFF/ON on one "PLBD_LIGHTS" line, or the docking light's OFF/DIM/BRIGHT on two.
struct LightSwitchSpec {
    const char* name;
    UINT meshGroup;
    unsigned short line;
    bool dimBright;  //!< DIM drives line, BRIGHT line + 1
    // Fractions of the click area, u from left to right and v from top to bottom. For the
    // starboard column the centre is u = 0.8996, and -0.264 + 0.8996 x 0.519 gives x = 0.203 m,
    // close to the 0.207 of the reference. Moving a switch means changing both.
    Rect rect;
    VECTOR3 reference;  //!< [m] cockpit mesh frame
};
// Two columns: starboard switches and the docking light at x 0.207, port switches, the bulkhead light
// and the spotlight at x 0.1635; rows evenly spaced between the forward floodlights and the spotlight.
// clang-format off
const LightSwitchSpec kLightSwitches[] = {
    {"PLBD FLOOD FWD STBD", 322, 0, false, {0.865516f, 0.559828f, 0.933777f, 0.635897f}, {0.207, 2.666, 12.347}},
    {"PLBD FLOOD FWD PORT", 323, 1, false, {0.779664f, 0.559828f, 0.849279f, 0.635897f}, {0.1635, 2.666, 12.347}},
    {"PLBD FLOOD MID STBD", 325, 2, false, {0.865516f, 0.636709f, 0.933777f, 0.694709f}, {0.207, 2.6394, 12.3554}},
    {"PLBD FLOOD MID PORT", 324, 3, false, {0.779664f, 0.636709f, 0.849279f, 0.694709f}, {0.1635, 2.6394, 12.3554}},
    {"PLBD FLOOD AFT STBD", 326, 4, false, {0.865516f, 0.704555f, 0.933777f, 0.762555f}, {0.207, 2.6128, 12.3638}},
    {"PLBD FLOOD AFT PORT", 327, 5, false, {0.779664f, 0.704555f, 0.849279f, 0.762555f}, {0.1635, 2.6128, 12.3638}},
    {"PLBD FWD BHD", 320, 6, false, {0.779664f, 0.772400f, 0.849279f, 0.830400f}, {0.1635, 2.5861, 12.3721}},
    {"PLBD DOCKING", 321, 7, true, {0.865516f, 0.772400f, 0.933777f, 0.830400f}, {0.207, 2.5861, 12.3721}},
    {"RMS SPOTLIGHT PORT", 317, 9, false, {0.779664f, 0.831828f, 0.849279f, 0.906662f}, {0.1635, 2.5595, 12.3805}},
};
// clang-format on

// Bundles in the order Realize creates or finds them.
const discsignals::BundleSpec* const kBundles[] = {
    &wiring::kA7UCameraSelect, &wiring::kA7UPanTilt,     &wiring::kPLBDCameras[0], &wiring::kPLBDCameras[1],
    &wiring::kPLBDCameras[2],  &wiring::kPLBDCameras[3], &wiring::kPLBDCameras[4], &wiring::kPLBDLights,
};

}  // namespace

PanelA7U::PanelA7U(Atlantis* vessel) : AtlantisPanel(vessel, "A7U") {
    auto pan = std::make_unique<StdSwitch3>(vessel, "PAN");
    pan->SetOrientation(true);
    pan->SetSpringLoadedToCenter(true);
    pan->SetMeshGroup(340);
    // Configuration comes before the move, since the local pointer must not be used afterwards;
    // the raw pointer kept here serves the later set-up calls.
    pan_ = AddComponent(std::move(pan));

    auto tilt = std::make_unique<StdSwitch3>(vessel, "TILT");
    tilt->SetSpringLoadedToCenter(true);
    tilt->SetMeshGroup(339);
    tilt_ = AddComponent(std::move(tilt));

    auto rate = std::make_unique<StdSwitch3>(vessel, "CAMERA_RATE");
    rate->SetLabel(0, "LOW");
    rate->SetLabel(1, "HIGH");
    rate->SetLabel(2, "RESET");
    // Only position 2, RESET, springs back; LOW and HIGH stay where they are put.
    rate->SetSpringLoaded(true, 2);
    rate->SetMeshGroup(338);
    rate_ = AddComponent(std::move(rate));

    for (std::size_t k = 0; k < cameraButtons_.size(); ++k) {
        auto button = std::make_unique<PushButtonIndicator>(vessel, kCameraNames[k]);
        // Pressing the lit indicator deselects its camera.
        button->AllowReset(true);
        cameraButtons_[k] = AddComponent(std::move(button));
    }

    // Table row and array slot share the index here, in DefineVC and in Realize. A new row also
    // needs a larger lightSwitches_ in the header, and an array longer than the table would read
    // past its end.
    for (std::size_t i = 0; i < lightSwitches_.size(); ++i) {
        const LightSwitchSpec& spec = kLightSwitches[i];
        // The type created here must follow dimBright exactly, because Realize tests the same flag
        // before it casts the base pointer back with static_cast.
        if (spec.dimBright) {
            auto sw = std::make_unique<StdSwitch3>(vessel, spec.name);
            sw->SetLabel(0, "OFF");
            sw->SetLabel(1, "DIM");
            sw->SetLabel(2, "BRIGHT");
            sw->SetInitialPosition(0);
            sw->SetMeshGroup(spec.meshGroup);
            lightSwitches_[i] = AddComponent(std::move(sw));
        } else {
            auto sw = std::make_unique<StdSwitch2>(vessel, spec.name);
            sw->SetLabel(0, "OFF");
            sw->SetLabel(1, "ON");
            sw->SetMeshGroup(spec.meshGroup);
            lightSwitches_[i] = AddComponent(std::move(sw));
        }
    }
}

void PanelA7U::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kTexture);
    // These areas only show the lights and ignore the mouse. Clicks arrive through AREA_ID and are
    // matched to the indicators by the regions set in DefineVC.
    for (int k = 0; k < CAMERAS; ++k)
        oapiVCRegisterArea(AREA_FIRST_CAMERA_LIGHT + k, kCameraLights[k], PANEL_REDRAW_USER,
                           PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, texture);
}

void PanelA7U::DefineVC() {
    AddMouseEventArea(AREA_ID);

    pan_->SetInitialAnimState(0.5);
    pan_->SetMouseRegion(0.099787f, 0.768763f, 0.153872f, 0.873155f);
    pan_->SetReference(_V(-0.2, 2.584, 12.373), kHorizontalAxis);
    tilt_->SetInitialAnimState(0.5);
    tilt_->SetMouseRegion(0.174297f, 0.773431f, 0.2317f, 0.856463f);
    tilt_->SetReference(_V(-0.158, 2.583, 12.373), kSwitchAxis);
    rate_->SetInitialAnimState(0.5);
    rate_->SetMouseRegion(0.412282f, 0.769816f, 0.471316f, 0.868281f);
    rate_->SetReference(_V(-0.043, 2.583, 12.373), kSwitchAxis);

    const SURFHANDLE lights = GetModuleResources().pbiLightsSurface;
    for (std::size_t k = 0; k < cameraButtons_.size(); ++k) {
        PushButtonIndicator* button = cameraButtons_[k];
        const Rect& r = kCameraRects[k];
        // Must be the same id that RegisterVC gives to this camera's light, 641 for CAM_A up to
        // 645 for CAM_RMS, or the indicator would draw into another area.
        button->AddRedrawEventArea(AREA_FIRST_CAMERA_LIGHT + static_cast<int>(k));
        button->SetSourceImage(lights);
        button->SetBase(0, 0);
        // The image for true takes rows 0 to 10 of the source surface, the one for false rows 14
        // to 24.
        button->SetSourceCoords(true, 0, 0);
        button->SetSourceCoords(false, 0, kLightSourceHeight);
        button->SetDimensions(kLightWidth, kLightHeight);
        button->SetMouseRegion(r.left, r.top, r.right, r.bottom);
    }

    for (std::size_t i = 0; i < lightSwitches_.size(); ++i) {
        const LightSwitchSpec& spec = kLightSwitches[i];
        StandardSwitch* sw = lightSwitches_[i];
        sw->SetInitialAnimState(0.5);
        sw->SetMouseRegion(spec.rect.left, spec.rect.top, spec.rect.right, spec.rect.bottom);
        sw->SetReference(spec.reference, kSwitchAxis);
    }
}

void PanelA7U::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    // Going through the whole table before any port is connected fixes the creation order; the
    // lambda's calls below then find bundles that already exist.
    for (const discsignals::BundleSpec* b : kBundles) bm->CreateBundle(*b);
    auto bundle = [bm](const discsignals::BundleSpec& spec) { return bm->CreateBundle(spec); };

    discsignals::DiscreteBundle* panTilt = bundle(wiring::kA7UPanTilt);
    pan_->ConnectPort(1, panTilt, PAN_MINUS);
    pan_->ConnectPort(2, panTilt, PAN_PLUS);
    tilt_->ConnectPort(2, panTilt, TILT_PLUS);
    tilt_->ConnectPort(1, panTilt, TILT_MINUS);
    rate_->ConnectPort(1, panTilt, LOW_RATE);
    // The panel listens to the lines its own switches drive, so OnPreStep sees the state of the
    // lines and not the switch positions.
    for (unsigned short l = 0; l < CAMERA_LINES; ++l) panTiltIn_[l].Connect(panTilt, l);

    discsignals::DiscreteBundle* select = bundle(wiring::kA7UCameraSelect);
    for (unsigned short k = 0; k < CAMERAS; ++k) {
        cameraButtons_[k]->ConnectAll(select, k);
        cameraSelectIn_[k].Connect(select, k);
        discsignals::DiscreteBundle* camera = bundle(wiring::kPLBDCameras[k]);
        for (unsigned short l = 0; l < CAMERA_LINES; ++l) cameraOut_[k][l].Connect(camera, l);
    }
    cameraGroup_.Connect(select, 0, CAMERAS - 1);

    discsignals::DiscreteBundle* lights = bundle(wiring::kPLBDLights);
    for (std::size_t i = 0; i < lightSwitches_.size(); ++i) {
        const LightSwitchSpec& spec = kLightSwitches[i];
        if (spec.dimBright) {
            auto* sw = static_cast<StdSwitch3*>(lightSwitches_[i]);
            sw->SetOutputPosition(1, 1);
            sw->ConnectPort(1, lights, spec.line);
            sw->ConnectPort(2, lights, static_cast<unsigned short>(spec.line + 1));
        } else {
            static_cast<StdSwitch2*>(lightSwitches_[i])->ConnectPort(1, lights, spec.line);
        }
    }
    AtlantisPanel::Realize();
}

// The lowest index wins if several select lines are set: with CAM_B and CAM_RMS both on, the
// result is 1.
int PanelA7U::SelectedCamera() const {
    for (unsigned short k = CAM_A; k <= CAM_D; ++k)
        if (cameraSelectIn_[k].IsSet()) return k;
    return cameraSelectIn_[CAM_RMS].IsSet() ? CAM_RMS : -1;
}

void PanelA7U::OnPreStep(double simT, double simDT, double mjd) {
    // The group and the components are updated before the selection is read, so the routing below
    // works with the selection they leave behind.
    cameraGroup_.Update();
    AtlantisPanel::OnPreStep(simT, simDT, mjd);
    const int camera = SelectedCamera();
    // Leaving here also protects the index below: -1 cast to size_t would lie far outside
    // cameraOut_.
    if (camera < 0) return;
    if (camera == CAM_RMS) fw::WriteDebugLine("RMS Selected");
    auto& out = cameraOut_[static_cast<std::size_t>(camera)];
    // One direction at a time: the first of each pair wins.
    for (unsigned short first : {PAN_MINUS, TILT_PLUS}) {
        const bool a = panTiltIn_[first].IsSet();
        out[first].SetLine(a);
        out[first + 1u].SetLine(!a && panTiltIn_[first + 1u].IsSet());
    }
    // Has no opposite line and is copied as it is; off means HIGH or RESET, as neither position
    // has an output connected.
    out[LOW_RATE].SetLine(panTiltIn_[LOW_RATE].IsSet());
}

}  // namespace vc
