/*
 * Turns a selector position into the four numbers to show, and registers a panel's click area and
 * digit areas on the cockpit mesh. Nothing is kept between calls: the caller passes in the clock,
 * the selector and the list of areas.
 */
#include "panels/ClockReadout.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "dps/MasterTimingUnit.h"

namespace clockreadout {

namespace {
constexpr unsigned short kClock = 0;
constexpr short kTestValue = 88;
constexpr int kDigitTexture = 24;
}  // namespace

std::array<short, 4> ClockValues(const dps::MasterTimingUnit& mtu, int display) {
    switch (display) {
        case GMT:
            return {mtu.GetGMTDay(kClock), mtu.GetGMTHour(kClock), mtu.GetGMTMin(kClock),
                    mtu.GetGMTSec(kClock)};
        case TEST:
            return {TEST_DAYS, kTestValue, kTestValue, kTestValue};
        // MET and every value outside the enum land here, so an invalid selector still shows a
        // running clock.
        default:
            return {mtu.GetMETDay(kClock), mtu.GetMETHour(kClock), mtu.GetMETMin(kClock),
                    mtu.GetMETSec(kClock)};
    }
}

void RegisterAreas(const Atlantis& vessel, int clickArea, const std::array<VECTOR3, 4>& corners,
                   const TextureArea* areas, std::size_t count) {
    vessel.RegisterVCClickArea(clickArea, PANEL_MOUSE_LBDOWN, corners[0], corners[1], corners[2], corners[3]);
    const SURFHANDLE texture = oapiGetTextureHandle(vessel.GetVCMeshTemplate(), kDigitTexture);
    // The digit areas ignore the mouse, so clicks arrive only through the click area above. With a
    // count of 0, areas is never read.
    for (std::size_t i = 0; i < count; ++i)
        oapiVCRegisterArea(areas[i].id, areas[i].rect, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE,
                           PANEL_MAP_CURRENT, texture);
    for (std::size_t i = 0; i < count; ++i) oapiVCTriggerRedrawArea(-1, areas[i].id);
}

}  // namespace clockreadout
