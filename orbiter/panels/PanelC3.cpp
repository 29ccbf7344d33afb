/*
 * Builds a panel of 24 push-button indicators, levers, switches and covered push buttons, and
 * wires them to lines of discrete bundles. The constant tables give names, mesh groups, click
 * rectangles and reference points, and the constructor creates the components from them.
 * RegisterVC and DefineVC set up the click area and the light areas, and Realize connects the
 * ports before it calls the base class. The loops pair table rows with component arrays by index,
 * so the order of a table also decides what is wired where.
 */
#include "panels/PanelC3.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <string>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"

namespace vc {

namespace {

using Rect = vc::MouseRect;

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {-0.2732771, 1.76045, 14.35651};
const VECTOR3 kTopRight = {0.2732771, 1.76045, 14.35651};
const VECTOR3 kBottomLeft = {-0.2732771, 1.69551, 13.73551};
const VECTOR3 kBottomRight = {0.2732771, 1.69551, 13.73551};

constexpr int kLightTexture = 3;
constexpr unsigned short kLightWidth = 42, kLightHeight = 14;

//! [pixels] top-left corner of each indicator's light on the texture.
const int kLightCorners[PanelC3::PBIS][2] = {
    {155, 888},  {250, 887},  {344, 888},  {434, 889},  {527, 889},  {622, 889},  {157, 1089}, {247, 1089},
    {339, 1090}, {440, 1089}, {531, 1090}, {623, 1090}, {156, 1186}, {249, 1186}, {338, 1187}, {439, 1186},
    {530, 1185}, {624, 1185}, {158, 1284}, {249, 1284}, {339, 1285}, {441, 1284}, {531, 1285}, {624, 1285},
};

//! Mouse rectangles of the indicators; 7, 8 and 9 have none and cannot be pressed here.
struct PBIRect {
    int n;
    Rect rect;
};
const PBIRect kPBIRects[] = {
    {1, {0.07554f, 0.421567f, 0.107636f, 0.455563f}},   {2, {0.129797f, 0.423483f, 0.160799f, 0.45658f}},
    {3, {0.181586f, 0.424022f, 0.213814f, 0.455769f}},  {4, {0.231808f, 0.423959f, 0.263971f, 0.456584f}},
    {5, {0.285346f, 0.423488f, 0.314472f, 0.455417f}},  {6, {0.336988f, 0.42307f, 0.370935f, 0.457239f}},
    {10, {0.23509f, 0.526461f, 0.268066f, 0.560655f}},  {11, {0.285877f, 0.527114f, 0.319531f, 0.56021f}},
    {12, {0.337574f, 0.527336f, 0.372188f, 0.560061f}}, {13, {0.075623f, 0.576277f, 0.110736f, 0.611008f}},
    {14, {0.128061f, 0.576498f, 0.160462f, 0.609389f}}, {15, {0.179329f, 0.576932f, 0.211752f, 0.609589f}},
    {16, {0.235932f, 0.57586f, 0.267935f, 0.609234f}},  {17, {0.288161f, 0.576933f, 0.318657f, 0.608937f}},
    {18, {0.341027f, 0.575933f, 0.372842f, 0.608609f}}, {19, {0.076191f, 0.627008f, 0.109321f, 0.661322f}},
    {20, {0.128366f, 0.626492f, 0.159067f, 0.660411f}}, {21, {0.177013f, 0.626544f, 0.213859f, 0.661142f}},
    {22, {0.233781f, 0.625428f, 0.26947f, 0.661436f}},  {23, {0.284747f, 0.627472f, 0.318325f, 0.66134f}},
    {24, {0.336868f, 0.626517f, 0.373105f, 0.660984f}},
};

struct LeverSpec {
    const char* name;
    // Indexed by lever position; position 1 is the middle one, where each lever starts.
    const char* labels[3];
    UINT meshGroup;
    const discsignals::BundleSpec* bundle;
    Rect rect;
    VECTOR3 reference;
};
// Order matters: Realize wires the first two rows as OMS arm levers and the last two as probe
// levers, by index alone.
const LeverSpec kLevers[4] = {
    {"LOMS Arm",
     {"OFF", "ARM/PRESS", "ARM"},
     108,
     &wiring::kLOMS,
     {0.063487f, 0.07091f, 0.117992f, 0.173581f},
     {-0.2114868, 1.728119, 14.29085}},
    {"ROMS Arm",
     {"OFF", "ARM/PRESS", "ARM"},
     109,
     &wiring::kROMS,
     {0.117992f, 0.07091f, 0.17936f, 0.173581f},
     {-0.1716415, 1.728119, 14.29085}},
    {"LADP Deploy",
     {"STOW", "DEPLOY", "DEPLOY/HEAT"},
     130,
     &wiring::kAirDataProbes[0],
     {0.080556f, 0.75368f, 0.148883f, 0.864232f},
     {-0.2114868, 1.680126, 13.8549}},
    {"RADP Deploy",
     {"STOW", "DEPLOY", "DEPLOY/HEAT"},
     131,
     &wiring::kAirDataProbes[1],
     {0.148883f, 0.75368f, 0.208679f, 0.864232f},
     {-0.1716415, 1.680126, 13.8549}},
};

struct SwitchSpec {
    const char* name;
    UINT meshGroup;
    const discsignals::BundleSpec* bundle;
    Rect rect;
    VECTOR3 reference;
};
const SwitchSpec kStowEnable[2] = {
    {"LADP Stow Enable",
     117,
     &wiring::kAirDataProbes[0],
     {0.06372f, 0.255919f, 0.126235f, 0.321174f},
     {-0.2114868, 1.715764, 14.18536}},
    {"RADP Stow Enable",
     118,
     &wiring::kAirDataProbes[1],
     {0.126235f, 0.255919f, 0.189637f, 0.321174f},
     {-0.1716415, 1.715764, 14.18536}},
};
const SwitchSpec kLimitShutDown = {"MAIN ENGINE LIMIT SHUT DN",
                                   120,
                                   &wiring::kC3LimitsSSMEPB,
                                   {0.302924f, 0.241994f, 0.357174f, 0.322577f},
                                   {-0.4785, 1.7175, 14.181}};

struct GuardedButtonSpec {
    const char* cover;
    const char* button;
    UINT coverGroup, buttonGroup;
    // The closed cover's click rectangle surrounds the button's, and the open one lies above it.
    // For the left button, v runs from 0.283 to 0.344 closed and from 0.236 to 0.272 open, while
    // the button takes 0.296 to 0.331, so the open cover does not overlap it.
    Rect closed, open, buttonRect;
    VECTOR3 coverReference, buttonReference;
    unsigned short line;
};
const GuardedButtonSpec kGuardedButtons[3] = {
    {"SSME Left S/D PB Cover",
     "SSME Left S/D PB",
     1363,
     1295,
     {0.374513f, 0.282742f, 0.428198f, 0.344442f},
     {0.368484f, 0.236416f, 0.423421f, 0.272399f},
     {0.380817f, 0.295599f, 0.420386f, 0.331035f},
     {-0.0545, 1.7466, 14.1836},
     {-0.0545, 1.7466, 14.1623},
     2},
    {"SSME Ctr S/D PB Cover",
     "SSME Ctr S/D PB",
     1364,
     1294,
     {0.441879f, 0.260643f, 0.496332f, 0.321328f},
     {0.440854f, 0.217779f, 0.493692f, 0.257521f},
     {0.448899f, 0.27636f, 0.488503f, 0.3107f},
     {-0.0174, 1.7466, 14.1954},
     {-0.0174, 1.7466, 14.1736},
     3},
    // The right button sits under its cover like the other two (x as the cover's).
    {"SSME Right S/D PB Cover",
     "SSME Right S/D PB",
     1365,
     1296,
     {0.51157f, 0.281802f, 0.563658f, 0.340997f},
     {0.514202f, 0.240377f, 0.563319f, 0.277074f},
     {0.515987f, 0.296511f, 0.556983f, 0.331199f},
     {0.0197, 1.7466, 14.1826},
     {0.0197, 1.7466, 14.16},
     4},
};

// Directions in the vessel frame (x right, y up, z forward): levers, switches and covers turn
// about x, levers are pulled along y, and push buttons have their direction along z.
const VECTOR3 kSwitchAxis = {1.0, 0.0, 0.0};
const VECTOR3 kButtonDirection = {0.0, 0.0, 1.0};
const VECTOR3 kPullDirection = {0.0, 1.0, 0.0};

// Bundles in the order Realize creates or finds them.
const discsignals::BundleSpec* const kBundles[] = {
    &wiring::kDAPPBIs[0],       &wiring::kDAPPBIs[1],       &wiring::kLOMS,           &wiring::kROMS,
    &wiring::kAirDataProbes[0], &wiring::kAirDataProbes[1], &wiring::kC3LimitsSSMEPB,
};

}  // namespace

PanelC3::PanelC3(Atlantis* vessel) : AtlantisPanel(vessel, "C3") {
    // Indicators are numbered from 1 to 24 and stored one lower, so A6_PBI1 is in slot 0.
    for (int n = 1; n <= PBIS; ++n)
        pbis_[static_cast<std::size_t>(n - 1)] =
            AddComponent(std::make_unique<PushButtonIndicator>(vessel, "A6_PBI" + std::to_string(n)));

    // Shared by the OMS and probe levers. Ownership passes to AddComponent, and the pointer it
    // returns is what the panel keeps for DefineVC and Realize.
    auto addLever = [&](const LeverSpec& spec) {
        auto lever = std::make_unique<LockableLever3>(vessel, spec.name);
        for (unsigned short p = 0; p < 3; ++p) lever->SetLabel(p, spec.labels[p]);
        lever->SetInitialPosition(1);
        lever->SetMeshGroup(spec.meshGroup);
        // Output 1 answers to the middle position, which is why Realize puts port 1 on the
        // ARM/PRESS and DEPLOY lines. OFF and STOW have no line of their own and drive neither.
        lever->SetOutputPosition(1, 1);
        return AddComponent(std::move(lever));
    };
    levers_[0] = addLever(kLevers[0]);
    levers_[1] = addLever(kLevers[1]);
    for (std::size_t i = 0; i < stowEnable_.size(); ++i) {
        auto sw = std::make_unique<StdSwitch2>(vessel, kStowEnable[i].name);
        sw->SetLabel(0, "INHIBIT");
        sw->SetLabel(1, "ENABLE");
        sw->SetMeshGroup(kStowEnable[i].meshGroup);
        stowEnable_[i] = AddComponent(std::move(sw));
    }
    // Added after the stow switches, yet kept at the same index as in kLevers, which DefineVC and
    // Realize count on.
    levers_[2] = addLever(kLevers[2]);
    levers_[3] = addLever(kLevers[3]);

    auto limitShutDown = std::make_unique<StdSwitch3>(vessel, kLimitShutDown.name);
    limitShutDown->SetLabel(0, "INHIBIT");
    limitShutDown->SetLabel(1, "AUTO");
    limitShutDown->SetLabel(2, "ENABLE");
    // Starts in AUTO, the position with no line of its own: Realize connects just INHIBIT and
    // ENABLE.
    limitShutDown->SetInitialPosition(1);
    limitShutDown->SetMeshGroup(kLimitShutDown.meshGroup);
    limitShutDown_ = AddComponent(std::move(limitShutDown));

    for (std::size_t i = 0; i < covers_.size(); ++i) {
        auto cover = std::make_unique<StandardSwitchCover>(vessel, kGuardedButtons[i].cover);
        cover->SetMeshGroup(kGuardedButtons[i].coverGroup);
        covers_[i] = AddComponent(std::move(cover));
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto button = std::make_unique<PushButton>(vessel, kGuardedButtons[i].button);
        button->SetMeshGroup(kGuardedButtons[i].buttonGroup);
        buttons_[i] = AddComponent(std::move(button));
    }
}

void PanelC3::RegisterVC() {
    oapiWriteLog("Registering Panel C3");
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kLightTexture);
    for (int n = 1; n <= PBIS; ++n) {
        const int* c = kLightCorners[n - 1];
        // The lights share one size, so only the corner is in the table: indicator 1 covers x 155
        // to 197 and y 888 to 902.
        const RECT target{c[0], c[1], c[0] + kLightWidth, c[1] + kLightHeight};
        // These areas are for drawing alone and ignore the mouse; clicks on the indicators arrive
        // through AREA_ID. The number AREA_ID + n must match the one DefineVC gives the indicator,
        // or its redraw events do not reach it.
        oapiVCRegisterArea(AREA_ID + n, target, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE,
                           texture);
    }
}

