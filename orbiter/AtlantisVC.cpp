// The orbiter's virtual cockpit: the cockpit positions with their eye points, neighbours, view ranges,
// leans, panel areas and display-unit MFDs; the generic cockpit; mouse and redraw routing; the
// payload-bay camera views; the visual and its textures; the wing name.
//
// Positions: 0-3 forward flight deck seats, 7-11 aft flight deck stations, 12 the docking-system
// camera, 13-16 payload-bay cameras A-D, 17-18 the arm's elbow and end-effector cameras (with the arm
// only), 100 the mid deck, 200 the external airlock. Any other number is refused.
#include <orvex/oapi.h>
#include <orvex/sketchpad.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "dps/Keyboard.h"
#include "mission/Mission.h"
#include "panels/MDU.h"
#include "panels/PanelA7A8ODS.h"
#include "systems/RMSSystem.h"

namespace {

//! The host MFD mode that the orbiter's cockpit replaces while it has the focus.
constexpr int kDisabledMFDMode = 5;

//! A neighbour that may depend on the payload-bay equipment: `value` when the condition holds, else
//! `otherwise`.
struct Neighbour {
    enum Condition { ALWAYS, ODS, ODS_OR_ARM, EXTERNAL_AIRLOCK } condition = ALWAYS;
    int value = -1;
    int otherwise = -1;
};
constexpr Neighbour N(int value) {
    return {Neighbour::ALWAYS, value, value};
}
constexpr Neighbour IfODS(int value, int otherwise) {
    return {Neighbour::ODS, value, otherwise};
}
constexpr Neighbour kArmOrODSCamera{Neighbour::ODS_OR_ARM, 18, -1};

//! The old-style panels outside the panel groups that register cockpit areas (their slots), and the
//! two CRT keyboards.
enum OldPanel {
    OLD_PLB_OPS = OldStylePanels::PAYLOAD_BAY,
    OLD_A4 = OldStylePanels::A4,
    OLD_CRT_SELECT = OldStylePanels::CRT_SELECT,
    OLD_O3 = OldStylePanels::O3,
    OLD_KEYBOARDS = OldStylePanels::SLOTS
};

//! A lean movement: forward, left, right with their view turns [deg].
struct Leans {
    VECTOR3 forward;
    double forwardPhi, forwardTheta;
    VECTOR3 left;
    double leftPhi, leftTheta;
    VECTOR3 right;
    double rightPhi, rightTheta;
};
const Leans kCommanderLeans{{0, 0, 0.3}, 0, 0, {-0.3, 0, 0}, 75, -5, {0.3, 0, 0}, -20, -27};
const Leans kPilotLeans{{0, 0, 0.3}, 0, 0, {-0.3, 0, 0}, 20, -27, {0.2, -0.1, 0.25}, -90, -72};
const Leans kAftPilotLeans{VC_AFT_LEAN, 0, 90, {0.4, 0, 0}, 0, 0, {-0.4, 0, 0}, 0, 0};
const Leans kRMSStationLeans{VC_AFT_LEAN, 0, 90, {0.4, 0, 0}, 0, 0, {0, -0.3, 0.15}, 0, 0};

using G = Atlantis::PanelGroupIndex;

struct VCPosition {
    int position;
    const char* caption;
    VECTOR3 eye, direction;
    const VECTOR3* hudCentre;             //!< for the two seats with a HUD
    std::array<Neighbour, 4> neighbours;  //!< left, right, top, bottom
    std::array<double, 4> rotation_deg;   //!< left, right, up, down
    const Leans* leans;                   //!< null: the host's lean settings stay
    std::vector<int> withoutMFD;          //!< display units that get no MFD
    std::vector<G> groups;                //!< panel groups whose panels register their areas
    std::vector<OldPanel> oldPanels;
};

const std::array<double, 4> kSeatRange{144, 144, 72, 72};

//! The crew positions and the mid deck and airlock; camera positions are handled apart.
const std::vector<VCPosition>& CrewPositions() {
    using A = Atlantis;
    static const std::vector<VCPosition> positions = {
        {0,
         "Commander seat",
         VC_CDR_POS,
         {0, 0, 1},
         &VC_CDR_HUD_POS,
         {N(10), N(1), IfODS(12, 13), N(2)},
         {144, 144, 100, 50},
         &kCommanderLeans,
         {A::MDUID_AFD, A::MDUID_CRT4},
         {A::PG_C3, A::PG_FORWARD, A::PG_EMPTY1, A::PG_O6},
         {OLD_A4, OLD_CRT_SELECT, OLD_KEYBOARDS, OLD_O3}},
        {1,
         "Pilot seat",
         VC_PLT_POS,
         {0, 0, 1},
         &VC_PLT_HUD_POS,
         {N(0), N(7), IfODS(12, 16), N(3)},
         {144, 144, 100, 75},
         &kPilotLeans,
         {A::MDUID_AFD, A::MDUID_CRT4},
         {A::PG_C3, A::PG_FORWARD, A::PG_R2, A::PG_O6},
         {OLD_O3, OLD_A4, OLD_CRT_SELECT, OLD_KEYBOARDS}},
        {2,
         "MS2/FE seat",
         VC_MS2_POS,
         VC_MS2_DIR,
         nullptr,
         {N(10), N(3), N(0), IfODS(12, 13)},
         kSeatRange,
         nullptr,
         {A::MDUID_AFD},
         {A::PG_FORWARD, A::PG_C3, A::PG_O6, A::PG_O17, A::PG_AFT},
         {OLD_A4, OLD_O3, OLD_CRT_SELECT, OLD_KEYBOARDS}},
        {3,
         "MS seat",
         VC_MS_POS,
         VC_MS_DIR,
         nullptr,
         {N(2), N(7), N(1), IfODS(12, 13)},
         kSeatRange,
         nullptr,
         {A::MDUID_AFD},
         {A::PG_C3, A::PG_O6, A::PG_O17, A::PG_R11},
         {OLD_A4, OLD_O3, OLD_CRT_SELECT, OLD_KEYBOARDS}},
        {7,
         "Starboard workstation",
         VC_STBD_WS_POS,
         VC_STBD_WS_DIR,
         nullptr,
         {N(1), N(8), IfODS(12, 16), N(11)},
         kSeatRange,
         nullptr,
         {A::MDUID_CDR1, A::MDUID_CDR2},
         {A::PG_O17, A::PG_R11, A::PG_AFT},
         {OLD_PLB_OPS, OLD_A4, OLD_O3}},
        {8,
         "Aft pilot station",
         VC_AFT_PLT_POS,
         VC_AFT_PLT_DIR,
         nullptr,
         {N(7), N(9), IfODS(12, 16), N(11)},
         {144, 144, 95, 72},
         &kAftPilotLeans,
         {A::MDUID_CDR1, A::MDUID_CDR2},
         {A::PG_R11, A::PG_AFT, A::PG_EMPTY2},
         {OLD_PLB_OPS, OLD_A4, OLD_O3}},
        {9,
         "RMS work station",
         VC_RMS_WS_POS,
         VC_RMS_WS_DIR,
         nullptr,
         {N(8), N(10), IfODS(12, 13), N(11)},
         kSeatRange,
         &kRMSStationLeans,
         {A::MDUID_PLT1, A::MDUID_PLT2},
         {A::PG_AFT, A::PG_R11, A::PG_EMPTY2},
         {OLD_PLB_OPS, OLD_A4, OLD_O3}},
        {10,
         "Port workstation",
         VC_PORT_WS_POS,
         VC_PORT_WS_DIR,
         nullptr,
         {N(9), N(0), IfODS(12, 13), N(100)},
         kSeatRange,
         nullptr,
         {A::MDUID_PLT1, A::MDUID_PLT2},
         {A::PG_O17, A::PG_AFT, A::PG_EMPTY2},
         {OLD_PLB_OPS, OLD_A4, OLD_O3}},
        {11,
         "Aft Workstation",
         VC_AFT_WS_POS,
         VC_AFT_WS_DIR,
         nullptr,
         {N(7), N(10), N(9), N(2)},
         kSeatRange,
         nullptr,
         {A::MDUID_CDR1, A::MDUID_CDR2},
         {A::PG_O6, A::PG_O17, A::PG_AFT, A::PG_R11, A::PG_EMPTY2},
         {OLD_PLB_OPS, OLD_A4, OLD_O3}},
        {100,
         "Mid Deck",
         VC_MIDDECK_POS,
         VC_MIDDECK_DIR,
         nullptr,
         {N(-1), N(-1), N(10), {Neighbour::EXTERNAL_AIRLOCK, 200, -1}},
         kSeatRange,
         nullptr,
         {},
         {},
         {}},
        {200,
         "External Airlock",
         VC_EXTAL_POS,
         VC_EXTAL_DIR,
         nullptr,
         {N(-1), N(-1), N(100), IfODS(12, -1)},
         kSeatRange,
         nullptr,
         {},
         {},
         {}},
    };
    return positions;
}

const VCPosition* FindCrewPosition(int position) {
    for (const VCPosition& p : CrewPositions())
        if (p.position == position) return &p;
    return nullptr;
}

bool IsCameraPosition(int position) {
    return position >= 12 && position <= 18;
}

bool IsCrewPosition(int position) {
    return (position >= 0 && position <= 3) || (position >= 7 && position <= 11);
}

//! Eye points of payload-bay cameras A..D (positions 13..16).
constexpr VECTOR3 kPLBCameraEyes[Atlantis::PLBD_CAMERAS] = {
    {-2.02, 1.95, 11.72}, {-2.43, 2.02, -6.25}, {2.43, 2.02, -6.25}, {2.02, 1.95, 11.72}};
//! Neighbours of the camera positions 12..18 (left, right, top, bottom).
const std::array<std::array<Neighbour, 4>, 7> kCameraNeighbours{{
    {N(-1), N(-1), N(13), N(8)},                    // 12 docking-system camera
    {N(16), N(14), kArmOrODSCamera, IfODS(12, 9)},  // 13 A
    {N(13), N(15), kArmOrODSCamera, IfODS(12, 9)},  // 14 B
    {N(14), N(16), kArmOrODSCamera, IfODS(12, 8)},  // 15 C
    {N(15), N(13), kArmOrODSCamera, IfODS(12, 8)},  // 16 D
    {N(-1), N(18), N(-1), N(9)},                    // 17 arm elbow
    {N(17), N(-1), N(-1), N(9)},                    // 18 arm end effector
}};
constexpr const char* kCameraCaptions[] = {
    "ODS centerline camera", "Payload bay A camera", "Payload bay B camera", "Payload bay C camera",
    "Payload bay D camera",  "RMS Elbow camera",     "RMS EE camera"};
constexpr double kODSCameraHeight_m = 1.2;

//! Wing-name lettering: colour, font face and where each of the three copies goes.
constexpr DWORD kWingNameColour = 0x202020;  // RGB (32, 32, 32)
constexpr struct {
    int height;
    int orientation_deg;
    int x, y;
    bool centred;
} kWingNameCopies[] = {{47, 180, 570, 290, false}, {26, 90, 1795, 493, true}, {26, 270, 1405, 493, true}};

}  // namespace

