// Click layout of area 430 (u left to right, v top to bottom; rectangles left, top - right, bottom).
// A vertical switch moves up on a click in the upper 40 % of its rectangle and down in the lower 40 %;
// a horizontal one up in the left 40 % and down in the right 40 %. Spring-loaded switches return on the
// release event. Each MPM deploy switch lies under its cover: closed, the cover takes the click.
//
//   control                      rectangle                                 click (up; down)
//   Port MPM Deploy Cover        closed 0.252639, 0.834143 - 0.305916, 0.863428   0.2793, 0.8488 opens
//                                open   0.235794, 0.804317 - 0.298074, 0.834143   0.2669, 0.8192 closes
//   Stbd MPM Deploy Cover        closed 0.332639, 0.834143 - 0.385916, 0.863428   0.3593, 0.8488 opens
//                                open   0.315794, 0.804317 - 0.378074, 0.834143   0.3469, 0.8192 closes
//   Port RMS Latches             0.252639, 0.700000 - 0.305916, 0.729285   0.2793, 0.7059; 0.2793, 0.7234
//   Stbd MPM Latches             0.332639, 0.700000 - 0.385916, 0.729285   0.3593, 0.7059; 0.3593, 0.7234
//   Port MPM Deploy              0.252639, 0.834143 - 0.305916, 0.863428   0.2793, 0.8400; 0.2793, 0.8576
//   Stbd MPM Deploy              0.332639, 0.834143 - 0.385916, 0.863428   0.3593, 0.8400; 0.3593, 0.8576
//   EE Mode                      0.612639, 0.700000 - 0.665916, 0.729285   0.6393, 0.7059; 0.6393, 0.7234
//   EE Man Contr                 0.692639, 0.700000 - 0.745916, 0.729285   0.7193, 0.7059; 0.7193, 0.7234
//   Shoulder Brace Release (h)   0.580000, 0.834143 - 0.660000, 0.863428   0.5960, 0.8488; 0.6440, 0.8488
//   RMS SELECT (h)               0.120000, 0.185000 - 0.200000, 0.214285   0.1360, 0.1996; 0.1840, 0.1996
//   Single/Direct Drive          0.692639, 0.834143 - 0.745916, 0.863428   0.7193, 0.8400; 0.7193, 0.8576
//   Joint knob                   0.25049, 0.440562 - 0.331691, 0.494226
//   Parameter knob               0.45049, 0.440562 - 0.531691, 0.494226
//   RMS Mode knob                0.7748, 0.1750 - 0.8560, 0.2286
// A knob turns one position down on a click at 0.4 of its half-size from the centre, against the
// pointer's direction at angle a = range / (n - 1) x position + offset: local (u, v) = (0.5 - 0.4 cos a,
// 0.5 - 0.4 sin a); one position up at (0.5 + 0.4 cos a, 0.5 + 0.4 sin a). Parameter: n 8, range 210,
// offset -90; Joint: n 8, range 210, offset -150; RMS Mode: n 12, range 330, offset -180 (wraps).
#include "panels/PanelA8.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"
#include "panels/PanelMesh.h"
#include "panels/SevenSegmentDigits.h"

