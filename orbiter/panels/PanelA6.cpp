/*
 * Links the cockpit controls of one aft panel to discrete signal lines. The constructor creates
 * the components and keeps plain pointers to them, RegisterVC and DefineVC give them texture areas
 * and mouse rectangles under matching area numbers, and Realize connects them to bundles before
 * the base class realizes them. Latch switches and talkbacks end on two bundles of the panel
 * itself, and OnPreStep copies between those and the bundles of the group chosen by the selector.
 * It works on line addresses cached by ReadLines, which hold until the wiring changes. The
 * push-button indicators take no part in that step and sit directly on their own bundles.
 */
#include "panels/PanelA6.h"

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
const VECTOR3 kTopLeft = {0.262, 2.892, 12.277};
const VECTOR3 kTopRight = {0.789, 2.892, 12.277};
const VECTOR3 kBottomLeft = {0.262, 2.511, 12.397};
const VECTOR3 kBottomRight = {0.789, 2.511, 12.397};

constexpr int kTexture = 27;
// The source image has the lit picture from row 0 and the unlit one from row 14, so the 11 rows
// drawn of each (0 to 10 and 14 to 24) do not overlap.
constexpr unsigned short kLightWidth = 37, kLightHeight = 11, kLightSourceHeight = 14;
constexpr unsigned short kTalkbackWidth = 40, kTalkbackHeight = 22;
constexpr unsigned short kFlagLatched = 2, kFlagReleased = 10, kFlagReady = 8;

//! [pixels] light rectangles of the indicators on the texture; PBI 8 and 9 have none.
struct LightRect {
    // Counted from 1: the area is AREA_ID + n and the component pbis_[n - 1]. Number 24 gets area
    // 524, just below the first ready talkback at 525.
    int n;
    RECT r;
};
// Each rectangle has the size kLightWidth by kLightHeight, for example 740 - 703 = 37 and 1189 -
// 1178 = 11. The indicators draw from the corner of their area with that size, so the two must
// change together.
const LightRect kLightRects[] = {
    {1, {703, 1178, 740, 1189}},    {2, {779, 1178, 816, 1189}},   {3, {855, 1178, 892, 1189}},
    {4, {934, 1180, 971, 1191}},    {5, {1012, 1180, 1049, 1191}}, {6, {1092, 1181, 1129, 1192}},
    {7, {713, 1341, 750, 1352}},    {10, {943, 1340, 980, 1351}},  {11, {1023, 1340, 1060, 1351}},
    {12, {1100, 1340, 1137, 1351}}, {13, {712, 1416, 749, 1427}},  {14, {790, 1416, 827, 1427}},
    {15, {866, 1418, 903, 1429}},   {16, {944, 1416, 981, 1427}},  {17, {1023, 1416, 1060, 1427}},
    {18, {1100, 1415, 1137, 1426}}, {19, {711, 1496, 748, 1507}},  {20, {790, 1496, 827, 1507}},
    {21, {867, 1496, 904, 1507}},   {22, {945, 1496, 982, 1507}},  {23, {1023, 1496, 1060, 1507}},
    {24, {1102, 1496, 1139, 1507}},
};
// Index j belongs to latch j + 1 here and in the other latch tables. The rectangles are
// kTalkbackWidth by kTalkbackHeight, as in 748 - 708 = 40 and 1743 - 1721 = 22.
const RECT kReadyTalkbacks[PanelA6::LATCHES] = {{708, 1721, 748, 1743},
                                                {806, 1721, 846, 1743},
                                                {908, 1721, 948, 1743},
                                                {1008, 1721, 1048, 1743},
                                                {1108, 1721, 1148, 1743}};
const RECT kLatchTalkbacks[PanelA6::LATCHES] = {{710, 1809, 750, 1831},
                                                {807, 1809, 847, 1831},
                                                {910, 1809, 950, 1831},
                                                {1010, 1809, 1050, 1831},
                                                {1111, 1809, 1151, 1831}};

// Indicator mouse rectangles: four rows of six from PBI 1 (top right) to PBI 24 (bottom left), evenly
// spaced between the two corner indicators of the cockpit mesh.
constexpr float kPBIFirstLeft = 0.659691f, kPBILastLeft = 0.374104f;
constexpr float kPBIFirstTop = 0.112755f, kPBILastTop = 0.424197f;
// Columns are (0.659691 - 0.374104) / 5 = 0.0571 apart and rows (0.424197 - 0.112755) / 3 =
// 0.1038, both more than the size given here, so neighbouring rectangles leave a gap and a click
// hits one indicator at most.
constexpr float kPBIWidth = 0.045441f, kPBIHeight = 0.06207f;

