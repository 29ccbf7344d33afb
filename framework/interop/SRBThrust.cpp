#include "SRBThrust.h"

#include <orvex/oapi.h>

#include <algorithm>
#include <array>

namespace {

struct SRBBreakpoint {
    double time_s;
    double level;     //!< fraction of maximum thrust
    double fraction;  //!< propellant left
};

constexpr std::array<SRBBreakpoint, 30> SRB_THRUST_TABLE{{
    {-6.6, 0.0, 1.0},   {-0.001, 0.0, 1.0},  {0.0, 0.939, 1.0},   {5, 0.97, 0.95},    {10, 0.985, 0.9},
    {15, 0.985, 0.848}, {20, 1.0, 0.795},    {25, 0.955, 0.743},  {30, 0.894, 0.693}, {35, 0.833, 0.646},
    {40, 0.788, 0.602}, {45, 0.758, 0.559},  {50, 0.727, 0.519},  {55, 0.727, 0.48},  {60, 0.742, 0.44},
    {65, 0.764, 0.4},   {70, 0.779, 0.357},  {75, 0.782, 0.314},  {80, 0.773, 0.27},  {85, 0.727, 0.228},
    {90, 0.682, 0.188}, {95, 0.652, 0.15},   {100, 0.606, 0.114}, {105, 0.545, 0.08}, {110, 0.485, 0.049},
    {115, 0.242, 0.02}, {120, 0.076, 0.007}, {125, 0.03, 0.002},  {130, 0.01, 0.001}, {160, 0.0, 0.0},
}};

}  // namespace

void InterpolateSRBThrust(double t, double* level, double* fraction) {
    std::size_t segment = SRB_THRUST_TABLE.size() - 2;
    InterpolateSRBThrust(t, level, fraction, segment);
}

void InterpolateSRBThrust(double t, double* level, double* fraction, std::size_t& segment) {
    // Segment i spans rows i and i + 1; times at or before the first row fall into segment 0 and
    // times past the last row extend the last segment (then clamped at 0 below). From any start the
    // search ends at the last row before t (a NaN falls to segment 0).
    constexpr std::size_t last = SRB_THRUST_TABLE.size() - 2;
    std::size_t i = std::min(segment, last);
    while (i < last && t > SRB_THRUST_TABLE[i + 1].time_s) ++i;
    while (i > 0 && !(t > SRB_THRUST_TABLE[i].time_s)) --i;
    segment = i;
    const SRBBreakpoint& a = SRB_THRUST_TABLE[i];
    const SRBBreakpoint& b = SRB_THRUST_TABLE[i + 1];
    const double dt = t - a.time_s;

    double lvl = a.level + (b.level - a.level) / (b.time_s - a.time_s) * dt;
    if (t > 0.0) {
        const double r1 = oapiRand();
        const double r2 = oapiRand();
        lvl += 0.01 * r1 - 0.01 * r2;
    }
    const double frac = a.fraction + (b.fraction - a.fraction) / (b.time_s - a.time_s) * dt;

    if (level) *level = std::max(0.0, lvl);
    if (fraction) *fraction = std::max(0.0, frac);
}