// ---- cockpit positions ----

void Atlantis::ShowCockpitMeshesFor(int position) {
    const bool camera = IsCameraPosition(position);
    const WORD everywhere = MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS;
    const WORD vcOnly = MESHVIS_VC, externalOnly = MESHVIS_EXTERNAL, never = MESHVIS_NEVER;
    if (meshIdx_.vc != NO_MESH) SetMeshVisibilityMode(meshIdx_.vc, camera ? never : vcOnly);
    if (meshIdx_.cockpit != NO_MESH)
        SetMeshVisibilityMode(meshIdx_.cockpit, camera ? everywhere : externalOnly);
}

bool Atlantis::clbkLoadVC(int position) {
    vcPosition_ = position;  // remembered also for a position that is refused
    SetClipRadius(0.0);
    ShowCockpitMeshesFor(position);
    // The arm's cameras give the view only while their own positions are loaded.
    if (rms_) {
        if (position != VC_ARM_EE_CAMERA) rms_->SetEECameraView(false);
        if (position != VC_ARM_ELBOW_CAMERA) rms_->SetElbowCameraView(false);
    }

    auto resolve = [this](const Neighbour& n) {
        switch (n.condition) {
            case Neighbour::ODS:
                return hasODS_ ? n.value : n.otherwise;
            case Neighbour::ODS_OR_ARM:
                return hasODS_ || rms_ ? n.value : n.otherwise;
            case Neighbour::EXTERNAL_AIRLOCK:
                return HasExternalAirlock() ? n.value : n.otherwise;
            default:
                return n.value;
        }
    };
    auto setNeighbours = [&resolve](const std::array<Neighbour, 4>& n) {
        oapiVCSetNeighbours(resolve(n[0]), resolve(n[1]), resolve(n[2]), resolve(n[3]));
    };

    bool accepted = false;
    const VCPosition* crew = FindCrewPosition(position);
    if (crew) {
        accepted = true;
        ShowVCPositionName(crew->caption);
        SetCameraOffset(orbiterOffset_ + crew->eye);
        SetCameraDefaultDirection(crew->direction);
        if (crew->hudCentre) vcHUD_.hudcnt = orbiterOffset_ + *crew->hudCentre;
        setNeighbours(crew->neighbours);
        const auto& r = crew->rotation_deg;
        SetCameraRotationRange(r[0] * RAD, r[1] * RAD, r[2] * RAD, r[3] * RAD);
        if (const Leans* l = crew->leans)
            SetCameraMovement(l->forward, l->forwardPhi * RAD, l->forwardTheta * RAD, l->left,
                              l->leftPhi * RAD, l->leftTheta * RAD, l->right, l->rightPhi * RAD,
                              l->rightTheta * RAD);
        for (G group : crew->groups) panelGroups_[group].RegisterVC();
        for (OldPanel panel : crew->oldPanels) {
            if (panel == OLD_KEYBOARDS)
                for (auto& keyboard : keyboards_) keyboard->RegisterVC();
            else
                oldPanels_.RegisterVC(static_cast<OldStylePanels::Slot>(panel));
        }
    } else if (IsCameraPosition(position) &&
               ((position != VC_ARM_ELBOW_CAMERA && position != VC_ARM_EE_CAMERA) || rms_)) {
        accepted = true;
        const int c = position - 12;
        ShowVCPositionName(kCameraCaptions[c]);
        if (position == 12) {
            SetCameraOffset(orbiterOffset_ + _V(0.0, kODSCameraHeight_m, mission_->GetODSZPos()));
            SetCameraDefaultDirection(_V(0, 1, 0), PI);
        } else if (position <= 16) {
            SetCameraOffset(orbiterOffset_ + kPLBCameraEyes[c - 1]);
        } else if (position == VC_ARM_ELBOW_CAMERA) {
            rms_->SetElbowCameraView(true);
        } else {
            rms_->SetEECameraView(true);
        }
        setNeighbours(kCameraNeighbours[static_cast<std::size_t>(c)]);
    }

    if (IsCameraPosition(position)) {
        SetCameraRotationRange(0.0, 0.0, 0.0, 0.0);
        SetCameraMovement(_V(0, 0, 0), 0, 0, _V(0, 0, 0), 0, 0, _V(0, 0, 0), 0, 0);
        UpdatePLBCameras();
        HideMidDeck();
        panelGroups_[PG_AFT].HideAll();
    } else {
        ShowMidDeck();
        panelGroups_[PG_AFT].ShowAll();
    }

    if (crew && IsCrewPosition(position)) {
        oapiVCRegisterHUD(&vcHUD_);
        BindDisplayUnitMFDs(position);
        oldPanels_.UpdateVC();
    }
    oapiCameraSetCockpitDir(0.0, 0.0);
    return accepted;
}

