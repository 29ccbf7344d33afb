/*
 * Builds the panel's switches, covers, buttons and talkbacks from tables indexed by computer
 * column, gives them their places in the cockpit and wires the controls to discrete lines. The
 * constructor creates each component, hands it to the base class and keeps a plain pointer to it
 * for the later steps. RegisterVC and DefineVC must name the same click area, within which the
 * controls are told apart by their own rectangles. Realize goes through the kept pointers to join
 * outputs to bundles, and must finish that before the base class realizes the components.
 */
#include "panels/PanelO6.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <string>

#include "Atlantis.h"
#include "OrbiterWiring.h"

namespace vc {

namespace {

// A range along one direction of the click area, as a fraction of its width (u) or height (v),
// counted from the top left corner. Pairing a column span with a row span gives a mouse rectangle:
// GPC 1 in the power row becomes left 0.4798, top 0.5008, right 0.5473, bottom 0.557.
struct Span {
    float from, to;
};
using Rect = vc::MouseRect;

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {0.0315, 3.1412, 13.4523};
const VECTOR3 kTopRight = {0.7221, 3.1412, 13.4523};
// v runs from the top corners to the bottom ones, so it grows with z and slightly downwards. The
// middle of the area (u = v = 0.5) lies at (0.3768, 3.0768, 13.803).
const VECTOR3 kBottomLeft = {0.0315, 3.0124, 14.1537};
const VECTOR3 kBottomRight = {0.7221, 3.0124, 14.1537};

const VECTOR3 kSwitchAxis = {1.0, 0.0, 0.0};

// The GPC columns 1..5 (u) and rows (v) of the click area.
constexpr Span kColumns[PanelO6::GPCS] = {
    {0.4798f, 0.5473f}, {0.5587f, 0.6032f}, {0.6212f, 0.6657f}, {0.6828f, 0.7375f}, {0.7538f, 0.8021f}};
// The push buttons need columns of their own because they do not line up with the switches: column
// 1 starts at 0.4949 here but at 0.4798 in kColumns.
constexpr Span kIPLColumns[PanelO6::GPCS] = {
    {0.4949f, 0.5439f}, {0.5599f, 0.6079f}, {0.6268f, 0.6727f}, {0.6905f, 0.7396f}, {0.7554f, 0.8026f}};
// The open span ends at 0.5008, exactly where the closed span begins. If the two overlapped, an
// open cover would go on catching clicks meant for the switch beneath it.
constexpr Span kPowerRow = {0.5008f, 0.557f}, kPowerCoverOpenRow = {0.4808f, 0.5008f};
constexpr Span kOutputRow = {0.6438f, 0.7007f}, kOutputCoverOpenRow = {0.6238f, 0.6438f};
constexpr Span kIPLRow = {0.7365f, 0.7741f};
constexpr Span kModeRow = {0.8718f, 0.9117f};
constexpr Rect kIPLSourceRect = {0.8518f, 0.7391f, 0.8936f, 0.772f};
constexpr Rect kStarTrackerRects[2] = {{0.64f, 0.1767f, 0.7078f, 0.2315f},
                                       {0.7267f, 0.1767f, 0.7706f, 0.2315f}};

// Cockpit mesh groups, by GPC column 1..5.
constexpr UINT kPowerCoverGroups[PanelO6::GPCS] = {274, 275, 276, 277, 278};
// The group numbers do not run the same way in each row: power covers count up with the column,
// output covers count down. The place in the table ties a group to its computer, so sorting the
// numbers would animate the wrong part.
constexpr UINT kOutputCoverGroups[PanelO6::GPCS] = {283, 282, 281, 280, 279};
constexpr UINT kPowerGroups[PanelO6::GPCS] = {186, 185, 184, 183, 182};
constexpr UINT kOutputGroups[PanelO6::GPCS] = {175, 176, 177, 178, 179};
constexpr UINT kModeGroups[PanelO6::GPCS] = {151, 150, 149, 148, 147};
constexpr UINT kStarTrackerGroups[2] = {180, 181};
constexpr UINT kIPLSourceGroup = 152;

// [m] pivots of the switches and covers on the cockpit mesh: x by GPC column, (y, z) by row.
constexpr double kColumnX[PanelO6::GPCS] = {0.3668, 0.4089, 0.4442, 0.4797, 0.5171};
// Each pair is (y, z) and is completed by kColumnX. The power switch of GPC 2 and its cover both
// turn about (0.4089, 3.0641, 13.8066).
constexpr double kPowerYZ[2] = {3.0641, 13.8066}, kOutputYZ[2] = {3.0548, 13.8565};
constexpr double kModeYZ[2] = {3.0346, 13.9660};
const VECTOR3 kIPLSourcePivot = {0.6097, 3.0433, 13.9102};
const VECTOR3 kStarTrackerPivots[2] = {{0.4545, 3.1103, 13.6121}, {0.5051, 3.1103, 13.6121}};

// Talkbacks: 50 x 31 pixels each, drawn at (0, 0) of their area on the overhead texture.
constexpr int kTalkbackTexture = 42;
constexpr unsigned short kTalkbackWidth = 50, kTalkbackHeight = 31;
constexpr int kDoorTalkbackAreas[2] = {351, 352};
constexpr int kOutputTalkbackArea = 353;  //!< GPC 1; 2..5 follow
constexpr int kModeTalkbackArea = 358;    //!< GPC 1; 2..5 follow
struct TalkbackArea {
    int id;
    RECT rect;
};
// Ids 351 and 352 belong to the doors, 353 to 357 to the output talkbacks and 358 to 362 to the
// mode talkbacks. Every id passed to Size needs an entry here, because this table gives the id its
// rectangle on the texture.
constexpr TalkbackArea kTalkbackAreas[] = {
    {351, {0, 0, 50, 31}},     {352, {51, 0, 101, 31}},   {353, {101, 0, 151, 31}}, {354, {151, 0, 201, 31}},
    {355, {201, 0, 251, 31}},  {356, {0, 32, 50, 60}},    {357, {51, 32, 101, 60}}, {358, {101, 32, 151, 60}},
    {359, {151, 32, 201, 60}}, {360, {201, 32, 251, 60}}, {361, {0, 61, 50, 92}},   {362, {51, 61, 101, 92}},
};

// The first label goes to position 0, the next to position 1 and so on. The list must therefore
// follow the position order that the outputs in Realize rely on, and must not be longer than the
// control's number of positions.
template <class Control>
void SetLabels(Control* c, std::initializer_list<const char*> labels) {
    unsigned short p = 0;
    for (const char* label : labels) c->SetLabel(p++, label);
}

// Gives a switch or cover its moving mesh part, pivot and start state; the rotation axis is the
// same for all. Callers pass 0.5 for the GPC switches and 0.0 for the covers, the star-tracker
// switches and the IPL source.
void Place(BasicSwitch* sw, UINT group, const VECTOR3& pivot, double animState) {
    sw->SetMeshGroup(group);
    sw->SetReference(pivot, kSwitchAxis);
    sw->SetInitialAnimState(animState);
}

// Stores one mouse rectangle for each cover position, 0 closed and 1 open, both in the same
// column. Both must be stored before the final call, which puts the one for the current position
// into use.
void PlaceCover(StandardSwitchCover* cover, UINT group, const VECTOR3& pivot, Span column, Span closed,
                Span open) {
    Place(cover, group, pivot, 0.0);
    cover->SetMouseRegion(0, column.from, closed.from, column.to, closed.to);
    cover->SetMouseRegion(1, column.from, open.from, column.to, open.to);
    cover->OnPositionChange(cover->GetPosition());  // the rectangle of its present position
}

// The base stays at (0, 0) because each talkback draws into an area of its own, not at an offset
// within a shared one.
void Size(BasicTalkback* talkback, int area) {
    talkback->SetBase(0, 0);
    talkback->SetDimensions(kTalkbackWidth, kTalkbackHeight);
    talkback->AddRedrawEventArea(area);
}

}  // namespace

PanelO6::PanelO6(Atlantis* vessel) : AtlantisPanel(vessel, "O6") {
    // Read by whoever follows a panel's construction in the log.
    oapiWriteLog("(PanelO6::PanelO6) Enter constructor.");

    auto flood = std::make_unique<StdSwitch3>(vessel, "L GLRSHLD FLOOD");
    SetLabels(flood.get(), {"OFF", "VAR", "BRIGHT"});
    flood_ = AddComponent(std::move(flood));

    const char* doorNames[2] = {"STAR TRACKER -Y DOOR POSITION (tb)", "STAR TRACKER -Z DOOR POSITION (tb)"};
    for (std::size_t i = 0; i < 2; ++i) {
        doorTalkbacks_[i] = AddComponent(std::make_unique<Std2SegTalkback>(vessel, doorNames[i], 3));
        Size(doorTalkbacks_[i], kDoorTalkbackAreas[i]);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        auto sw = std::make_unique<StdSwitch3>(vessel, "S TRK DR CNTL SYS" + std::to_string(i + 1));
        SetLabels(sw.get(), {"CLOSE", "OFF", "OPEN"});
        // All setup through sw comes before the move into AddComponent, which leaves sw null.
        // Later code has to use starTracker_[i].
        Place(sw.get(), kStarTrackerGroups[i], kStarTrackerPivots[i], 0.0);
        const Rect& r = kStarTrackerRects[i];
        sw->SetMouseRegion(r.left, r.top, r.right, r.bottom);
        starTracker_[i] = AddComponent(std::move(sw));
    }

    for (std::size_t c = 0; c < GPCS; ++c) {
        const std::string n = std::to_string(c + 1);
        auto cover = std::make_unique<StandardSwitchCover>(vessel, "GPC_POWER_" + n + "_COVER");
        PlaceCover(cover.get(), kPowerCoverGroups[c], _V(kColumnX[c], kPowerYZ[0], kPowerYZ[1]), kColumns[c],
                   kPowerRow, kPowerCoverOpenRow);
        powerCover_[c] = AddComponent(std::move(cover));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        auto sw = std::make_unique<StdSwitch2>(vessel, "GPC POWER " + std::to_string(c + 1));
        SetLabels(sw.get(), {"ON", "OFF"});
        Place(sw.get(), kPowerGroups[c], _V(kColumnX[c], kPowerYZ[0], kPowerYZ[1]), 0.5);
        // This is the same rectangle the closed cover has, so which of the two takes the click
        // depends on the cover's position.
        sw->SetMouseRegion(kColumns[c].from, kPowerRow.from, kColumns[c].to, kPowerRow.to);
        power_[c] = AddComponent(std::move(sw));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        outputTalkbacks_[c] = AddComponent(
            std::make_unique<StandardTalkback>(vessel, "GPC Output " + std::to_string(c + 1) + " (tb)", 0));
        // The areas are consecutive: for GPC 3, c is 2 and the id is 353 + 2 = 355.
        Size(outputTalkbacks_[c], kOutputTalkbackArea + static_cast<int>(c));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        const std::string n = std::to_string(c + 1);
        auto cover = std::make_unique<StandardSwitchCover>(vessel, "GPC_OUTPUT_" + n + "_COVER");
        PlaceCover(cover.get(), kOutputCoverGroups[c], _V(kColumnX[c], kOutputYZ[0], kOutputYZ[1]),
                   kColumns[c], kOutputRow, kOutputCoverOpenRow);
        outputCover_[c] = AddComponent(std::move(cover));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        auto sw = std::make_unique<StdSwitch3>(vessel, "GPC OUTPUT " + std::to_string(c + 1));
        SetLabels(sw.get(), {"BACKUP", "NORMAL", "TERMINATE"});
        Place(sw.get(), kOutputGroups[c], _V(kColumnX[c], kOutputYZ[0], kOutputYZ[1]), 0.5);
        sw->SetMouseRegion(kColumns[c].from, kOutputRow.from, kColumns[c].to, kOutputRow.to);
        output_[c] = AddComponent(std::move(sw));
    }

    auto source = std::make_unique<StdSwitch3>(vessel, "IPL SOURCE");
    SetLabels(source.get(), {"MMU1", "OFF", "MMU2"});
    Place(source.get(), kIPLSourceGroup, kIPLSourcePivot, 0.0);
    source->SetMouseRegion(kIPLSourceRect.left, kIPLSourceRect.top, kIPLSourceRect.right,
                           kIPLSourceRect.bottom);
    iplSource_ = AddComponent(std::move(source));

    for (std::size_t c = 0; c < GPCS; ++c) {
        auto button = std::make_unique<PushButton>(vessel, "IPL" + std::to_string(c + 1));
        // A button gets only a rectangle; no mesh group or pivot is set, so nothing is animated
        // for it here.
        button->SetMouseRegion(kIPLColumns[c].from, kIPLRow.from, kIPLColumns[c].to, kIPLRow.to);
        ipl_[c] = AddComponent(std::move(button));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        modeTalkbacks_[c] = AddComponent(
            std::make_unique<Std2SegTalkback>(vessel, "GPC MODE " + std::to_string(c + 1) + " (tb)", 2));
        Size(modeTalkbacks_[c], kModeTalkbackArea + static_cast<int>(c));
    }
    for (std::size_t c = 0; c < GPCS; ++c) {
        auto sw = std::make_unique<StdSwitch3>(vessel, "GPC MODE " + std::to_string(c + 1));
        SetLabels(sw.get(), {"RUN", "STBY", "HALT"});
        Place(sw.get(), kModeGroups[c], _V(kColumnX[c], kModeYZ[0], kModeYZ[1]), 0.5);
        sw->SetMouseRegion(kColumns[c].from, kModeRow.from, kColumns[c].to, kModeRow.to);
        mode_[c] = AddComponent(std::move(sw));
    }
    oapiWriteLog("(PanelO6::PanelO6) Leave constructor.");
}

void PanelO6::RegisterVC() {
    oapiWriteLog("(PanelO6::RegisterVC) Begin registration.");
    AtlantisPanel::RegisterVC();
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP, kTopLeft, kTopRight,
                                     kBottomLeft, kBottomRight);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kTalkbackTexture);
    // The talkback areas ignore the mouse and are repainted on request, not every frame.
    for (const TalkbackArea& a : kTalkbackAreas)
        oapiVCRegisterArea(a.id, a.rect, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, texture);
}