// Latch switches 1..5 from right to left, evenly spaced between switches 1 and 5.
constexpr float kLatchFirstLeft = 0.651142f, kLatchLastLeft = 0.356811f;
// The switches are (0.651142 - 0.356811) / 4 = 0.0736 apart, wider than one rectangle, so these do
// not overlap either.
constexpr float kLatchWidth = 0.05933f, kLatchTop = 0.844718f, kLatchBottom = 0.937f;
const VECTOR3 kLatchReferences[PanelA6::LATCHES] = {{0.618, 2.555, 12.383},
                                                    {0.582, 2.555, 12.383},
                                                    {0.543, 2.555, 12.383},
                                                    {0.505, 2.554, 12.383},
                                                    {0.468, 2.554, 12.383}};
constexpr UINT kLatchGroups[PanelA6::LATCHES] = {1243, 1242, 1241, 1240, 1239};

const VECTOR3 kSwitchAxis = {-1.0, 0.0, 0.0};
// Unit vector nearly perpendicular to the click area, which drops 0.381 m in y while it advances
// 0.120 m in z: -0.381 * 0.3126 + 0.120 * 0.9499 is about -0.005.
const VECTOR3 kPullDirection = {0.0, 0.3126, 0.9499};
// The knob turns about the panel normal, taken as the exact reverse of kPullDirection; the sign
// sets the sense of rotation.
const VECTOR3 kSelectorAxis = {0.0, -0.3126, -0.9499};

//! "A6_LATCHSWITCHES" line of each selector position (knob order "3", MON3, "2", MON1, "1").
constexpr unsigned short kSelectorLines[PanelA6::SELECTOR_POSITIONS] = {12, 14, 11, 13, 10};

// Bundles in the order Realize creates or finds them.
const discsignals::BundleSpec* const kBundles[] = {
    &wiring::kControllers,      &wiring::kDAPPBIs[0],       &wiring::kDAPPBIs[1],
    &wiring::kA6LatchSwitches,  &wiring::kA6LatchTalkbacks, &wiring::kLatchCommands[0],
    &wiring::kLatchStates[0],   &wiring::kLatchCommands[1], &wiring::kLatchStates[1],
    &wiring::kLatchCommands[2], &wiring::kLatchStates[2],
};

}  // namespace

PanelA6::PanelA6(Atlantis* vessel) : AtlantisPanel(vessel, "A6") {
    auto sense = std::make_unique<StdSwitch2>(vessel, "SENSE");
    sense->SetLabel(0, "-X");
    sense->SetLabel(1, "-Z");
    sense->SetMeshGroup(1248);
    // Ownership moves into AddComponent with the unique_ptr; the member keeps a plain pointer for
    // the later set-up calls. The same holds for every component below.
    sense_ = AddComponent(std::move(sense));

    auto power = std::make_unique<LockableLever2>(vessel, "Aft Flt Cntlr Pwr");
    power->SetLabel(0, "OFF");
    power->SetLabel(1, "ON");
    power->SetMeshGroup(1253);
    aftPower_ = AddComponent(std::move(power));

    for (int j = 0; j < LATCHES; ++j) {
        auto sw = std::make_unique<StdSwitch3>(vessel, "Payload Ret Latch " + std::to_string(j + 1));
        sw->SetLabel(0, "LATCH");
        sw->SetLabel(1, "OFF");
        sw->SetLabel(2, "RELEASE");
        // Position 1 is OFF, which sets neither the latch nor the release line, so an untouched
        // switch commands nothing.
        sw->SetInitialPosition(1);
        sw->SetMeshGroup(kLatchGroups[j]);
        latchSwitches_[static_cast<std::size_t>(j)] = AddComponent(std::move(sw));
    }

    auto selector = std::make_unique<RotaryDemuxSwitch>(vessel, "Payload Select", SELECTOR_POSITIONS);
    // The order must be that of the Selector enumeration and of kSelectorLines, since all three
    // are indexed by the knob position.
    const char* labels[SELECTOR_POSITIONS] = {"3", "MON3", "2", "MON1", "1"};
    for (unsigned short p = 0; p < SELECTOR_POSITIONS; ++p) selector->SetLabel(p, labels[p]);
    selector->SetMeshGroup(1229);
    selector_ = AddComponent(std::move(selector));

    for (int j = 0; j < LATCHES; ++j) {
        // Two inputs, latched and released, because this talkback tells two states apart; the
        // ready talkback below has a single one. Realize connects them.
        auto tb = std::make_unique<StandardTalkback>(
            vessel, "Payload Ret Latch" + std::to_string(j + 1) + " Tkbk", 2);
        tb->SetDimensions(kTalkbackWidth, kTalkbackHeight);
        latchTalkbacks_[static_cast<std::size_t>(j)] = AddComponent(std::move(tb));
    }
    for (int j = 0; j < LATCHES; ++j) {
        auto tb =
            std::make_unique<StandardTalkback>(vessel, "Payload Latch" + std::to_string(j + 1) + " RTL", 1);
        tb->SetDimensions(kTalkbackWidth, kTalkbackHeight);
        readyTalkbacks_[static_cast<std::size_t>(j)] = AddComponent(std::move(tb));
    }
    // Indicators 8 and 9 are created too, although they get neither area nor mouse rectangle: this
    // keeps pbis_ free of null pointers, and Realize connects all of them without a special case.
    for (int n = 1; n <= PBIS; ++n)
        pbis_[static_cast<std::size_t>(n - 1)] =
            AddComponent(std::make_unique<PushButtonIndicator>(vessel, "A6_PBI" + std::to_string(n)));
}