void PanelC3::DefineVC() {
    oapiWriteLog("PanelC3: DefineVC called");
    AddMouseEventArea(AREA_ID);

    const SURFHANDLE lights = GetModuleResources().pbiLightsSurface;
    for (int n = 1; n <= PBIS; ++n) {
        PushButtonIndicator* pbi = GetPBI(n);
        pbi->AddRedrawEventArea(AREA_ID + n);
        pbi->SetSourceImage(lights);
        pbi->SetBase(0, 0);
        // The two states are strips of one image: the one for true fills rows 0 to 13, the one for
        // false starts right below it at row 14.
        pbi->SetSourceCoords(true, 0, 0);
        pbi->SetSourceCoords(false, 0, kLightHeight);
        pbi->SetDimensions(kLightWidth, kLightHeight);
    }
    for (const PBIRect& r : kPBIRects)
        GetPBI(r.n)->SetMouseRegion(r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);

    auto place = [](BasicSwitch* sw, const Rect& r, const VECTOR3& reference) {
        sw->SetMouseRegion(r.left, r.top, r.right, r.bottom);
        sw->SetReference(reference, kSwitchAxis);
        sw->SetInitialAnimState(0.5);
    };
    for (std::size_t i = 0; i < levers_.size(); ++i) {
        place(levers_[i], kLevers[i].rect, kLevers[i].reference);
        levers_[i]->SetPullDirection(kPullDirection);
    }
    for (std::size_t i = 0; i < stowEnable_.size(); ++i)
        place(stowEnable_[i], kStowEnable[i].rect, kStowEnable[i].reference);
    place(limitShutDown_, kLimitShutDown.rect, kLimitShutDown.reference);

    for (std::size_t i = 0; i < covers_.size(); ++i) {
        const GuardedButtonSpec& spec = kGuardedButtons[i];
        StandardSwitchCover* cover = covers_[i];
        cover->SetMouseRegion(0, spec.closed.left, spec.closed.top, spec.closed.right, spec.closed.bottom);
        cover->SetMouseRegion(1, spec.open.left, spec.open.top, spec.open.right, spec.open.bottom);
        cover->SetReference(spec.coverReference, kSwitchAxis);
        cover->SetInitialAnimState(0.5);
        // The rectangle of the cover's present position, which it may have taken from the scenario.
        cover->OnPositionChange(cover->GetPosition());

        PushButton* button = buttons_[i];
        button->SetMouseRegion(spec.buttonRect.left, spec.buttonRect.top, spec.buttonRect.right,
                               spec.buttonRect.bottom);
        button->SetReference(spec.buttonReference, kButtonDirection);
    }
}

