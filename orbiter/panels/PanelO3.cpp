/*
 * Runs a clock and three two-digit quantity windows, controlled by a display selector that springs
 * back from TEST and by a five-position rotary. Mouse clicks change display_ and rotary_, and
 * UpdateVC turns the knobs to match. OnPostStep reads the values those settings select, stores
 * them in clock_ and quantities_ and requests redraws when they change; OnVCRedrawEvent then draws
 * from the stored values. UpdateVC has no effect until DefineVCAnimations has run, although clicks
 * already change the settings.
 */
#include "panels/PanelO3.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "dps/MasterTimingUnit.h"
#include "panels/ClockReadout.h"
#include "panels/SevenSegmentDigits.h"

namespace {

// [m] corners of the switch area relative to the orbiter offset.
const std::array<VECTOR3, 4> kCorners = {{{0.110078, 3.0096, 14.3151},
                                          {0.713058, 3.0096, 14.3151},
                                          {0.110078, 2.72832, 14.3729},
                                          {0.713058, 2.72832, 14.3729}}};

// Clock selector: a 90-degree turn from GMT to TEST; its click box (exclusive bounds), whose upper band
// turns it towards GMT and lower band towards TEST.
constexpr UINT kSelectorMeshGroup = 508;
const VECTOR3 kSelectorPivot = {0.5121638, 2.799416, 14.35993};
const VECTOR3 kSelectorAxis = {-1, 0, 0};
constexpr double kSelectorLeft = 0.642, kSelectorRight = 0.693;
constexpr double kSelectorTop = 0.703, kSelectorMiddle = 0.748, kSelectorBottom = 0.792;

// Rotary: a 100-degree turn over its five positions; its click box (inclusive bounds) is cut into
// five sectors from left to right.
constexpr UINT kRotaryMeshGroup = 510;
const VECTOR3 kRotaryPivot = {0.365, 2.799416, 14.35993};
// Close to the normal of the panel face, so the knob turns in its plane: from top to bottom
// kCorners drop 0.28128 m in y and gain 0.0578 m in z, which gives a normal of about (0, 0.20,
// 0.98).
const VECTOR3 kRotaryAxis = {0, 0.1984, 0.9801};
constexpr double kRotaryLeft = 0.391509, kRotaryRight = 0.455177;
constexpr double kRotaryTop = 0.685045, kRotaryBottom = 0.868811;
// Equals kRotaryRight - kRotaryLeft and must follow any change to either, or the sectors no longer
// fill the click box.
constexpr double kRotaryWidth = 0.063668;

// Each digit gets 64 px: three digits of days take 512 - 320 = 192, and six digits of time or
// quantities take 384.
const clockreadout::TextureArea kTextureAreas[] = {
    {PanelO3::AREA_DAYS, {320, 0, 512, 64}},
    {PanelO3::AREA_TIME, {0, 64, 384, 128}},
    {PanelO3::AREA_QUANTITIES, {0, 256, 384, 320}},
};

//! [%] a propellant level as a window shows it: truncated, 0..99.
short WindowValue(double level_pct) {
    // The negated test also sends NaN to 0, which a plain "<= 0.0" would let through to the cast.
    // Further on, 57.9 gives 57 and a full 100 is held at FULL_QUANTITY.
    if (!(level_pct > 0.0)) return 0;
    return static_cast<short>(std::min(std::floor(level_pct), static_cast<double>(PanelO3::FULL_QUANTITY)));
}

}  // namespace

PanelO3::PanelO3(Atlantis* vessel)
    : vessel_(vessel),
      selector_{kSelectorMeshGroup, nullptr, 0},
      rotaryAnimation_{kRotaryMeshGroup, nullptr, 0} {}

PanelO3::~PanelO3() = default;

void PanelO3::DefineVCAnimations(UINT vcMeshIndex) {
    // A second call would otherwise create another pair of animations for the same mesh groups.
    if (animationsDefined_) return;
    auto define = [&](Animation& a, double initial, const VECTOR3& pivot, const VECTOR3& axis,
                      double angle_deg) {
        // The rotation points to a.meshGroup and the animation to the rotation. Both are held by
        // the panel's Animation members, so the pointers outlast this call.
        a.rotation = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &a.meshGroup, 1, pivot, axis,
                                                     static_cast<float>(angle_deg * RAD));
        a.id = vessel_->CreateAnimation(initial);
        vessel_->AddAnimationComponent(a.id, 0.0, 1.0, a.rotation.get());
    };
    define(selector_, 0.5, kSelectorPivot, kSelectorAxis, 90.0);
    define(rotaryAnimation_, 0.75, kRotaryPivot, kRotaryAxis, 100.0);
    animationsDefined_ = true;
}

void PanelO3::RegisterVC() {
    // The areas come back new, as the texture has them.
    for (digits7seg::Shown* s : {&shownDays_, &shownTime_, &shownQuantities_}) s->Forget();
    clockreadout::RegisterAreas(*vessel_, AREA_SWITCHES, kCorners, kTextureAreas, std::size(kTextureAreas));
}

void PanelO3::UpdateVC() {
    if (!animationsDefined_) return;
    // Settings become animation states from 0 to 1: a display_ of 1 gives 0.5, and a rotary_ of 3
    // out of five positions gives 3 / 4 = 0.75.
    vessel_->SetAnimation(selector_.id, display_ / 2.0);
    vessel_->SetAnimation(rotaryAnimation_.id, rotary_ / static_cast<double>(ROTARY_POSITIONS - 1));
}