void PanelO6::DefineVC() {
    oapiWriteLog("(PanelO6::Define VC)");
    // Ties mouse events of the area registered in RegisterVC to this panel; a different id here
    // would leave the controls without clicks.
    AddMouseEventArea(AREA_ID);
}

void PanelO6::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    discsignals::DiscreteBundle* starTracker = bm->CreateBundle(wiring::kFMCAStarTracker);
    std::array<discsignals::DiscreteBundle*, GPCS> columns{};
    // With one bundle per computer the line numbers are the same in every column, and the wiring
    // loop below differs only in columns[c].
    for (std::size_t c = 0; c < GPCS; ++c) columns[c] = bm->CreateBundle(wiring::kO6GPC[c]);
    discsignals::DiscreteBundle* iplSource = bm->CreateBundle(wiring::kO6IPL);

    // On a three-position switch output 1 goes with position 0 and output 2 with position 2. With
    // the labels CLOSE, OFF, OPEN the middle position therefore drives neither line.
    starTracker_[0]->ConnectPort(1, starTracker, wiring::kStarTrackerSys1Close);
    starTracker_[0]->ConnectPort(2, starTracker, wiring::kStarTrackerSys1Open);
    starTracker_[1]->ConnectPort(1, starTracker, wiring::kStarTrackerSys2Close);
    starTracker_[1]->ConnectPort(2, starTracker, wiring::kStarTrackerSys2Open);
    for (std::size_t c = 0; c < GPCS; ++c) {
        // The single output of a two-position switch goes with position 1, which is labelled OFF
        // here, so the line is set while the computer is switched off.
        power_[c]->ConnectPort(1, columns[c], wiring::kGPCPowerOff);
        output_[c]->ConnectPort(1, columns[c], wiring::kGPCOutputBackup);
        output_[c]->ConnectPort(2, columns[c], wiring::kGPCOutputTerminate);
        ipl_[c]->output.Connect(columns[c], wiring::kGPCIPL);
        mode_[c]->ConnectPort(1, columns[c], wiring::kGPCModeRun);
        mode_[c]->ConnectPort(2, columns[c], wiring::kGPCModeHalt);
    }
    iplSource_->ConnectPort(1, iplSource, wiring::kIPLSourceMMU1);
    iplSource_->ConnectPort(2, iplSource, wiring::kIPLSourceMMU2);
    // Last: every switch then drives its lines from its present (possibly restored) position.
    AtlantisPanel::Realize();
}

}  // namespace vc
