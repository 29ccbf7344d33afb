/*
 * Runs a panel of eleven switches and four digit wheels in the virtual cockpit. A click in
 * OnVCMouseEvent moves a switch at once and sends the command it may have, but for a wheel it only
 * shifts the commanded position. OnPostStep then turns the wheels towards that command, asks for a
 * redraw of each digit that changed and lets the event timer switches spring back. UpdateVC copies
 * this state to the animations, which DefineVCAnimations has to create first. The constant tables
 * are read with the same index as the switch and wheel arrays, so their order must match.
 */
#include "panels/PanelC2.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "dps/Keyboard.h"
#include "dps/MasterTimingUnit.h"

namespace {

//! A band of area 280: u and v range, and the v that splits a three-position switch into its upper
//! (step down) and lower (step up) half; for a CRT select switch the u that splits left (0) and right.
struct Band {
    float uMin, uMax, vMin, vMax, split;
};
constexpr float kRow1[2] = {0.171f, 0.273f};
constexpr float kRow1Split = 0.223f;
constexpr float kRow3[2] = {0.736f, 0.841f};
constexpr float kRow3Split = 0.789f;
const Band kSwitchBands[PanelC2::SWITCHES] = {
    {0.067f, 0.177f, kRow1[0], kRow1[1], kRow1Split},
    {0.177f, 0.292f, kRow1[0], kRow1[1], kRow1Split},
    {0.392f, 0.504f, kRow1[0], kRow1[1], kRow1Split},
    {0.504f, 0.615f, kRow1[0], kRow1[1], kRow1Split},
    {0.711f, 0.83f, kRow1[0], kRow1[1], kRow1Split},
    {0.83f, 0.944f, kRow1[0], kRow1[1], kRow1Split},
    {0.113359f, 0.19496f, 0.445173f, 0.531996f, 0.155331f},
    {0.83977f, 0.926774f, 0.430792f, 0.544745f, 0.883762f},
    {0.098f, 0.195f, kRow3[0], kRow3[1], kRow3Split},
    {0.195f, 0.294f, kRow3[0], kRow3[1], kRow3Split},
    {0.831f, 0.949f, kRow3[0], kRow3[1], kRow3Split},
};
constexpr UINT kSwitchGroups[PanelC2::SWITCHES] = {95, 97, 98, 99, 100, 101, 96, 85, 102, 103, 104};

struct WheelSpec {
    float uMin, uMax;
    // Length of the number strip in wheel units, a digit being a quarter unit: 3.0 gives 12 steps
    // that show 0 to 5 twice, 5.0 gives 20 steps that show 0 to 9 twice.
    double wrap;  //!< Q
    UINT group;
};
const WheelSpec kWheels[PanelC2::WHEELS] = {
    {0.45f, 0.49f, 3.0, 90}, {0.52f, 0.56f, 5.0, 89}, {0.61f, 0.65f, 3.0, 88}, {0.68f, 0.72f, 5.0, 87}};
constexpr float kWheelUp[2] = {0.62f, 0.68f};
constexpr float kWheelDown[2] = {0.72f, 0.79f};
constexpr double kWheelStep = 0.25;

bool Inside(float x, float lo, float hi, bool inclusive) {
    return inclusive ? lo <= x && x <= hi : lo < x && x < hi;
}
bool IsCRTSelect(int sw) {
    return sw == PanelC2::CRT_SELECT_LEFT || sw == PanelC2::CRT_SELECT_RIGHT;
}
bool IsEventTimer(int sw) {
    return sw >= PanelC2::EVENT_TIMER_MODE;
}

// [m] click-area corners relative to the orbiter offset; animation references (vessel frame).
const VECTOR3 kTopLeft = {-0.140169, 1.95676, 14.5416};
const VECTOR3 kTopRight = {0.131577, 1.95676, 14.5416};
const VECTOR3 kBottomLeft = {-0.140169, 1.7619, 14.3552};
const VECTOR3 kBottomRight = {0.131577, 1.7619, 14.3552};
const VECTOR3 kWheelReference = {0.131577, 1.80661, 14.42035};
const VECTOR3 kWheelAxis = {1, 0, 0};
const VECTOR3 kSwitchAxis = {-1, 0, 0};
constexpr double kTopRowX[6] = {-0.1, -0.07, -0.02, 0.01, 0.07, -0.1};
constexpr double kTopRowY = 1.911417, kTopRowZ = 14.50198;
constexpr double kTimerX[3] = {0, -0.07, 0.099423};
constexpr double kTimerY = 1.801141, kTimerZ = 14.3961;
constexpr double kCRTSelectX = 0.100152, kCRTSelectY = 1.859752, kCRTSelectZ = 14.45152;

constexpr DWORD kDigitTexture = 4;
constexpr int kDigitCell = 64, kDigitSize = 63;

}  // namespace