namespace vc {

namespace {

using Rect = vc::MouseRect;

// [m] corners of the click area relative to the orbiter offset.
const VECTOR3 kTopLeft = {-0.797, 2.892, 12.279};
const VECTOR3 kTopRight = {-0.266, 2.892, 12.279};
const VECTOR3 kBottomLeft = {-0.797, 2.119, 12.522};
const VECTOR3 kBottomRight = {-0.266, 2.119, 12.522};

const VECTOR3 kSwitchAxis = {-1.0, 0.0, 0.0};
const VECTOR3 kHorizontalAxis = {0.0, -0.9499, 0.3126};
const VECTOR3 kKnobAxis = {0.0, -0.3126, -0.9499};

constexpr short kNoLine = -1;

//! A guard cover: its rectangle while closed and while open.
struct CoverSpec {
    const char* name;
    UINT meshGroup;
    Rect closed, open;
    VECTOR3 reference;  //!< [m] own-mesh frame
};
const CoverSpec kCovers[] = {
    {"Port MPM Deploy Cover",
     30,
     {0.252639f, 0.834143f, 0.305916f, 0.863428f},
     {0.235794f, 0.804317f, 0.298074f, 0.834143f},
     {-0.646, 2.257, 12.478}},
    {"Stbd MPM Deploy Cover",
     31,
     {0.332639f, 0.834143f, 0.385916f, 0.863428f},
     {0.315794f, 0.804317f, 0.378074f, 0.834143f},
     {-0.6035, 2.257, 12.478}},
};

//! A three-position switch: output 1 drives line0 at position 0, output 2 line2 at position 2.
struct SwitchSpec {
    const char* name;
    const char* labels[3];
    bool horizontal;
    bool springsToCentre;
    UINT meshGroup;
    const discsignals::BundleSpec* bundle;
    short line0, line2;
    Rect rect;
    VECTOR3 reference;  //!< [m] own-mesh frame
};
// clang-format off
const SwitchSpec kSwitches[] = {
    {"Port RMS Latches", {"LAT", "OFF", "REL"}, false, false, 10, &wiring::kRMSMRL, 1, 0,
     {0.252639f, 0.700000f, 0.305916f, 0.729285f}, {-0.649, 2.340, 12.453}},
    {"Stbd MPM Latches", {"LAT", "OFF", "REL"}, false, false, 11, &wiring::kStbdMPMMRL, 1, 0,
     {0.332639f, 0.700000f, 0.385916f, 0.729285f}, {-0.606, 2.340, 12.453}},
    {"Port MPM Deploy", {"STOW", "OFF", "DEPLOY"}, false, false, 12, &wiring::kRMS, 1, 0,
     {0.252639f, 0.834143f, 0.305916f, 0.863428f}, {-0.647, 2.238, 12.486}},
    {"Stbd MPM Deploy", {"STOW", "OFF", "DEPLOY"}, false, false, 13, &wiring::kStbdMPM, 1, 0,
     {0.332639f, 0.834143f, 0.385916f, 0.863428f}, {-0.605, 2.238, 12.486}},
    {"EE Mode", {"MAN", "OFF", "AUTO"}, false, false, 14, &wiring::kRMSEE, 3, 2,
     {0.612639f, 0.700000f, 0.665916f, 0.729285f}, {-0.458, 2.340, 12.453}},
    {"EE Man Contr", {"DERIGID", "OFF", "RIGID"}, false, true, 15, &wiring::kRMSEE, 5, 4,
     {0.692639f, 0.700000f, 0.745916f, 0.729285f}, {-0.415, 2.340, 12.453}},
    {"Shoulder Brace Release", {"STBD", "OFF", "PORT"}, true, true, 16, &wiring::kRMS, kNoLine, 4,
     {0.580000f, 0.834143f, 0.660000f, 0.863428f}, {-0.468, 2.236, 12.485}},
    {"RMS SELECT", {"STBD", "OFF", "PORT"}, true, false, 17, &wiring::kRMS, kNoLine, 6,
     {0.120000f, 0.185000f, 0.200000f, 0.214285f}, {-0.712, 2.738, 12.328}},
    {"Single/Direct Drive", {"-", "OFF", "+"}, false, true, 18, &wiring::kRMSSingleJoint, 9, 8,
     {0.692639f, 0.834143f, 0.745916f, 0.863428f}, {-0.415, 2.236, 12.485}},
};
// clang-format on

//! A talkback: its lines and flags, its redraw area and where that lies on which panel texture.
struct TalkbackSpec {
    const char* name;
    const discsignals::BundleSpec* bundle;
    unsigned short line[2], flag[2];
    int area;
    int texture;
    RECT rect;
};
constexpr unsigned short kStdWidth = 32, kStdHeight = 18, kSegWidth = 27, kSegHeight = 28;
constexpr unsigned short kFlagReleased = 10, kFlagLatched = 2, kFlagDeployed = 9, kFlagStowed = 1;
constexpr unsigned short kFlagBarber = 8;
// clang-format off
const TalkbackSpec kTalkbacks[] = {
    {"Port MRL Talkback", &wiring::kRMSMRL, {11, 12}, {kFlagReleased, kFlagLatched}, 436, 5, {806, 650, 838, 668}},
    {"Stbd MRL Talkback", &wiring::kStbdMPMMRL, {11, 12}, {kFlagReleased, kFlagLatched}, 439, 5, {866, 650, 898, 668}},
    {"Port MPM Talkback", &wiring::kRMS, {2, 3}, {kFlagDeployed, kFlagStowed}, 437, 5, {806, 700, 838, 718}},
    {"Stbd MPM Talkback", &wiring::kStbdMPM, {2, 3}, {kFlagDeployed, kFlagStowed}, 440, 5, {866, 700, 898, 718}},
};
const TalkbackSpec kSegTalkbacks[] = {
    {"Port MRL RTL FWD", &wiring::kRMSMRL, {5, 0}, {kFlagBarber, 0}, 431, 5, {895, 894, 922, 922}},
    {"Port MRL RTL MID", &wiring::kRMSMRL, {6, 0}, {kFlagBarber, 0}, 433, 5, {935, 894, 962, 922}},
    {"Port MRL RTL AFT", &wiring::kRMSMRL, {7, 0}, {kFlagBarber, 0}, 435, 5, {975, 894, 1002, 922}},
    {"Stbd MRL RTL FWD", &wiring::kStbdMPMMRL, {5, 0}, {kFlagBarber, 0}, 432, 5, {895, 944, 922, 972}},
    {"Stbd MRL RTL MID", &wiring::kStbdMPMMRL, {6, 0}, {kFlagBarber, 0}, 434, 5, {935, 944, 962, 972}},
    {"Stbd MRL RTL AFT", &wiring::kStbdMPMMRL, {7, 0}, {kFlagBarber, 0}, 438, 5, {975, 944, 1002, 972}},
    {"EE Capture", &wiring::kRMSEE, {6, 0}, {kFlagBarber, 0}, 441, 4, {917, 326, 944, 354}},
    {"EE Extend", &wiring::kRMSEE, {7, 0}, {kFlagBarber, 0}, 442, 4, {957, 326, 984, 354}},
    {"EE Close", &wiring::kRMSEE, {8, 0}, {kFlagBarber, 0}, 446, 4, {917, 366, 944, 394}},
    {"EE Open", &wiring::kRMSEE, {9, 0}, {kFlagBarber, 0}, 447, 4, {957, 366, 984, 394}},
    {"EE Rigid", &wiring::kRMSEE, {10, 0}, {kFlagBarber, 0}, 448, 4, {917, 406, 944, 434}},
    {"EE Derigid", &wiring::kRMSEE, {11, 0}, {kFlagBarber, 0}, 449, 4, {957, 406, 984, 434}},
    {"Shoulder Brace", &wiring::kRMS, {5, 0}, {kFlagBarber, 0}, 443, 4, {997, 326, 1024, 354}},
};
// clang-format on

//! A selector knob: position p drives line firstLine + lineStep x p of its bundle.
struct KnobSpec {
    const char* name;
    unsigned short positions;
    const char* labels[PanelA8::MODES];  //!< null: unlabelled
    UINT meshGroup;
    float range_deg, offset_deg;
    bool wraps;
    const discsignals::BundleSpec* bundle;
    short firstLine, lineStep;
    Rect rect;
    VECTOR3 reference;  //!< [m] own-mesh frame
};
// clang-format off
const KnobSpec kKnobs[] = {
    {"Parameter", PanelA8::PARAMETERS,
     {"STBD_TEMP", "PORT_TEMP", "RATE", "VEL", "JOINT_ANGLE", "ATTITUDE", "POSITION", "TEST"},
     23, 210.0f, -90.0f, false, &wiring::kA8LED, 0, 1,
     {0.45049f, 0.440562f, 0.531691f, 0.494226f}, {-0.536, 2.534, 12.401}},
    {"Joint", PanelA8::JOINTS,
     {"CRIT_TEMP", "EE_TEMP", "WRIST_ROLL", "WRIST_YAW", "WRIST_PITCH", "ELBOW", "SHOULDER_PITCH", "SHOULDER_YAW"},
     20, 210.0f, -150.0f, false, &wiring::kRMSSingleJoint, 7, -1,
     {0.25049f, 0.440562f, 0.331691f, 0.494226f}, {-0.638, 2.534, 12.401}},
    {"RMS Mode", PanelA8::MODES,
     {"TEST", "DIRECT", "SINGLE", nullptr, "ORB_LD", "END_EE", "ORB_UNL", nullptr, nullptr, nullptr, nullptr,
      "OPR_CMD"},
     24, 330.0f, -180.0f, true, &wiring::kRMSMode, 0, 1,
     {0.7748f, 0.1750f, 0.8560f, 0.2286f}, {-0.364, 2.736, 12.337}},
};
// clang-format on

//! [pixels] the display windows on texture 4: left, middle, right.
constexpr int kWindowTexture = 4;
const RECT kWindows[PanelA8::WINDOWS] = {{207, 506, 317, 528}, {466, 506, 576, 528}, {725, 506, 835, 528}};

// [pixels] cells of the digit sheet besides the digits: the minus sign, a blank, the decimal point.
const RECT kMinusCell = {64, 0, 128, 64};
const RECT kBlankCell = {4, 4, 52, 52};
const RECT kPointCell = {184, 56, 192, 64};
//! [pixels] side of the decimal point in a window, in the lower right corner of its digit.
constexpr int kPointSize = 3;

//! While the Joint knob selects a joint with a read-out: the "RMS_DATA" line and the window it shows in.
struct JointReadout {
    PanelA8::Joint joint;
    unsigned short dataLine;
    int window;
};
const JointReadout kJointReadouts[] = {
    {PanelA8::SHOULDER_YAW, 0, 1}, {PanelA8::SHOULDER_PITCH, 1, 0}, {PanelA8::ELBOW, 2, 0},
    {PanelA8::WRIST_PITCH, 3, 0},  {PanelA8::WRIST_YAW, 4, 1},      {PanelA8::WRIST_ROLL, 5, 2},
};

// Bundles in the order Realize creates or finds them.
const discsignals::BundleSpec* const kBundles[] = {
    &wiring::kRMS,     &wiring::kRMSMode,    &wiring::kRMSData, &wiring::kRMSMRL,         &wiring::kRMSEE,
    &wiring::kStbdMPM, &wiring::kStbdMPMMRL, &wiring::kA8LED,   &wiring::kRMSSingleJoint,
};

}  // namespace

PanelA8::WindowText PanelA8::FormatWindow(double value) {
    WindowText text;
    const double v = std::isnan(value) ? 0.0 : value;
    text.negative = v < 0.0;
    // Limited first: "%.4f" of 10000 or more needs more than the 10 characters of the read-out.
    const std::string formatted = fw::BoundedFormat(10, "%.4f", std::min(std::fabs(v), MAX_SHOWN));
    int count = 0;
    for (std::size_t i = 0; i < formatted.size() && count < WINDOW_DIGITS; ++i) {
        const char c = formatted[i];
        if (c == '.') {
            text.point = static_cast<int>(i);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            text.digits[static_cast<std::size_t>(count++)] = c - '0';
        }
    }
    return text;
}

PanelA8::PanelA8(Atlantis* vessel) : AtlantisPanel(vessel, "A8") {
    meshTemplate_ = oapiLoadMeshGlobal("Orvex/RMSVC");

    for (std::size_t i = 0; i < covers_.size(); ++i) {
        auto cover = std::make_unique<StandardSwitchCover>(vessel, kCovers[i].name);
        cover->SetLabel(0, "CLOSED");
        cover->SetLabel(1, "OPEN");
        cover->SetMeshGroup(kCovers[i].meshGroup);
        covers_[i] = AddComponent(std::move(cover));
    }
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const SwitchSpec& spec = kSwitches[i];
        auto sw = std::make_unique<StdSwitch3>(vessel, spec.name);
        for (unsigned short p = 0; p < 3; ++p) sw->SetLabel(p, spec.labels[p]);
        sw->SetOrientation(spec.horizontal);
        if (spec.springsToCentre) sw->SetSpringLoadedToCenter(true);
        sw->SetMeshGroup(spec.meshGroup);
        switches_[i] = AddComponent(std::move(sw));
    }
    for (std::size_t i = 0; i < talkbacks_.size(); ++i) {
        auto tb = std::make_unique<StandardTalkback>(vessel, kTalkbacks[i].name, 2);
        tb->SetDimensions(kStdWidth, kStdHeight);
        talkbacks_[i] = AddComponent(std::move(tb));
    }
    for (std::size_t i = 0; i < segTalkbacks_.size(); ++i) {
        auto tb = std::make_unique<Std2SegTalkback>(vessel, kSegTalkbacks[i].name, 1);
        tb->SetDimensions(kSegWidth, kSegHeight);
        tb->SetInactiveSegment(0, kFlagBarber);
        segTalkbacks_[i] = AddComponent(std::move(tb));
    }
    RotaryDemuxSwitch** knobs[] = {&parameter_, &joint_, &mode_};
    for (std::size_t k = 0; k < std::size(kKnobs); ++k) {
        const KnobSpec& spec = kKnobs[k];
        auto knob = std::make_unique<RotaryDemuxSwitch>(vessel, spec.name, spec.positions);
        for (unsigned short p = 0; p < spec.positions; ++p)
            if (spec.labels[p] != nullptr) knob->SetLabel(p, spec.labels[p]);
        knob->SetMeshGroup(spec.meshGroup);
        knob->SetRotationRange(spec.range_deg);
        knob->SetOffset(spec.offset_deg);
        knob->SetWraparound(spec.wraps);
        // Every knob starts at its last position (TEST, SHOULDER_YAW, OPR_CMD) unless the scenario says.
        knob->SetInitialAnimState(1.0);
        *knobs[k] = AddComponent(std::move(knob));
    }
}

