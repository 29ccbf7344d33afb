// What the old-style clock panels A4 and O3 share: the clock values their selector shows, and the
// registration of their click area and digit read-out areas on the cockpit mesh.
#pragma once

#include <orvex/gdi.h>
#include <orvex/types.h>

#include <array>
#include <cstddef>

class Atlantis;
namespace dps {
class MasterTimingUnit;
}

namespace clockreadout {

//! Selector positions.
enum Display : int { GMT = 0, MET = 1, TEST = 2 };
//! The test pattern's days; its hours, minutes and seconds show 88.
constexpr short TEST_DAYS = 888;

//! Days, hours, minutes, seconds of clock 0: GMT, MET, or 888 88 88 88 in test.
std::array<short, 4> ClockValues(const dps::MasterTimingUnit& mtu, int display);

//! A digit read-out area on the cockpit mesh's digit texture.
struct TextureArea {
    int id;
    RECT rect;
};
//! The click area (left button down; corners [m] top left, top right, bottom left, bottom right, from the
//! orbiter offset) and the read-out areas, each asked for its first drawing: a freshly registered area is
//! blank, and a read-out that stands still would stay so.
void RegisterAreas(const Atlantis& vessel, int clickArea, const std::array<VECTOR3, 4>& corners,
                   const TextureArea* areas, std::size_t count);

}  // namespace clockreadout