void Atlantis::BindDisplayUnitMFDs(int position) {
    const VCPosition* crew = FindCrewPosition(position);
    auto withoutMFD = [crew](int id) {
        return crew == nullptr ||
               std::find(crew->withoutMFD.begin(), crew->withoutMFD.end(), id) != crew->withoutMFD.end();
    };
    mfdToMDU_.fill(-1);
    int next = 0;
    for (int id = 0; id < MDU_COUNT; ++id) {
        vc::MDU* mdu = mdus_[static_cast<std::size_t>(id)];
        if (mdu) {
            if (withoutMFD(id)) {
                mdu->SetMFD(-1);
            } else {
                mfdToMDU_[static_cast<std::size_t>(next)] = id;
                mdu->SetMFD(next++);
            }
        }
        oapiVCTriggerRedrawArea(-1, id + 1);
    }
}

bool Atlantis::clbkLoadGenericCockpit() {
    SetCameraOffset(orbiterOffset_ + EXTERNAL_CAMERA_POS);
    SetCameraDefaultDirection(_V(0, 0, 1));
    return true;
}

void Atlantis::clbkFocusChanged(bool getfocus, OBJHANDLE, OBJHANDLE) {
    if (getfocus) oapiDisableMFDMode(kDisabledMFDMode);
}