void PanelA6::RegisterVC() {
    AtlantisPanel::RegisterVC();
    oapiWriteLog("PanelA6: RegisterVC called");
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kTopLeft, kTopRight, kBottomLeft, kBottomRight);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kTexture);
    // These areas are for drawing only. Mouse input comes through the one click area above, whose
    // position the components compare with their own rectangles.
    auto area = [texture](int id, const RECT& r) {
        oapiVCRegisterArea(id, r, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, texture);
    };
    // Area numbers run from 501 to 524 for the indicators, 525 to 529 for ready and 530 to 534 for
    // latch talkbacks. DefineVC must hand the same numbers to the components, or redraw events
    // reach the wrong one.
    for (const LightRect& l : kLightRects) area(AREA_ID + l.n, l.r);
    for (int j = 0; j < LATCHES; ++j) {
        area(AREA_FIRST_READY_TALKBACK + j, kReadyTalkbacks[j]);
        area(AREA_FIRST_LATCH_TALKBACK + j, kLatchTalkbacks[j]);
    }
}

void PanelA6::DefineVC() {
    oapiWriteLog("PanelA6: DefineVC called");
    AddMouseEventArea(AREA_ID);

    sense_->SetInitialAnimState(0.5);
    sense_->SetReference(_V(0.728, 2.78, 12.313), kSwitchAxis);
    sense_->SetMouseRegion(0.863499f, 0.262889f, 0.924675f, 0.332972f);
    aftPower_->SetInitialAnimState(0.5);
    aftPower_->SetReference(_V(0.686, 2.781, 12.313), kSwitchAxis);
    aftPower_->SetPullDirection(kPullDirection);
    aftPower_->SetMouseRegion(0.772155f, 0.254109f, 0.836383f, 0.348049f);
    for (int j = 0; j < LATCHES; ++j) {
        StdSwitch3* sw = latchSwitches_[static_cast<std::size_t>(j)];
        // Divides by LATCHES - 1, the number of gaps, so that j = 4 lands on kLatchLastLeft. For j
        // = 1 the left edge is 0.651142 - 0.073583 = 0.577559.
        const float left = kLatchFirstLeft - j * (kLatchFirstLeft - kLatchLastLeft) / (LATCHES - 1);
        sw->SetInitialAnimState(0.5);
        sw->SetReference(kLatchReferences[j], kSwitchAxis);
        sw->SetMouseRegion(left, kLatchTop, left + kLatchWidth, kLatchBottom);
    }
    selector_->SetInitialAnimState(1.0);
    selector_->SetReference(_V(0.707, 2.552, 12.392), kSelectorAxis);
    // A range of 120 degrees with an offset of -60 is centred on zero.
    selector_->SetRotationRange(120.0f);
    selector_->SetOffset(-60.0f);
    selector_->SetMouseRegion(0.8115f, 0.842076f, 0.881687f, 0.940961f);

    const SURFHANDLE lights = GetModuleResources().pbiLightsSurface;
    // Runs over the rectangle table rather than over all indicators, so 8 and 9 get no redraw area
    // and no image.
    for (const LightRect& l : kLightRects) {
        PushButtonIndicator* pbi = pbis_[static_cast<std::size_t>(l.n - 1)];
        pbi->AddRedrawEventArea(AREA_ID + l.n);
        pbi->SetSourceImage(lights);
        pbi->SetBase(0, 0);
        pbi->SetSourceCoords(true, 0, 0);
        pbi->SetSourceCoords(false, 0, kLightSourceHeight);
        pbi->SetDimensions(kLightWidth, kLightHeight);
    }
    for (int n = 1; n <= PBIS; ++n) {
        if (n == 8 || n == 9) continue;
        // Indicator 16 gives row 15 / 6 = 2 and column 15 % 6 = 3, hence left 0.659691 - 3 *
        // 0.057117 = 0.48834 and top 0.112755 + 2 * 0.103814 = 0.320383. The divisors 5 and 3
        // below count the gaps between six columns and four rows.
        const int row = (n - 1) / 6, column = (n - 1) % 6;
        const float left = kPBIFirstLeft - column * (kPBIFirstLeft - kPBILastLeft) / 5.0f;
        const float top = kPBIFirstTop + row * (kPBILastTop - kPBIFirstTop) / 3.0f;
        pbis_[static_cast<std::size_t>(n - 1)]->SetMouseRegion(left, top, left + kPBIWidth, top + kPBIHeight);
    }
    for (int j = 0; j < LATCHES; ++j) {
        StandardTalkback* ready = readyTalkbacks_[static_cast<std::size_t>(j)];
        ready->AddRedrawEventArea(AREA_FIRST_READY_TALKBACK + j);
        // Each talkback has an area of its own of exactly its size, so it draws from the corner of
        // that area.
        ready->SetBase(0, 0);
        StandardTalkback* latch = latchTalkbacks_[static_cast<std::size_t>(j)];
        latch->AddRedrawEventArea(AREA_FIRST_LATCH_TALKBACK + j);
        latch->SetBase(0, 0);
    }
}

