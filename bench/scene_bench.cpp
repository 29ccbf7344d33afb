// Wall time per simulated second and heap allocations per frame of whole scenes, with every module
// as the host loads it, on one core:
//   BM_StandingComplex     the launch complex standing nine minutes before launch: the stack on the
//                          platform at pad A, pad B, the launch control center, the crawler, the
//                          assembly building and three floodlight trailers (bench/data)
//   BM_OrbiterInOrbit      the orbiter alone in orbit (Scenarios/Orvex/Default.scn)
//   BM_PlainVessels/N      N module-less vessels in orbit: the host's own cost per vessel
//   BM_LoadLaunchScenario  loading the launch scenario (its modules initialised), as the runner does
// The first seconds of a scene (first frames, module start-up) are stepped before the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "sim_seconds.h"

namespace {

using orvex::bench::SimulatedSeconds;
using orvex::testing::TestHost;

constexpr double kSettle_s = 2.0;

//! A loaded scene past its first seconds, then one simulated second per iteration.
void RunScene(benchmark::State& state, TestHost& t, bool loaded, const char* failure) {
    if (!loaded) {
        state.SkipWithError(failure);
        return;
    }
    t.runFor(kSettle_s);
    SimulatedSeconds(state, t);
}

void BM_StandingComplex(benchmark::State& state) {
    TestHost t;
    const std::string scenario = orvex::bench::BenchScenario("StandingComplex.scn");
    RunScene(state, t, !scenario.empty() && t.load(scenario), "the standing complex does not load");
}
BENCHMARK(BM_StandingComplex)->Unit(benchmark::kMillisecond);

void BM_OrbiterInOrbit(benchmark::State& state) {
    TestHost t;
    RunScene(state, t, t.host().loadScenarioFile("Scenarios/Orvex/Default.scn"),
             "the orbit scenario does not load");
}
BENCHMARK(BM_OrbiterInOrbit)->Unit(benchmark::kMillisecond);

void BM_PlainVessels(benchmark::State& state) {
    TestHost t;
    t.addClass("Plain", "Mass = 1000\nSize = 5\n");
    std::ostringstream s;
    s << "BEGIN_VESSELS\n";
    for (int i = 0; i < state.range(0); ++i)
        s << "P" << i << ":Plain\n  STATUS Orbiting Earth\n  RPOS " << 6778000 + 100 * i
          << " 0 0\n  RVEL 0 0 7668.6\nEND\n";
    s << "END_VESSELS\n";
    RunScene(state, t, t.load(s.str()), "the plain vessels do not load");
    state.counters["vessels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PlainVessels)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);

void BM_LoadLaunchScenario(benchmark::State& state) {
    for (auto _ : state) {
        auto t = std::make_unique<TestHost>();
        if (!t->host().loadScenarioFile("Scenarios/Orvex/LaunchPad.scn")) {
            state.SkipWithError("the launch scenario does not load");
            return;
        }
        state.PauseTiming();  // the host's shutdown is no part of the load
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLaunchScenario)->Unit(benchmark::kMillisecond);

}  // namespace