void PanelA8::AddMeshes(const VECTOR3& offset) {
    AddVCOnlyMesh(GetVessel(), meshTemplate_, offset, meshIndex_);
}

void PanelA8::SetMeshVisibility(bool visible) {
    SetVCOnlyMeshVisible(GetVessel(), meshIndex_, visible);
}

void PanelA8::DefineVCAnimations(UINT) {
    AtlantisPanel::DefineVCAnimations(meshIndex_);
}

void PanelA8::RegisterVC() {
    oapiWriteLog("PanelA8::RegisterVC() called");
    AtlantisPanel::RegisterVC();
    oapiWriteLog("PanelA8::AtlantisPanel::RegisterVC() called");
    GetVessel()->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP, kTopLeft, kTopRight,
                                     kBottomLeft, kBottomRight);
    auto area = [this](int id, int texture, const RECT& r) {
        oapiVCRegisterArea(id, r, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE,
                           oapiGetTextureHandle(meshTemplate_, static_cast<DWORD>(texture)));
    };
    for (const TalkbackSpec& t : kTalkbacks) area(t.area, t.texture, t.rect);
    for (const TalkbackSpec& t : kSegTalkbacks) area(t.area, t.texture, t.rect);
    for (int w = 0; w < WINDOWS; ++w) {
        area(AREA_FIRST_WINDOW + w, kWindowTexture, kWindows[w]);
        // A freshly loaded cockpit shows the values at once, not only after they change.
        oapiVCTriggerRedrawArea(-1, AREA_FIRST_WINDOW + w);
    }
}

