// The units the flight software's pages and laws work in besides SI: feet and nautical miles.
#pragma once

namespace units {

inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kFeetPerMetre = 3.280839895;
inline constexpr double kMetresPerNauticalMile = 1852.0;

}  // namespace units
