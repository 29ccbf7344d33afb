// Where the Sun stands for a vessel on the ground: night lighting of the launch site.
#pragma once

#include <orvex/host.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace groundvessels {

//! Angle [deg] between the vessel's up axis (+y) and the direction of the first star among the
//! host's bodies (the last body when none is a star); empty when there is no body or it has no
//! direction from the vessel, which callers take as day.
inline std::optional<double> SunAngleFromUp_deg(const VESSEL& vessel) {
    const DWORD count = oapiGetGbodyCount();
    OBJHANDLE sun = nullptr;
    for (DWORD i = 0; i < count; ++i) {
        sun = oapiGetGbodyByIndex(static_cast<int>(i));
        if (oapiGetObjectType(sun) == OBJTP_STAR) break;
    }
    if (!sun) return std::nullopt;
    VECTOR3 global, local;
    oapiGetGlobalPos(sun, &global);
    vessel.Global2Local(global, local);
    const double r = length(local);
    if (!(r > 0.0)) return std::nullopt;
    return std::acos(std::clamp(local.y / r, -1.0, 1.0)) * DEG;
}

}  // namespace groundvessels