void PanelA8::DefineVC() {
    AddMouseEventArea(AREA_ID);
    for (std::size_t i = 0; i < covers_.size(); ++i) {
        const CoverSpec& spec = kCovers[i];
        StandardSwitchCover* cover = covers_[i];
        cover->SetMouseRegion(0, spec.closed.left, spec.closed.top, spec.closed.right, spec.closed.bottom);
        cover->SetMouseRegion(1, spec.open.left, spec.open.top, spec.open.right, spec.open.bottom);
        cover->SetReference(spec.reference, kSwitchAxis);
        cover->OnPositionChange(cover->GetPosition());  // takes the rectangle of its position
    }
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const SwitchSpec& spec = kSwitches[i];
        StdSwitch3* sw = switches_[i];
        sw->SetInitialAnimState(0.5);
        sw->SetMouseRegion(spec.rect.left, spec.rect.top, spec.rect.right, spec.rect.bottom);
        sw->SetReference(spec.reference, spec.horizontal ? kHorizontalAxis : kSwitchAxis);
    }
    for (std::size_t i = 0; i < talkbacks_.size(); ++i) {
        talkbacks_[i]->AddRedrawEventArea(kTalkbacks[i].area);
        talkbacks_[i]->SetBase(0, 0);
    }
    for (std::size_t i = 0; i < segTalkbacks_.size(); ++i) {
        segTalkbacks_[i]->AddRedrawEventArea(kSegTalkbacks[i].area);
        segTalkbacks_[i]->SetBase(0, 0);
    }
    RotaryDemuxSwitch* knobs[] = {parameter_, joint_, mode_};
    for (std::size_t k = 0; k < std::size(kKnobs); ++k) {
        const KnobSpec& spec = kKnobs[k];
        knobs[k]->SetMouseRegion(spec.rect.left, spec.rect.top, spec.rect.right, spec.rect.bottom);
        knobs[k]->SetReference(spec.reference, kKnobAxis);
    }
}

