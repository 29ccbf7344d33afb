// Thrust and propellant profile of the solid rocket boosters.
#pragma once

//! Booster thrust level (0..1 of maximum thrust) and remaining propellant fraction at t seconds
//! after booster ignition. The level of a burning booster (t > 0) carries a jitter of at most
//! +-0.01 from the host's seeded random generator, so a run is reproducible from its seed.
//! Neither output goes below 0; times before the first breakpoint use the first segment.
void InterpolateSRBThrust(double t, double* level, double* fraction);
