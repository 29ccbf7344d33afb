/*
 * Sets up a panel that brings its own mesh, driven by tables of switches, buttons and lights. One
 * index ties a table row to its component through the constructor, DefineVC and Realize, so the
 * order of the rows is part of the wiring. AddMeshes has to come before the calls that use the
 * mesh index, namely visibility and animations. After Realize the signals flow through the
 * connected lines alone: buttons and a few switches drive commands, while the lights follow the
 * lines of the control unit and the lamp test.
 */
#include "panels/PanelA7A8ODS.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"
#include "panels/PanelA7A8ODSLights.h"
#include "panels/PanelMesh.h"

namespace vc {

namespace {

// Marks a switch that has no mesh group: it exists as a component but gets no reference point and
// no mouse rectangle.
constexpr UINT kNoGroup = static_cast<UINT>(-1);

//! A switch of the panel: its kind, labels and, for the operable ones, its place.
struct SwitchSpec {
    const char* name;
    // Chooses between StdSwitch3 and StdSwitch2. A row with a line must have false here, because
    // Realize casts that switch to StdSwitch2.
    bool threePosition;
    bool labelled;  //!< "OFF" / "ON"
    UINT meshGroup;
    float rect[4];  //!< left u, top v, right u, bottom v in the mouse area
    // Only y and z are stored: the axis runs along x, so any x describes the same axis and
    // DefineVC passes 0.
    double refY, refZ;
    short line;  //!< "PANELA8A3_TO_DSCU_A" line set in "ON", or -1
};
// Rows of the operable switches (reference point and mouse band).
constexpr double kRow1Y = 2.443722, kRow1Z = 12.41595;
constexpr double kRow2Y = 2.370605, kRow2Z = 12.43914;
// The heights agree with the mouse bands. Row 1 lies 2.5048 - 2.443722 = 0.0611 m below the top of
// a click area 0.3773 m high, a fraction of 0.162 and thus inside its band of 0.124 to 0.197.
constexpr double kRow3Y = 2.297854, kRow3Z = 12.46215;
const SwitchSpec kSwitches[30] = {
    {"SYSTEM POWER MNA", true, false, kNoGroup, {}, 0, 0, -1},
    {"SYSTEM POWER MNB", true, false, kNoGroup, {}, 0, 0, -1},
    {"PYRO POWER MNA", false, false, kNoGroup, {}, 0, 0, -1},
    {"PYRO POWER MNC", false, false, kNoGroup, {}, 0, 0, -1},
    {"SYS1 VENT ISOL", true, false, kNoGroup, {}, 0, 0, -1},
    {"SYS1 VENT", true, false, kNoGroup, {}, 0, 0, -1},
    {"SYS2 VENT ISOL", true, false, kNoGroup, {}, 0, 0, -1},
    {"SYS2 VENT", true, false, kNoGroup, {}, 0, 0, -1},
    {"PSU POWER MNA", false, false, kNoGroup, {}, 0, 0, -1},
    {"PSU POWER MNB", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS AIRLOCK 1-4", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS AIRLOCK 2-3", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS DOCKING TRUSS FWD", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS DOCKING TRUSS AFT", false, false, kNoGroup, {}, 0, 0, -1},
    {"ARLK/TNL FAN A", false, false, kNoGroup, {}, 0, 0, -1},
    {"ARLK/TNL FAN B", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS C/L VESTIBULE PORT", false, false, kNoGroup, {}, 0, 0, -1},
    {"LIGHTS C/L VESTIBULE STBD", false, false, kNoGroup, {}, 0, 0, -1},
    {"CNTL PNL PWR A", false, true, 41, {0.081f, 0.124f, 0.094f, 0.197f}, kRow1Y, kRow1Z, -1},
    {"CNTL PNL PWR B", false, true, 42, {0.161f, 0.124f, 0.174f, 0.197f}, kRow1Y, kRow1Z, -1},
    {"CNTL PNL PWR C", false, true, 43, {0.241f, 0.124f, 0.254f, 0.197f}, kRow1Y, kRow1Z, -1},
    {"HTRS/DCU PWR H1", false, true, 46, {0.078f, 0.3215f, 0.095f, 0.3935f}, kRow2Y, kRow2Z, -1},
    {"HTRS/DCU PWR H2/DCU", false, true, 45, {0.158f, 0.3215f, 0.175f, 0.3935f}, kRow2Y, kRow2Z, -1},
    {"HTRS/DCU PWR H3/DCU", false, true, 44, {0.238f, 0.3215f, 0.255f, 0.3935f}, kRow2Y, kRow2Z, -1},
    {"APDS PWR A", false, true, 47, {0.076f, 0.519f, 0.095f, 0.59f}, kRow3Y, kRow3Z, 9},
    {"APDS PWR B", false, true, 48, {0.156f, 0.519f, 0.175f, 0.59f}, kRow3Y, kRow3Z, 10},
    {"APDS PWR C", false, true, 49, {0.236f, 0.519f, 0.255f, 0.59f}, kRow3Y, kRow3Z, 11},
    {"PYROS Ap", false, false, 52, {0.742f, 0.124f, 0.76f, 0.197f}, kRow1Y, kRow1Z, -1},
    {"PYROS Bp", false, false, 51, {0.822f, 0.124f, 0.84f, 0.197f}, kRow1Y, kRow1Z, -1},
    {"PYROS Cp", false, false, 50, {0.902f, 0.124f, 0.92f, 0.197f}, kRow1Y, kRow1Z, -1},
};
const VECTOR3 kSwitchAxis{-1.0, 0.0, 0.0};

struct ButtonSpec {
    const char* name;
    UINT meshGroup;
    float rect[4];
};
// Four columns and two rows of control-unit buttons beside the lamp test.
constexpr float kCol[5] = {0.625f, 0.708f, 0.7875f, 0.8674f, 0.949f};
// Each pair is the top and bottom edge of a row. The columns share edges instead: button c spans
// kCol[c] to kCol[c + 1], so four columns need five values and leave no gap between them.
constexpr float kTopRow[2] = {0.787f, 0.851f}, kBottomRow[2] = {0.903f, 0.962f};
const ButtonSpec kButtons[PanelA7A8ODS::BUTTONS] = {
    {"LAMP TEST", 82, {0.143f, 0.792f, 0.225f, 0.853f}},
    {"POWER ON", 71, {kCol[0], kTopRow[0], kCol[1], kTopRow[1]}},
    {"POWER OFF", 72, {kCol[1], kTopRow[0], kCol[2], kTopRow[1]}},
    {"RING OUT", 73, {kCol[2], kTopRow[0], kCol[3], kTopRow[1]}},
    {"RING IN", 74, {kCol[3], kTopRow[0], kCol[4], kTopRow[1]}},
    {"APDS CIRC PROT OFF", 78, {kCol[0], kBottomRow[0], kCol[1], kBottomRow[1]}},
    {"CLOSE HOOKS", 77, {kCol[1], kBottomRow[0], kCol[2], kBottomRow[1]}},
    {"CLOSE LATCHES", 76, {kCol[2], kBottomRow[0], kCol[3], kBottomRow[1]}},
    {"FIXER OFF", 75, {kCol[3], kBottomRow[0], kCol[4], kBottomRow[1]}},
};
// Not a unit vector: its length is about 0.0041.
const VECTOR3 kPushDirection{0.0, -0.000921, -0.00399};

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft{0.254716, 2.5048, 12.399};
const VECTOR3 kTopRight{-0.265916, 2.5048, 12.399};
const VECTOR3 kBottomLeft{0.254716, 2.12746, 12.5175};
const VECTOR3 kBottomRight{-0.265916, 2.12746, 12.5175};
constexpr int kLightTexture = 2;
// One area covers all the lights, and each light draws at its own offset inside it.
const RECT kLightArea{0, 0, 334, 609};

}  // namespace

PanelA7A8ODS::PanelA7A8ODS(Atlantis* vessel) : AtlantisPanel(vessel, "A7A3/A8A3") {
    // Loaded here because both AddMeshes and the texture lookup in RegisterVC need the template.
    meshTemplate_ = oapiLoadMeshGlobal("Orvex/ODSVC");
    for (int i = 0; i < LIGHTS; ++i)
        lights_[static_cast<std::size_t>(i)] =
            AddComponent(std::make_unique<StandardLight>(vessel, a7a8ods::kLights[i].name));
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const SwitchSpec& spec = kSwitches[i];
        // Three-position switches skip labels, output position and mesh group. All such rows have
        // kNoGroup; one made operable would also need its mesh group set in this branch.
        if (spec.threePosition) {
            switches_[i] = AddComponent(std::make_unique<StdSwitch3>(vessel, spec.name));
            continue;
        }
        auto sw = std::make_unique<StdSwitch2>(vessel, spec.name);
        if (spec.labelled) {
            sw->SetLabel(0, "OFF");
            sw->SetLabel(1, "ON");
        }
        // Position 1 is "ON", the position in which the switch sets its line.
        if (spec.line >= 0) sw->SetOutputPosition(1);
        if (spec.meshGroup != kNoGroup) sw->SetMeshGroup(spec.meshGroup);
        switches_[i] = AddComponent(std::move(sw));
    }
    for (int i = 0; i < BUTTONS; ++i) {
        auto button = std::make_unique<PushButton>(vessel, kButtons[i].name);
        button->SetMeshGroup(kButtons[i].meshGroup);
        buttons_[static_cast<std::size_t>(i)] = AddComponent(std::move(button));
    }
}

void PanelA7A8ODS::AddMeshes(const VECTOR3& offset) {
    // The same meshIndex_ later serves SetMeshVisibility and DefineVCAnimations.
    AddVCOnlyMesh(GetVessel(), meshTemplate_, offset, meshIndex_);
}

void PanelA7A8ODS::SetMeshVisibility(bool visible) {
    SetVCOnlyMeshVisible(GetVessel(), meshIndex_, visible);
}

// The index passed in is ignored on purpose: the mesh groups in the tables, such as 41 or 82,
// count within this panel's own mesh, so the animations must refer to meshIndex_.
void PanelA7A8ODS::DefineVCAnimations(UINT) {
    oapiWriteLog("PANEL A7/A8:\tDefine VC Animations");
    AtlantisPanel::DefineVCAnimations(meshIndex_);
}

void PanelA7A8ODS::RegisterVC() {
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_MOUSE, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP, kTopLeft, kTopRight,
                                     kBottomLeft, kBottomRight);
    // The texture comes from the panel's own mesh template, not from the cockpit mesh.
    oapiVCRegisterArea(AREA_LIGHTS, kLightArea, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_BACKGROUND,
                       oapiGetTextureHandle(meshTemplate_, kLightTexture));
}