// The wrap has to be set before a wheel first moves, because StepWheel takes a remainder by twice
// its value and a zero there would be a division by zero.
PanelC2::PanelC2(Atlantis* vessel) : sts_(vessel) {
    for (int w = 0; w < WHEELS; ++w) wheels_[static_cast<std::size_t>(w)].wrap = kWheels[w].wrap;
}

PanelC2::~PanelC2() = default;

void PanelC2::DefineVCAnimations(UINT vcMeshIndex) {
    // A second call would create a second set of animations and write over the group entries the
    // first set points to.
    if (animationsDefined_ || sts_ == nullptr) return;
    std::size_t next = 0;
    auto add = [&](UINT group, const VECTOR3& reference, const VECTOR3& axis, double angle_deg,
                   double initial) {
        // The host keeps the group list's address, so each group lives in the panel.
        UINT* groups = &meshGroups_[next++];
        *groups = group;
        auto transform = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, groups, 1, reference, axis,
                                                         static_cast<float>(angle_deg * RAD));
        const UINT animation = sts_->CreateAnimation(initial);
        // The host keeps this pointer too. The transform stays at its heap address when the
        // unique_ptr moves into the vector and when the vector grows.
        sts_->AddAnimationComponent(animation, 0.0, 1.0, transform.get());
        transforms_.push_back(std::move(transform));
        return animation;
    };
    for (int w = 0; w < WHEELS; ++w)
        wheels_[static_cast<std::size_t>(w)].animation =
            add(kWheels[w].group, kWheelReference, kWheelAxis, 360.0, 0.0);
    for (int sw = 0; sw < SWITCHES; ++sw) {
        VECTOR3 reference, axis = kSwitchAxis;
        if (sw <= TOP_ROW_6) {
            reference = {kTopRowX[sw], kTopRowY, kTopRowZ};
        } else if (IsCRTSelect(sw)) {
            reference = {sw == CRT_SELECT_LEFT ? -kCRTSelectX : kCRTSelectX, kCRTSelectY, kCRTSelectZ};
            // The panel slopes at about 45 degrees: from its top to its bottom edge y falls by
            // 0.195 and z by 0.186. This axis runs down that slope, so these two switches tip left
            // and right.
            axis = {0, -std::sin(PI / 4), -std::cos(PI / 4)};
        } else {
            reference = {kTimerX[sw - EVENT_TIMER_MODE], kTimerY, kTimerZ};
        }
        switches_[static_cast<std::size_t>(sw)].animation =
            add(kSwitchGroups[sw], reference, axis, 90.0, 0.5);
    }
    animationsDefined_ = true;
    // Brings in positions that were set before the animations existed, and moves the CRT select
    // switches off the 0.5 they were created with.
    UpdateVC();
}

void PanelC2::RegisterVC() {
    if (sts_ == nullptr) return;
    sts_->RegisterVCClickArea(AREA_ID, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBPRESSED, kTopLeft, kTopRight,
                              kBottomLeft, kBottomRight);
    const SURFHANDLE texture = oapiGetTextureHandle(sts_->GetVCMeshTemplate(), kDigitTexture);
    for (int k = 0; k < WHEELS; ++k) {
        const RECT window{kDigitCell * k, 0, kDigitCell * k + kDigitSize, kDigitSize};
        oapiVCRegisterArea(AREA_FIRST_DIGIT + k, window, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE,
                           PANEL_MAP_CURRENT, texture);
    }
}

void PanelC2::UpdateVC() {
    // Until DefineVCAnimations has run, the stored handles are all 0 and could name an animation
    // that is not this panel's.
    if (!animationsDefined_ || sts_ == nullptr) return;
    // One wheel unit is a full 360 degree turn of the mesh, so only the fraction counts: position
    // 1.25 gives state 0.25, a quarter turn.
    for (const Wheel& wheel : wheels_)
        sts_->SetAnimation(wheel.animation, wheel.position - std::floor(wheel.position));
    for (int sw = 0; sw < SWITCHES; ++sw) {
        const SwitchState& s = switches_[static_cast<std::size_t>(sw)];
        sts_->SetAnimation(s.animation, IsCRTSelect(sw) ? s.position : 0.5 * s.position);
    }
}