// ---- mouse and redraw events ----

bool Atlantis::clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    // The old-style panels' areas are theirs alone; the panel groups get every other id.
    if (const std::optional<bool> drawnByOld = oldPanels_.OnVCRedrawEvent(id, event, surf))
        return *drawnByOld;
    bool drawn = false;
    for (PanelGroupIndex group : PANEL_GROUP_REDRAW_ORDER)
        if (panelGroups_[group].OnVCRedrawEvent(id, event, surf)) drawn = true;
    return drawn;
}

void Atlantis::RegisterVCClickArea(int area, int mouseEvents, const VECTOR3& topLeft, const VECTOR3& topRight,
                                   const VECTOR3& bottomLeft, const VECTOR3& bottomRight) const {
    const VECTOR3& o = GetOrbiterCoGOffset();
    oapiVCRegisterArea(area, PANEL_REDRAW_NEVER, mouseEvents);
    oapiVCSetAreaClickmode_Quadrilateral(area, o + topLeft, o + topRight, o + bottomLeft, o + bottomRight);
}

bool Atlantis::clbkVCMouseEvent(int id, int event, VECTOR3& p) {
    bool taken = false;
    for (PanelGroupIndex group : PANEL_GROUP_MOUSE_ORDER) {
        if (panelGroups_[group].OnVCMouseEvent(id, event, p)) {
            taken = true;
            break;
        }
    }
    // The docking-system panel takes every area of its id range itself as well; a second delivery of
    // a click changes none of its push buttons or two-position switches.
    if (id >= 10000 && id <= 30000 && panelA7A8ODS_ && panelA7A8ODS_->OnVCMouseEvent(id, event, p)) taken = true;
    // Areas of the parts outside the panel groups answer for themselves.
    if (const std::optional<bool> takenByOld = oldPanels_.OnVCMouseEvent(id, event, p)) return *takenByOld;
    switch (id) {
        case Keyboard::AREA_LEFT:
            return keyboards_[Keyboard::LEFT]->OnVCMouseEvent(id, event, p);
        case Keyboard::AREA_RIGHT:
            return keyboards_[Keyboard::RIGHT]->OnVCMouseEvent(id, event, p);
        default:
            return taken;
    }
}