void PanelA6::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    // Asks for every bundle once in table order, so the order of creation does not depend on the
    // order of the connections below; the later calls with the same specifications find these
    // bundles again.
    for (const discsignals::BundleSpec* b : kBundles) bm->CreateBundle(*b);
    auto bundle = [bm](const discsignals::BundleSpec& spec) { return bm->CreateBundle(spec); };

    discsignals::DiscreteBundle* controllers = bundle(wiring::kControllers);
    sense_->ConnectPort(1, controllers, wiring::kControllersSense);
    aftPower_->ConnectPort(1, controllers, wiring::kControllersAftPower);

    discsignals::DiscreteBundle* switches = bundle(wiring::kA6LatchSwitches);
    discsignals::DiscreteBundle* talkbacks = bundle(wiring::kA6LatchTalkbacks);
    for (unsigned short j = 0; j < LATCHES; ++j) {
        // Port numbers are not switch positions here: port 1 is the LATCH contact (label 0) and
        // port 2 the RELEASE contact (label 2). OFF has no line.
        latchSwitches_[j]->ConnectPort(1, switches, j);
        latchSwitches_[j]->ConnectPort(2, switches, static_cast<unsigned short>(j + LATCHES));
        // The panel reads its own switches back from the bundle, so OnPreStep sees lines only and
        // never asks a component for its position.
        latchSwitchIn_[j].Connect(switches, j);
        releaseSwitchIn_[j].Connect(switches, static_cast<unsigned short>(j + LATCHES));
        // The talkbacks listen to the lines that latchedTb_, releasedTb_ and readyTb_ drive, so
        // they show what OnPreStep last wrote, not the state of a group directly.
        latchTalkbacks_[j]->SetInput(0, talkbacks, j, kFlagLatched);
        latchTalkbacks_[j]->SetInput(1, talkbacks, static_cast<unsigned short>(j + LATCHES), kFlagReleased);
        readyTalkbacks_[j]->SetInput(0, talkbacks, static_cast<unsigned short>(j + 2 * LATCHES), kFlagReady);
        latchedTb_[j].Connect(talkbacks, j);
        releasedTb_[j].Connect(talkbacks, static_cast<unsigned short>(j + LATCHES));
        readyTb_[j].Connect(talkbacks, static_cast<unsigned short>(j + 2 * LATCHES));
    }
    for (unsigned short p = 0; p < SELECTOR_POSITIONS; ++p)
        selector_->ConnectOutputSignal(p, switches, kSelectorLines[p]);
    for (unsigned short g = 0; g < GROUPS; ++g)
        selectorIn_[g].Connect(switches, static_cast<unsigned short>(SELECTOR_LINE_1 + g));
    for (std::size_t g = 0; g < GROUPS; ++g) {
        discsignals::DiscreteBundle* commands = bundle(wiring::kLatchCommands[g]);
        discsignals::DiscreteBundle* states = bundle(wiring::kLatchStates[g]);
        for (unsigned short j = 0; j < LATCHES; ++j) {
            latchCmd_[g][j].Connect(commands, static_cast<unsigned short>(2 * j));
            releaseCmd_[g][j].Connect(commands, static_cast<unsigned short>(2 * j + 1));
            latchedIn_[g][j].Connect(states, static_cast<unsigned short>(3 * j));
            releasedIn_[g][j].Connect(states, static_cast<unsigned short>(3 * j + 1));
            readyIn_[g][j].Connect(states, static_cast<unsigned short>(3 * j + 2));
        }
    }
    for (int n = 1; n <= PBIS; ++n) {
        if (n <= 16)
            pbis_[static_cast<std::size_t>(n - 1)]->ConnectAll(bundle(wiring::kDAPPBIs[0]),
                                                               static_cast<unsigned short>(n - 1));
        else
            pbis_[static_cast<std::size_t>(n - 1)]->ConnectAll(bundle(wiring::kDAPPBIs[1]),
                                                               static_cast<unsigned short>(n - 17));
    }
    // Comes last so that the components realize with their ports already connected.
    AtlantisPanel::Realize();
}