bool PanelC2::OnVCMouseEvent(int areaId, int event, const VECTOR3& p) {
    if (areaId != AREA_ID || (event & PANEL_MOUSE_LBDOWN) == 0) return false;
    const auto u = static_cast<float>(p.x), v = static_cast<float>(p.y);
    for (int sw = 0; sw < SWITCHES; ++sw) {
        const Band& band = kSwitchBands[sw];
        const bool crt = IsCRTSelect(sw);
        if (!Inside(u, band.uMin, band.uMax, crt) || !Inside(v, band.vMin, band.vMax, crt)) continue;
        SwitchState& s = switches_[static_cast<std::size_t>(sw)];
        if (crt) {
            s.position = u < band.split ? 0 : 1;
            SetCRTSelection(sw);
        } else {
            const int before = s.position;
            if (v < band.split)
                s.position = std::max(0, s.position - 1);
            else
                s.position = std::min(2, s.position + 1);
            // A click against the end stop leaves the position as it was, so it neither restarts
            // the spring time nor repeats the command.
            if (IsEventTimer(sw) && s.position != before) {
                springTimer_s_[static_cast<std::size_t>(sw - EVENT_TIMER_MODE)] = SPRING_TIME_s;
                CommandEventTimer(sw);
            }
        }
        UpdateVC();
        return false;
    }
    for (int w = 0; w < WHEELS; ++w) {
        if (!Inside(u, kWheels[w].uMin, kWheels[w].uMax, false)) continue;
        Wheel& wheel = wheels_[static_cast<std::size_t>(w)];
        if (Inside(v, kWheelUp[0], kWheelUp[1], false)) {
            wheel.command += kWheelStep;
        } else if (Inside(v, kWheelDown[0], kWheelDown[1], false)) {
            wheel.command -= kWheelStep;
            // Stepping down from 0 gives -0.25, which becomes 2.75 on a wheel with wrap 3;
            // StepWheel recognises this case and rolls backwards.
            if (wheel.command < 0.0) wheel.command += wheel.wrap;
        } else {
            continue;
        }
        UpdateVC();
        return false;
    }
    return false;
}

void PanelC2::SetCRTSelection(int sw) const {
    if (sts_ == nullptr) return;
    const int position = switches_[static_cast<std::size_t>(sw)].position;
    // Zero-based display processors: left 1 or 3, right 3 or 2.
    if (sw == CRT_SELECT_LEFT)
        sts_->SetCRTSelection(Keyboard::LEFT, position == 0 ? 0 : 2);
    else
        sts_->SetCRTSelection(Keyboard::RIGHT, position == 0 ? 2 : 1);
}

void PanelC2::CommandEventTimer(int sw) const {
    dps::MasterTimingUnit* mtu = sts_ ? sts_->GetMTU() : nullptr;
    if (mtu == nullptr) return;
    const int position = switches_[static_cast<std::size_t>(sw)].position;
    switch (sw) {
        case EVENT_TIMER_MODE:
            mtu->SetEventTimerMode(0, position);
            break;
        case EVENT_TIMER_START:
            if (position == 0) mtu->StartEventTimer(0);
            if (position == 2) mtu->StopEventTimer(0);
            break;
        case EVENT_TIMER_SET:
            // Loads the digits the wheels show now, not the commanded ones, so a wheel still
            // turning counts with its present digit. Digits 1, 2, 3, 4 give 12 and 34.
            if (position == 0)
                mtu->SetEventTimer(0, static_cast<short>(10 * wheels_[0].digit + wheels_[1].digit),
                                   static_cast<short>(10 * wheels_[2].digit + wheels_[3].digit));
            if (position == 2) mtu->ResetEventTimer(0);
            break;
        default:
            break;
    }
}