// ---- payload-bay cameras ----

void Atlantis::UpdatePLBCameras() {
    ApplyPLBCameraAnimations();
    AimPLBCameraView();
}

void Atlantis::ApplyPLBCameraAnimations() {
    VisitPLBCameraAnimations([this](UINT anim, double state) { SetAnimationState(anim, state); });
}

void Atlantis::AimPLBCameraView() {
    // Only the vessel whose cockpit the camera is in turns the view: the host's view belongs to the focus.
    if (!oapiCameraInternal() || oapiGetFocusObject() != GetHandle() || vcPosition_ < VC_FIRST_CAMERA ||
        vcPosition_ >= VC_FIRST_CAMERA + PLBD_CAMERAS)
        return;
    const int c = vcPosition_ - VC_FIRST_CAMERA;
    const double pan = GetPLBCameraPan(c);
    const double tilt = GetPLBCameraTilt(c);
    // Cameras A and D sit forward, B and C aft: their pan turns the other way round.
    const double a = ((c == 0 || c == 3) ? 90.0 - pan : -pan - 90.0) * RAD;
    const double e = (tilt - 90.0) * RAD;
    SetCameraDefaultDirection(_V(std::cos(a) * std::sin(e), std::cos(e), std::sin(e) * std::sin(a)));
    oapiCameraSetCockpitDir(0.0, 0.0);
}