void PanelA8::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    for (const discsignals::BundleSpec* b : kBundles) bm->CreateBundle(*b);
    auto bundle = [bm](const discsignals::BundleSpec* spec) { return bm->CreateBundle(*spec); };

    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const SwitchSpec& spec = kSwitches[i];
        if (spec.line0 != kNoLine)
            switches_[i]->ConnectPort(1, bundle(spec.bundle), static_cast<unsigned short>(spec.line0));
        if (spec.line2 != kNoLine)
            switches_[i]->ConnectPort(2, bundle(spec.bundle), static_cast<unsigned short>(spec.line2));
    }
    for (std::size_t i = 0; i < talkbacks_.size(); ++i) {
        const TalkbackSpec& spec = kTalkbacks[i];
        for (unsigned short in = 0; in < 2; ++in)
            talkbacks_[i]->SetInput(in, bundle(spec.bundle), spec.line[in], spec.flag[in]);
    }
    for (std::size_t i = 0; i < segTalkbacks_.size(); ++i) {
        const TalkbackSpec& spec = kSegTalkbacks[i];
        segTalkbacks_[i]->SetInput(0, bundle(spec.bundle), spec.line[0], spec.flag[0]);
    }
    RotaryDemuxSwitch* knobs[] = {parameter_, joint_, mode_};
    for (std::size_t k = 0; k < std::size(kKnobs); ++k) {
        const KnobSpec& spec = kKnobs[k];
        for (unsigned short p = 0; p < spec.positions; ++p)
            knobs[k]->ConnectOutputSignal(p, bundle(spec.bundle),
                                          static_cast<unsigned short>(spec.firstLine + spec.lineStep * p));
    }
    discsignals::DiscreteBundle* data = bundle(&wiring::kRMSData);
    for (unsigned short l = 0; l < DATA_LINES; ++l) dataIn_[l].Connect(data, l);
    discsignals::DiscreteBundle* singleJoint = bundle(&wiring::kRMSSingleJoint);
    for (unsigned short m = 0; m < JOINTS; ++m)
        jointIn_[m].Connect(singleJoint, static_cast<unsigned short>(JOINTS - 1 - m));
    discsignals::DiscreteBundle* led = bundle(&wiring::kA8LED);
    for (unsigned short p = 0; p < PARAMETERS; ++p) ledIn_[p].Connect(led, p);
    AtlantisPanel::Realize();
}