void PanelA7A8ODS::DefineVC() {
    oapiWriteLog("Panel A7/A8:\tDefine VC");
    AddMouseEventArea(AREA_MOUSE);
    const SURFHANDLE images = GetModuleResources().odsButtonsSurface;
    for (int i = 0; i < LIGHTS; ++i) {
        const a7a8ods::LightImage& l = a7a8ods::kLights[i];
        StandardLight* light = lights_[static_cast<std::size_t>(i)];
        // All lights share this area number, so a redraw event for it concerns each of them.
        light->AddRedrawEventArea(AREA_LIGHTS);
        light->SetSourceImage(images);
        // The lit image sits in the source at the same coordinates as the light in the area, so
        // litX and litY serve as both target and source; only the unlit image has a place of its
        // own.
        light->SetBase(l.litX, l.litY);
        light->SetSourceCoords(true, l.litX, l.litY);
        light->SetSourceCoords(false, l.unlitX, l.unlitY);
        light->SetDimensions(l.small ? a7a8ods::kSmallWidth : a7a8ods::kWidth,
                             l.small ? a7a8ods::kSmallHeight : a7a8ods::kHeight);
    }
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const SwitchSpec& spec = kSwitches[i];
        if (spec.meshGroup == kNoGroup) continue;  // not operable from the cockpit
        switches_[i]->SetMouseRegion(spec.rect[0], spec.rect[1], spec.rect[2], spec.rect[3]);
        // Rows without a mesh group were skipped above, so the zero reference values in their
        // table entries are never used.
        switches_[i]->SetReference(_V(0.0, spec.refY, spec.refZ), kSwitchAxis);
    }
    for (int i = 0; i < BUTTONS; ++i) {
        const float* r = kButtons[i].rect;
        PushButton* button = buttons_[static_cast<std::size_t>(i)];
        button->SetMouseRegion(r[0], r[1], r[2], r[3]);
        button->SetDirection(kPushDirection);
    }
}

