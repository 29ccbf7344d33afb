/*
 * Runs a clock panel with a selector, an event timer and a time readout. A click only changes
 * display_ and turns the selector; the next post-step reads the timing unit under that setting,
 * stores changed values and triggers the areas concerned. The redraw then draws from the stored
 * values, so these must be updated for a new reading to appear.
 */
#include "panels/PanelA4.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <iterator>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "dps/MasterTimingUnit.h"
#include "panels/ClockReadout.h"
#include "panels/SevenSegmentDigits.h"

namespace {

constexpr unsigned short kEventTimer = 1;

// [m] corners of the switch area relative to the orbiter offset.
const std::array<VECTOR3, 4> kCorners = {{{-0.865687, 3.07024, 12.6344},
                                          {-0.651648, 3.07024, 12.5771},
                                          {-0.865687, 2.87081, 12.6344},
                                          {-0.651648, 2.87081, 12.5771}}};

// Selector animation: a turn about its pivot [m] over 90 degrees from GMT to TEST.
constexpr UINT kSwitchMeshGroup = 300;
const VECTOR3 kSwitchPivot = {-0.816909, 2.90472, 12.6216};
// Runs parallel to the top edge of the switch area, in the opposite direction.
const VECTOR3 kSwitchAxis = {-0.96598, 0, 0.2586};

// The selector's click box (exclusive bounds): the upper band turns it towards GMT, the lower towards
// TEST.
constexpr double kSwitchLeft = 0.067, kSwitchRight = 0.177;
constexpr double kSwitchTop = 0.171, kSwitchMiddle = 0.223, kSwitchBottom = 0.273;

// Each digit gets 64 pixels of width: four in the event timer (256), eight in the clock (512) and
// one in the seconds area.
const clockreadout::TextureArea kTextureAreas[] = {
    {PanelA4::AREA_EVENT_TIMER, {64, 384, 320, 448}},
    {PanelA4::AREA_CLOCK, {0, 448, 512, 512}},
    {PanelA4::AREA_SECONDS, {0, 384, 64, 448}},
};

}  // namespace

PanelA4::PanelA4(Atlantis* vessel) : vessel_(vessel), meshGroup_(kSwitchMeshGroup) {}

PanelA4::~PanelA4() = default;

void PanelA4::DefineVCAnimations(UINT vcMeshIndex) {
    // A second call would add another animation and replace the rotation that the first one was
    // given by pointer. For the same reason rotation_ and meshGroup_ are members, not locals.
    if (animationDefined_) return;
    rotation_ = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &meshGroup_, 1, kSwitchPivot, kSwitchAxis,
                                                static_cast<float>(90.0 * RAD));
    animation_ = vessel_->CreateAnimation(0.5);
    vessel_->AddAnimationComponent(animation_, 0.0, 1.0, rotation_.get());
    animationDefined_ = true;
}

void PanelA4::RegisterVC() {
    // The areas come back new, as the texture has them.
    for (digits7seg::Shown* s : {&shownEventTimer_, &shownClock_, &shownSeconds_}) s->Forget();
    clockreadout::RegisterAreas(*vessel_, AREA_SWITCH, kCorners, kTextureAreas, std::size(kTextureAreas));
}

void PanelA4::UpdateVC() {
    // One selector step is half of the animation range, a turn of 45 degrees.
    if (animationDefined_) vessel_->SetAnimation(animation_, display_ * 0.5);
}

bool PanelA4::OnVCMouseEvent(int id, int event, const VECTOR3& p) {
    if (id != AREA_SWITCH) return false;
    fw::WriteDebugLine("PANEL A4: id %d event %d p %f %f %f", id, event, p.x, p.y, p.z);
    if (!(p.x > kSwitchLeft && p.x < kSwitchRight)) return false;
    // y grows downwards here. The selector stops at GMT and TEST without wrapping round, and a
    // click exactly on the middle line moves nothing.
    if (p.y > kSwitchTop && p.y < kSwitchMiddle) {
        if (display_ > GMT) --display_;
    } else if (p.y > kSwitchMiddle && p.y < kSwitchBottom) {
        if (display_ < TEST) ++display_;
    }
    UpdateVC();
    // False even after a move; the readouts follow in OnPostStep, not from this answer.
    return false;
}

bool PanelA4::OnVCRedrawEvent(int id, int, SURFHANDLE surf) {
    using digits7seg::DigitAt;
    const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
    switch (id) {
        case AREA_EVENT_TIMER:
            digits7seg::Draw(surf, sheet,
                             {DigitAt(eventTimer_[0], 10), DigitAt(eventTimer_[0], 1),
                              DigitAt(eventTimer_[1], 10), DigitAt(eventTimer_[1], 1)},
                             shownEventTimer_);
            break;
        case AREA_CLOCK:
            // The fourth value is split over two areas: of 27, the 2 is the last digit here and
            // the 7 goes to AREA_SECONDS.
            digits7seg::Draw(surf, sheet,
                             {DigitAt(clock_[0], 100), DigitAt(clock_[0], 10), DigitAt(clock_[0], 1),
                              DigitAt(clock_[1], 10), DigitAt(clock_[1], 1), DigitAt(clock_[2], 10),
                              DigitAt(clock_[2], 1), DigitAt(clock_[3], 10)},
                             shownClock_);
            break;
        case AREA_SECONDS:
            digits7seg::Draw(surf, sheet, {DigitAt(clock_[3], 1)}, shownSeconds_);
            break;
        default:
            break;
    }
    return true;
}

void PanelA4::OnPostStep(double, double) {
    const dps::MasterTimingUnit* mtu = vessel_->GetMTU();
    // Without a timing unit the readouts keep their last values.
    if (mtu == nullptr) return;
    const std::array<short, 2> timer = {mtu->GetEventTimerMin(kEventTimer),
                                        mtu->GetEventTimerSec(kEventTimer)};
    if (timer != eventTimer_) {
        eventTimer_ = timer;
        oapiVCTriggerRedrawArea(-1, AREA_EVENT_TIMER);
    }

    const std::array<short, 4> clock = clockreadout::ClockValues(*mtu, display_);
    if (display_ == TEST) {
        // The pattern is drawn once, not every step.
        if (clock_[0] != clockreadout::TEST_DAYS) {
            clock_ = clock;
            oapiVCTriggerRedrawArea(-1, AREA_CLOCK);
            oapiVCTriggerRedrawArea(-1, AREA_SECONDS);
        }
        return;
    }
    if (clock == clock_) return;
    // Has to compare before clock_ is overwritten. From 29 to 30 both areas are redrawn; if only
    // an earlier value changes, the seconds area is left alone.
    if (clock[3] != clock_[3]) oapiVCTriggerRedrawArea(-1, AREA_SECONDS);
    clock_ = clock;
    oapiVCTriggerRedrawArea(-1, AREA_CLOCK);
}