std::array<double, PanelA8::WINDOWS> PanelA8::SelectedValues() const {
    auto data = [this](unsigned short line, double scale) { return dataIn_[line].GetVoltage() * scale; };
    if (ledIn_[TEST].IsSet()) return {TEST_VALUE, TEST_VALUE, TEST_VALUE};
    if (ledIn_[POSITION].IsSet()) return {data(6, DATA_SCALE), data(7, DATA_SCALE), data(8, DATA_SCALE)};
    if (ledIn_[ATTITUDE].IsSet()) return {data(9, DATA_SCALE), data(10, DATA_SCALE), data(11, DATA_SCALE)};
    if (ledIn_[JOINT_ANGLE].IsSet()) {
        for (const JointReadout& r : kJointReadouts) {
            if (!jointIn_[r.joint].IsSet()) continue;
            std::array<double, WINDOWS> values{};
            values[static_cast<std::size_t>(r.window)] = data(r.dataLine, JOINT_SCALE);
            return values;
        }
        return {TEST_VALUE, TEST_VALUE, TEST_VALUE};  // the temperatures have no read-out
    }
    // Rates, velocities and temperatures have no read-out of their own: the first three joint angles.
    return {data(0, JOINT_SCALE), data(1, JOINT_SCALE), data(2, JOINT_SCALE)};
}