// ---- visual, textures and the wing name ----

void Atlantis::clbkVisualCreated(VISHANDLE vis, int refcount) {
    oapiWriteLog("(Atlantis::clbkVisualCreated) Entered.");
    if (refcount <= 1) {
        visual_ = vis;
        orbiterDevMesh_ = meshIdx_.orbiter != NO_MESH ? GetDevMesh(vis, meshIdx_.orbiter) : nullptr;
        oapiWriteLog("GETTING DEVMESH");
        entryDevMesh_ = meshIdx_.entry != NO_MESH ? GetDevMesh(vis, meshIdx_.entry) : nullptr;
        if (mission_ && !mission_->GetOrbiterTextureName().empty())
            ApplyMissionTexture(mission_->GetOrbiterTextureName());
        // The new visual shows what the vessel kept while it had none.
        ApplyAnimationStates();
    }
    oapiWriteLog("(Atlantis::clbkVisualCreated) Leaving.");
}

void Atlantis::ApplyMissionTexture(const std::string& name) {
    // A texture that could not be loaded leaves the one the mesh has.
    if (!orbiterDevMesh_ || name.empty()) return;
    if (SURFHANDLE tex = oapiLoadTexture(name.c_str())) oapiSetTexture(orbiterDevMesh_, 1, tex);
}

void Atlantis::clbkVisualDestroyed(VISHANDLE vis, int) {
    // Device meshes belong to their visual: none outlives it.
    if (vis == visual_) {
        visual_ = nullptr;
        orbiterDevMesh_ = nullptr;
    }
    entryDevMesh_ = nullptr;
}

void Atlantis::PaintWingName(SURFHANDLE surface) const {
    if (surface == nullptr || wingName_.empty()) return;
    oapi::Sketchpad* skp = oapiGetSketchpad(surface);
    if (skp == nullptr) return;
    skp->SetTextColor(kWingNameColour);
    skp->SetBackgroundMode(oapi::Sketchpad::BK_TRANSPARENT);
    const int length = static_cast<int>(std::min(wingName_.size(), WING_NAME_LENGTH));
    for (const auto& copy : kWingNameCopies) {
        oapi::Font* font =
            oapiCreateFont(copy.height, true, "Arial", oapi::FONT_BOLD, copy.orientation_deg * 10);
        if (font == nullptr) continue;
        oapi::Font* previous = skp->SetFont(font);
        skp->SetTextAlign(copy.centred ? oapi::Sketchpad::CENTER : oapi::Sketchpad::LEFT);
        skp->Text(copy.x, copy.y, wingName_.c_str(), length);
        skp->SetFont(previous);
        oapiReleaseFont(font);
    }
    oapiReleaseSketchpad(skp);
}
