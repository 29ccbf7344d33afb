// Flight-software cost per frame of the trajectory propagator: one Step (50 Verlet steps with J2) and
// the conic answers the other software asks for.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gpcsw/StateVectorPropagator.h"

namespace {

constexpr double kMu = 3.986004418e14;
constexpr double kRadius = 6378137.0;

StateVectorPropagator SeededPropagator() {
    StateVectorPropagator p(0.2, 50, 7200);
    // The propagator takes a mass, so kMu is divided by the host's gravitational constant;
    // multiplied by it again, the product is kMu.
    p.SetPlanet(100000, kMu / GGRAV, kRadius, 1.08263e-3);
    // The circular speed 400 km up: r = 6778137 m gives vc of about 7668.6 m/s. The position lies
    // along x and the velocity in the y-z plane, so the two are perpendicular.
    const double r = kRadius + 400e3, vc = std::sqrt(kMu / r), inc = 51.6 * RAD;
    p.UpdateStateVector(_V(r, 0, 0), _V(0, vc * std::sin(inc), vc * std::cos(inc)), 0, false);
    return p;
}

void BM_PropagatorStep(benchmark::State& state) {
    StateVectorPropagator p = SeededPropagator();
    for (auto _ : state) {
        // A propagator that has reached its end has no more steps to measure, so it is seeded
        // again with the clock stopped.
        if (p.GetCurrentTime() >= p.GetEndTime()) {
            state.PauseTiming();
            p = SeededPropagator();
            state.ResumeTiming();
        }
        p.Step(0, 0.02);
    }
}
BENCHMARK(BM_PropagatorStep);

void BM_PropagatedStateVector(benchmark::State& state) {
    StateVectorPropagator p = SeededPropagator();
    while (p.GetCurrentTime() < p.GetEndTime()) p.Step(0, 0.02);
    double t = 0;
    VECTOR3 r, v;
    for (auto _ : state) {
        p.GetStateVectors(t, r, v);
        benchmark::DoNotOptimize(r);
        // 37 and 7200 share no factor, so the queries visit each whole second of the span once
        // before they repeat: 0, 37, ..., 7178, 15, ...
        t = std::fmod(t + 37.0, 7200.0);
    }
}
BENCHMARK(BM_PropagatedStateVector);

void BM_ApogeeData(benchmark::State& state) {
    StateVectorPropagator p = SeededPropagator();
    while (p.GetCurrentTime() < p.GetEndTime()) p.Step(0, 0.02);
    double radius = 0, time = 0;
    for (auto _ : state) {
        p.GetApogeeData(100, radius, time);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_ApogeeData);

}  // namespace

BENCHMARK_MAIN();
