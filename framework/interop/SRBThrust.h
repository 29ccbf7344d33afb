// Thrust and propellant profile of the solid rocket boosters.
#pragma once

#include <cstddef>

//! Booster thrust level (0..1 of maximum thrust) and remaining propellant fraction at t seconds
//! after booster ignition. The level of a burning booster (t > 0) carries a jitter of at most
//! +-0.01 from the host's seeded random generator, so a run is reproducible from its seed.
//! Neither output goes below 0; times before the first breakpoint use the first segment.
void InterpolateSRBThrust(double t, double* level, double* fraction);
//! The same for a caller stepping through the burn: the table search starts at the segment of its
//! previous call, kept in segment (0 to start with), instead of at the end of the table.
void InterpolateSRBThrust(double t, double* level, double* fraction, std::size_t& segment);