bool PanelC2::StepWheel(Wheel& wheel, double step) const {
    double e = wheel.position;
    const double q = wheel.wrap;
    // A wheel turned down from 0 rolls backwards from one full turn.
    if (e == 0.0 && wheel.command >= q - 0.5) e = q;
    // A command of a full turn shows the same digit as 0, so a wheel just above 0 takes the short
    // way down. With wrap 3 and the wheel at 0.25, a click down from command 0 gives 2.75 and a
    // click up 3.0; the wheel then returns to 0.
    const double target = e <= 0.5 && wheel.command == q ? 0.0 : wheel.command;
    if (e != target) {
        // The min and max stop the wheel exactly on the target, so the comparison above comes out
        // equal on a later step; quarter steps are exact in binary floating point.
        e = e < target ? std::min(target, e + step) : std::max(target, e - step);
        // Passing the end takes a full turn off both values: with wrap 3, 3.01 towards 3.25
        // becomes 0.01 towards 0.25. A command of exactly 3 is kept here and becomes 0 on the next
        // call.
        if (e >= q) {
            e -= q;
            if (wheel.command > q) wheel.command -= q;
        }
        wheel.position = e;
        // Truncation holds the old digit until an upward step is complete but changes it as soon
        // as a downward one begins. With wrap 3, position 2.99 gives 11, and 11 % 6 shows 5.
        wheel.digit = static_cast<int>(4.0 * e) % static_cast<int>(2.0 * q);
        return true;
    }
    if (wheel.command >= q) wheel.command -= q;
    return false;
}

void PanelC2::OnPostStep(double, double simDT) {
    bool changed = false;
    // StepWheel stands on the left of || so that it runs for every wheel; the other way round, one
    // moving wheel would keep the rest from turning.
    for (Wheel& wheel : wheels_) changed = StepWheel(wheel, WHEEL_RATE * simDT) || changed;
    for (int w = 0; w < WHEELS; ++w) {
        Wheel& wheel = wheels_[static_cast<std::size_t>(w)];
        if (wheel.digit == wheel.sent) continue;
        oapiVCTriggerRedrawArea(-1, AREA_FIRST_DIGIT + w);
        wheel.sent = wheel.digit;
    }
    for (int sw = EVENT_TIMER_MODE; sw <= EVENT_TIMER_SET; ++sw) {
        SwitchState& s = switches_[static_cast<std::size_t>(sw)];
        double& timer = springTimer_s_[static_cast<std::size_t>(sw - EVENT_TIMER_MODE)];
        // The mode switch springs back from test only; start and set from either side.
        const bool sprung = sw == EVENT_TIMER_MODE ? s.position == 2 : s.position != 1;
        if (!sprung) continue;
        // The time runs only while a switch is off its rest position. From 0.5 s in steps of 0.2 s
        // it goes to 0.3, 0.1 and -0.1, so the switch returns on the third step.
        timer -= simDT;
        if (timer > 0.0) continue;
        s.position = 1;
        // For the mode switch position 1 is a command of its own, so the timing unit has to be
        // told when test ends.
        if (sw == EVENT_TIMER_MODE) CommandEventTimer(sw);
        changed = true;
    }
    if (changed) UpdateVC();
}

bool PanelC2::OnVCRedrawEvent(int areaId, int, SURFHANDLE surf) {
    const int wheel = areaId - AREA_FIRST_DIGIT;
    if (wheel < 0 || wheel >= WHEELS) return false;
    // The sheet holds ten digit cells, so a digit is kept to 0..9 before it picks one.
    const int n = std::clamp(wheels_[static_cast<std::size_t>(wheel)].digit, 0, 9);
    const SURFHANDLE sheet = GetModuleResources().clockDigitsSurface;
    if (surf && sheet)
        oapiBlt(surf, sheet, 0, 0, kDigitCell * (n % 4), kDigitCell * (n / 4), kDigitSize, kDigitSize);
    return true;
}

bool PanelC2::OnParseLine(const char* line) {
    const char* values = orvex::ScenarioKeyValue(line, "CRT_SEL");
    if (values == nullptr) return false;
    int left = 0, right = 0;
    const char* rest = nullptr;
    // Both numbers must parse before either switch changes, so a damaged line leaves the positions
    // alone. It still counts as handled because the key was this panel's.
    if (!orvex::ReadScenarioInt(values, left, INT_MIN, INT_MAX, &rest) ||
        !orvex::ReadScenarioInt(rest, right, INT_MIN, INT_MAX)) {
        orvex::LogBadScenarioValue("PanelC2::OnParseLine", line);
        return true;
    }
    // Any non-zero value is the switch's second position, so a stray number gives no animation state past
    // its end.
    switches_[CRT_SELECT_LEFT].position = left != 0 ? 1 : 0;
    switches_[CRT_SELECT_RIGHT].position = right != 0 ? 1 : 0;
    SetCRTSelection(CRT_SELECT_LEFT);
    SetCRTSelection(CRT_SELECT_RIGHT);
    return true;
}

void PanelC2::OnSaveState(FILEHANDLE scn) const {
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", switches_[CRT_SELECT_LEFT].position,
                  switches_[CRT_SELECT_RIGHT].position);
    oapiWriteScenario_string(scn, "CRT_SEL", text);
}