void PanelA8::OnPreStep(double simT, double simDT, double mjd) {
    AtlantisPanel::OnPreStep(simT, simDT, mjd);
    const std::array<double, WINDOWS> values = SelectedValues();
    for (std::size_t w = 0; w < WINDOWS; ++w) {
        const double v = values[w];
        // A NaN line leaves the window as it was; equal values first, so that two infinities are not
        // subtracted.
        if (std::isnan(v) || v == shown_[w] || std::fabs(v - shown_[w]) <= REDRAW_STEP) continue;
        shown_[w] = v;
        oapiVCTriggerRedrawArea(-1, AREA_FIRST_WINDOW + static_cast<int>(w));
    }
}

bool PanelA8::OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) {
    if (areaId >= AREA_FIRST_WINDOW && areaId < AREA_FIRST_WINDOW + WINDOWS)
        return DrawWindow(surf, shown_[static_cast<std::size_t>(areaId - AREA_FIRST_WINDOW)]);
    return AtlantisPanel::OnVCRedrawEvent(areaId, event, surf);
}

bool PanelA8::DrawWindow(SURFHANDLE surf, double value) const {
    const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
    if (surf == nullptr || sheet == nullptr) return false;
    const WindowText text = FormatWindow(value);
    for (int i = 0; i < WINDOW_DIGITS; ++i) {
        const digits7seg::Cell c = digits7seg::CellOf(text.digits[static_cast<std::size_t>(i)]);
        RECT source{c.x, c.y, c.x + digits7seg::kCell, c.y + digits7seg::kCell};
        RECT target{CELL * (i + 1), 0, CELL * (i + 2), CELL};
        oapiBlt(surf, sheet, &target, &source);
    }
    RECT sign = text.negative ? kMinusCell : kBlankCell;
    RECT signTarget{0, 0, CELL, CELL};
    oapiBlt(surf, sheet, &signTarget, &sign);
    if (text.point >= 0 && text.point < WINDOW_DIGITS) {
        RECT point = kPointCell;
        const int right = CELL * text.point + CELL;
        RECT pointTarget{right - kPointSize, CELL - kPointSize, right, CELL};
        oapiBlt(surf, sheet, &pointTarget, &point);
    }
    return true;
}

}  // namespace vc