void PanelA7A8ODS::Realize() {
    oapiWriteLog("Panel A7/A8:\tRealize()");
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    discsignals::DiscreteBundle* lampTest = bm->CreateBundle(wiring::kPanelA7);
    // Without the lamp-test line the panel still shows the control unit's lines.
    if (lampTest == nullptr) oapiWriteLog("Panel A7/A8:\tError creating internal cables.");
    discsignals::DiscreteBundle* a = bm->CreateBundle(wiring::kDSCUToPanelA8A3A);
    discsignals::DiscreteBundle* b = bm->CreateBundle(wiring::kDSCUToPanelA8A3B);
    discsignals::DiscreteBundle* commands = bm->CreateBundle(wiring::kPanelA8A3ToDSCUA);
    for (int i = 0; i < LIGHTS; ++i) {
        const a7a8ods::LightImage& l = a7a8ods::kLights[i];
        StandardLight* light = lights_[static_cast<std::size_t>(i)];
        // Input 0 is the light's own line from the control unit, on the first or second bundle as
        // the table says. Input 1 is the common lamp-test line, which reaches every light at once.
        light->ConnectLight(0, l.bundle == 'A' ? a : b, l.line);
        if (lampTest != nullptr) light->ConnectLight(1, lampTest, 0);
    }
    // The button drives the very line that the lights listen to on input 1, so the lamp test works
    // within the panel without the control unit.
    if (lampTest != nullptr) buttons_[0]->output.Connect(lampTest, 0);
    for (int i = 1; i < BUTTONS; ++i)
        buttons_[static_cast<std::size_t>(i)]->output.Connect(commands, static_cast<unsigned short>(i - 1));
    // The cast below relies on the table: rows with a line are two-position, so the constructor
    // made them StdSwitch2. A three-position row with a line would make the cast invalid.
    for (std::size_t i = 0; i < switches_.size(); ++i)
        if (kSwitches[i].line >= 0)
            static_cast<StdSwitch2*>(switches_[i])->ConnectPort(1, commands, static_cast<unsigned short>(kSwitches[i].line));
    // The components realize on connected lines, so a loaded switch position drives its line at once.
    AtlantisPanel::Realize();
    oapiWriteLog("Panel A7/A8:\tRealize done.");
}

}  // namespace vc