int PanelA6::SelectedGroup() const {
    // If more than one selector line were set the lowest group would win, the same rule as the
    // search in OnPreStep.
    for (std::size_t g = 0; g < GROUPS; ++g)
        if (selectorIn_[g].IsSet()) return static_cast<int>(g);
    return -1;
}

// The initializer must follow the field order of LatchLines: neighbouring fields share a pointer
// type, so swapped entries would still compile. Switch and talkback addresses are the same in each
// group's entry; only commands and states differ.
void PanelA6::ReadLines() {
    for (std::size_t g = 0; g < GROUPS; ++g) {
        selectorLines_[g] = selectorIn_[g].LineAddress();
        for (std::size_t j = 0; j < LATCHES; ++j)
            lines_[g][j] = {latchSwitchIn_[j].LineAddress(), releaseSwitchIn_[j].LineAddress(),
                            latchCmd_[g][j].LineAddress(),   releaseCmd_[g][j].LineAddress(),
                            latchedIn_[g][j].LineAddress(),  releasedIn_[g][j].LineAddress(),
                            readyIn_[g][j].LineAddress(),    latchedTb_[j].LineAddress(),
                            releasedTb_[j].LineAddress(),    readyTb_[j].LineAddress()};
    }
    // Stored together with the addresses; a later difference from the live count is the only sign
    // that they may be stale.
    wiringSeen_ = discsignals::DiscretePort::WiringChanges();
}

void PanelA6::OnPreStep(double simT, double simDT, double mjd) {
    AtlantisPanel::OnPreStep(simT, simDT, mjd);
    // Must precede the first use of a cached address. The pointers start out null, and the
    // all-ones start value of wiringSeen_ makes the first step fill them.
    if (wiringSeen_ != discsignals::DiscretePort::WiringChanges()) ReadLines();
    std::size_t g = 0;
    while (g < GROUPS && !discsignals::LineIsSet(selectorLines_[g])) ++g;
    // This return also guards the index: with no selector line set g is 3, one past the end of
    // lines_.
    if (g == GROUPS) return;  // MON1, MON3: everything stays as it is
    for (const LatchLines& l : lines_[g]) {
        const bool latch = discsignals::LineIsSet(l.latchSwitch);
        // LATCH has priority, so the two commands are never driven together even if both switch
        // lines are set.
        const bool release = !latch && discsignals::LineIsSet(l.releaseSwitch);
        // Both commands are written in every step, false included, so moving the switch to OFF
        // withdraws the command of the selected group at the next step.
        discsignals::DriveLine(l.latchCmd, latch);
        discsignals::DriveLine(l.releaseCmd, release);
        const bool latched = discsignals::LineIsSet(l.latched);
        discsignals::DriveLine(l.latchedTb, latched);
        // Latched hides released: if a group reports both, only the latched input of the talkback
        // is set. Ready is passed on as it is.
        discsignals::DriveLine(l.releasedTb, !latched && discsignals::LineIsSet(l.released));
        discsignals::DriveLine(l.readyTb, discsignals::LineIsSet(l.ready));
    }
}

}  // namespace vc