void PanelC3::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    // Creating all bundles here in one fixed order keeps that order independent of the connecting
    // code below, which asks for the same specs again.
    for (const discsignals::BundleSpec* b : kBundles) bm->CreateBundle(*b);
    auto bundle = [bm](const discsignals::BundleSpec* spec) { return bm->CreateBundle(*spec); };

    for (int n = 1; n <= PBIS; ++n) {
        if (n <= 16)
            GetPBI(n)->ConnectAll(bundle(&wiring::kDAPPBIs[0]), static_cast<unsigned short>(n - 1));
        else
            GetPBI(n)->ConnectAll(bundle(&wiring::kDAPPBIs[1]), static_cast<unsigned short>(n - 17));
    }
    for (std::size_t i = 0; i < levers_.size(); ++i) {
        discsignals::DiscreteBundle* b = bundle(kLevers[i].bundle);
        if (i < 2) {
            // OMS arm: ARM on line 0, ARM/PRESS on line 1.
            levers_[i]->ConnectPort(2, b, 0);
            levers_[i]->ConnectPort(1, b, 1);
        } else {
            // Probe deploy: DEPLOY/HEAT on line 1, DEPLOY on line 2.
            levers_[i]->ConnectPort(2, b, 1);
            levers_[i]->ConnectPort(1, b, 2);
        }
    }
    for (std::size_t i = 0; i < stowEnable_.size(); ++i)
        stowEnable_[i]->ConnectPort(1, bundle(kStowEnable[i].bundle), 0);
    discsignals::DiscreteBundle* limits = bundle(&wiring::kC3LimitsSSMEPB);
    // Port 1 is INHIBIT here, not the middle position as on the levers, since this switch keeps
    // the usual outputs: 1 at position 0 and 2 at position 2. In AUTO it drives neither line.
    limitShutDown_->ConnectPort(1, limits, 0);
    limitShutDown_->ConnectPort(2, limits, 1);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->output.Connect(limits, kGuardedButtons[i].line);

    // Comes last so that the base class finds the ports already connected.
    AtlantisPanel::Realize();
}

}  // namespace vc