bool PanelO3::OnVCMouseEvent(int id, int event, const VECTOR3& p) {
    if (id != AREA_SWITCHES) return false;
    fw::WriteDebugLine("PANEL O3: id %d event %d p %f %f %f", id, event, p.x, p.y, p.z);
    const double u = p.x, v = p.y;
    if (u > kSelectorLeft && u < kSelectorRight) {
        const int before = display_;
        // The strict bounds leave a click exactly on kSelectorMiddle without effect, and the tests
        // against GMT and TEST stop the selector at its ends.
        if (v > kSelectorTop && v < kSelectorMiddle && display_ > GMT) --display_;
        if (v > kSelectorMiddle && v < kSelectorBottom && display_ < TEST) ++display_;
        if (display_ != before) {
            // Restarted by every actual move, though OnPostStep counts it down only in TEST. A
            // further click towards TEST while already there does not extend the time.
            springTimer_s_ = TEST_SPRING_s;
            UpdateVC();
        }
    } else if (u >= kRotaryLeft && u <= kRotaryRight && v >= kRotaryTop && v <= kRotaryBottom) {
        // For example, u = 0.42 gives 0.028491 * 5 / 0.063668 = 2.24, so sector 2. A click moves
        // the rotary one position towards the sector, not straight to it: from 4 it goes to 3. The
        // right edge can yield sector 5, hence the upper limit below.
        const int sector = static_cast<int>((u - kRotaryLeft) * ROTARY_POSITIONS / kRotaryWidth);
        if (sector < rotary_)
            --rotary_;
        else if (sector > rotary_ && rotary_ < ROTARY_POSITIONS - 1)
            ++rotary_;
        UpdateVC();
    }
    return false;
}

bool PanelO3::OnVCRedrawEvent(int id, int, SURFHANDLE surf) {
    using digits7seg::DigitAt;
    const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
    switch (id) {
        case AREA_DAYS:
            digits7seg::Draw(surf, sheet,
                             {DigitAt(clock_[0], 100), DigitAt(clock_[0], 10), DigitAt(clock_[0], 1)},
                             shownDays_);
            break;
        case AREA_TIME:
            digits7seg::Draw(surf, sheet,
                             {DigitAt(clock_[1], 10), DigitAt(clock_[1], 1), DigitAt(clock_[2], 10),
                              DigitAt(clock_[2], 1), DigitAt(clock_[3], 10), DigitAt(clock_[3], 1)},
                             shownTime_);
            break;
        case AREA_QUANTITIES:
            digits7seg::Draw(
                surf, sheet,
                {DigitAt(quantities_[0], 10), DigitAt(quantities_[0], 1), DigitAt(quantities_[1], 10),
                 DigitAt(quantities_[1], 1), DigitAt(quantities_[2], 10), DigitAt(quantities_[2], 1)},
                shownQuantities_);
            break;
        default:
            break;
    }
    return true;
}

void PanelO3::OnPostStep(double, double simDT) {
    if (const dps::MasterTimingUnit* mtu = vessel_->GetMTU()) {
        const std::array<short, 4> clock = clockreadout::ClockValues(*mtu, display_);
        if (display_ == TEST) {
            // The pattern is drawn once, not every step.
            if (clock_[0] != clockreadout::TEST_DAYS) {
                clock_ = clock;
                oapiVCTriggerRedrawArea(-1, AREA_DAYS);
                oapiVCTriggerRedrawArea(-1, AREA_TIME);
            }
        } else if (clock != clock_) {
            // The day has to be compared before clock_ is overwritten; its area is redrawn only
            // when the day itself changes.
            if (clock[0] != clock_[0]) oapiVCTriggerRedrawArea(-1, AREA_DAYS);
            clock_ = clock;
            oapiVCTriggerRedrawArea(-1, AREA_TIME);
        }
    }

    // Starting from the stored values means that rotary position 2, which neither branch handles,
    // leaves the windows as they were.
    std::array<short, 3> windows = quantities_;
    if (rotary_ <= 1) {
        windows = {WindowValue(vessel_->GetPropellantLevel(vessel_->GetRCSPropellantResource(1))),
                   WindowValue(vessel_->GetPropellantLevel(vessel_->GetRCSPropellantResource(0))),
                   WindowValue(vessel_->GetPropellantLevel(vessel_->GetRCSPropellantResource(2)))};
    } else if (rotary_ >= 3) {
        // One level fills both outer windows and the middle one is zero: 87.6 % gives 87, 0, 87.
        const short oms = WindowValue(vessel_->GetPropellantLevel(vessel_->GetOMSPropellantResource()));
        windows = {oms, 0, oms};
    }
    if (windows != quantities_) {
        quantities_ = windows;
        oapiVCTriggerRedrawArea(-1, AREA_QUANTITIES);
    }

    if (display_ == TEST) {
        // Counts simulated time, so the spring returns sooner in real time under time
        // acceleration. Running after the clock section lets even a step longer than TEST_SPRING_s
        // handle the test pattern first; the MET clock follows in the next step.
        springTimer_s_ -= simDT;
        if (springTimer_s_ <= 0.0) {
            display_ = MET;
            UpdateVC();
        }
    }
}
